// The tile templates come from the suite's settings; unusable values fall back to the defaults.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "CTileSettings.h"

using qrex::CTileSettings;

// Each case isolates one rule: a missing placeholder, a scheme that is not http(s), an absent
// scheme, or an empty value.
TEST(TileSettings, TemplatesAreCheckedBeforeUse) {
    struct Case {
        const char* url;
        bool valid;
    } cases[] = {
        {"http://127.0.0.1:8080/{z}/{x}/{y}.png", true},
        {"https://{s}.tiles.example/{z}/{y}/{x}", true},
        {"http://127.0.0.1/{z}/{x}.png", false},  // no {y}
        {"file:///tmp/{z}/{x}/{y}.png", false},
        {"javascript:alert(1)//{z}{x}{y}", false},
        {"{z}/{x}/{y}", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CTileSettings::IsValidTemplate(c.url), c.valid) << c.url;
}

TEST(TileSettings, ReadsTheGroupAndFallsBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file in a temporary folder, so the user's real settings store is never touched.
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    // An empty file holds no keys, so both readers return their defaults.
    EXPECT_EQ(CTileSettings::ReadRoad(settings), CTileSettings::kDefaultRoad);
    EXPECT_EQ(CTileSettings::ReadSatellite(settings), CTileSettings::kDefaultSatellite);
    // The spaces around the value are trimmed on read, so the check passes.
    settings.setValue("WebMap/RoadTileUrl", " http://127.0.0.1:9000/{z}/{x}/{y}.png ");
    // This fails the template check and falls back to the satellite default.
    settings.setValue("WebMap/SatelliteTileUrl", "not a url");
    EXPECT_EQ(CTileSettings::ReadRoad(settings), "http://127.0.0.1:9000/{z}/{x}/{y}.png");
    EXPECT_EQ(CTileSettings::ReadSatellite(settings), CTileSettings::kDefaultSatellite);
}

TEST(TileSettings, EachMapViewHasItsTemplateAndItsCheckedSite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    EXPECT_EQ(CTileSettings::ReadGoogleMap(settings), CTileSettings::kDefaultRoad);
    EXPECT_EQ(CTileSettings::ReadBaiduMap(settings), CTileSettings::kDefaultRoad);
    settings.setValue("WebMap/GoogleMapTileUrl", "http://127.0.0.1:8099/{z}/{x}/{y}.png");
    // The ftp scheme is rejected, so this view falls back to the road default.
    settings.setValue("WebMap/BaiduMapTileUrl", "ftp://127.0.0.1/{z}/{x}/{y}.png");
    EXPECT_EQ(CTileSettings::ReadGoogleMap(settings), "http://127.0.0.1:8099/{z}/{x}/{y}.png");
    EXPECT_EQ(CTileSettings::ReadBaiduMap(settings), CTileSettings::kDefaultRoad);

    // The port is kept and the path is reduced to "/".
    EXPECT_EQ(CTileSettings::SiteOf("http://127.0.0.1:8099/{z}/{x}/{y}.png"), "http://127.0.0.1:8099/");
    // "{s}" is filled with "a" to give a concrete site.
    EXPECT_EQ(CTileSettings::SiteOf("https://{s}.tiles.example/{z}/{y}/{x}"), "https://a.tiles.example/");
    // An invalid template yields an empty string.
    EXPECT_EQ(CTileSettings::SiteOf("not a template"), "");
}
