// A map page reaches its own resources and its tile hosts, nothing else.
#include <gtest/gtest.h>

#include "CWebMapRequestInterceptor.h"

using qrex::CWebMapRequestInterceptor;

// One origin has a fixed port; the other has a "{s}" host and the default https port.
TEST(WebMapRequestInterceptor, AllowsOnlyOwnResourcesAndTileOrigins) {
    CWebMapRequestInterceptor guard;
    guard.SetTileTemplates({"http://127.0.0.1:8123/{z}/{x}/{y}.png", "https://{s}.tiles.example/{z}/{y}/{x}.png"});
    ASSERT_EQ(guard.TileOrigins().size(), 2);
    // The ".evil" case fails the end anchor, the "a.b." case fails the one-label rule, and bare
    // "tiles.example" has no label for "{s}".
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"qrc:/leaflet/leaflet.js", true},
        {"qrc:///qtwebchannel/qwebchannel.js", true},
        {"data:image/png;base64,AAAA", true},
        {"http://127.0.0.1:8123/16/1/2.png", true},
        {"http://127.0.0.1:8124/16/1/2.png", false},  // another port
        {"https://127.0.0.1:8123/16/1/2.png", false},  // another scheme
        {"http://127.0.0.2:8123/16/1/2.png", false},
        {"https://a.tiles.example/3/2/1.png", true},
        {"https://tiles.example/3/2/1.png", false},
        {"https://a.tiles.example.evil/3/2/1.png", false},
        {"https://a.b.tiles.example/3/2/1.png", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1:8123/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWebMapRequestInterceptor::IsAllowed(QUrl(c.url), guard.TileOrigins()), c.allowed) << c.url;
}

TEST(WebMapRequestInterceptor, UnusableTemplatesAllowNothing) {
    CWebMapRequestInterceptor guard;
    // The empty string does not parse as an http(s) URL, and the file: scheme is rejected, so
    // neither template adds an origin.
    guard.SetTileTemplates({"", "file:///tiles/{z}/{x}/{y}.png"});
    EXPECT_TRUE(guard.TileOrigins().isEmpty());
    // With no origins, any http request is blocked.
    EXPECT_FALSE(CWebMapRequestInterceptor::IsAllowed(QUrl("http://127.0.0.1/1/2/3.png"), guard.TileOrigins()));
}
