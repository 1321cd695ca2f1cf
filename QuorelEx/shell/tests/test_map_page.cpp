// The map page itself in a real web view (offscreen), with tiles pointed at a dead
// loopback port: the page's own script reads back what the view's calls drew.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ShellTestSupport.h"
#include "maps/CWebMapPage.h"

namespace qrtest {
namespace {

constexpr int kLoadTimeoutMs = 60000;
constexpr int kScriptTimeoutMs = 10000;
const QString kDeadTiles = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QVariant RunScript(qrex::CWebMapPage& page, const QString& script) {
    QVariant result;
    bool done = false;
    page.RunScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    WaitFor([&] { return done; }, kScriptTimeoutMs);
    return result;
}

QJsonObject Info(qrex::CWebMapPage& page) {
    return QJsonDocument::fromJson(RunScript(page, QStringLiteral("quorelMap.info()")).toString().toUtf8()).object();
}

class MapPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtTestEnvironment();
        page = std::make_unique<qrex::CWebMapPage>(kDeadTiles);
        page->Widget()->resize(400, 300);
        page->Widget()->show();
        page->Navigate();
        ASSERT_TRUE(WaitFor([&] { return page->IsLoaded(); }, kLoadTimeoutMs)) << "the page did not load";
    }
    std::unique_ptr<qrex::CWebMapPage> page;
};

TEST_F(MapPageTest, DrawsTheTrackAndMarkersTheCallsGiveAndClearsThem) {
    // Three logged points and a live one, a little apart.
    for (int i = 0; i < 3; ++i) {
        const QString at = QString::number(i);
        page->InvokePageScript(QStringLiteral("Drive_Route"),
                               "1,37.50" + at + ",127.00" + at + "," + at + ",30,-45.2,10,20,30,2019,5,8");
    }
    const QString live = QStringLiteral("1,37.504000,127.004000,4,30,-45.2,10,20,34,2019,5,8");
    page->InvokePageScript(QStringLiteral("Update_Capture"), live);
    // A point without a fix moves nothing.
    page->InvokePageScript(QStringLiteral("Drive_Route"), QStringLiteral("0,1.0,2.0,5,0,0,0,0,0,0,0,0"));

    QJsonObject info = Info(*page);
    const QJsonArray track = info["track"].toArray();
    ASSERT_EQ(track.size(), 4) << QJsonDocument(info).toJson().toStdString();
    EXPECT_NEAR(track[3].toArray()[0].toDouble(), 37.504, 1e-9);
    const QJsonArray markers = info["markers"].toArray();
    ASSERT_EQ(markers.size(), 4);
    EXPECT_EQ(markers[3].toObject()["kind"].toString(), "capture");
    // Centred on the live point to the pixel: once the map stands at its zoom (after a
    // frame came between the points), a pan moves it by whole pixels.
    constexpr double kDegreesPerPixelAtZoom15 = 360.0 / (256 << 15);
    EXPECT_NEAR(info["centre"].toObject()["lat"].toDouble(), 37.504, kDegreesPerPixelAtZoom15);
    EXPECT_NEAR(info["centre"].toObject()["lng"].toDouble(), 127.004, kDegreesPerPixelAtZoom15);

    // The next live point replaces the capture marker; playback draws its own.
    page->InvokePageScript(QStringLiteral("Update_Capture"), QStringLiteral("1,37.505,127.005,5,0,0,0,0,0,0,0,0"));
    page->InvokePageScript(QStringLiteral("Update_Play"), QStringLiteral("1,37.501,127.001,1,0,0,0,0,0,0,0,0"));
    info = Info(*page);
    int capture = 0, play = 0;
    for (const auto& m : info["markers"].toArray()) {
        capture += m.toObject()["kind"] == "capture";
        play += m.toObject()["kind"] == "play";
    }
    EXPECT_EQ(capture, 0);  // playback removed the moving markers before adding its own
    EXPECT_EQ(play, 1);

    // The track shows in its colour in a grab of the view.
    bool seen = false;
    WaitFor(
        [&] {
            const QImage shot = page->View()->grab().toImage();
            for (int y = 0; y < shot.height() && !seen; ++y)
                for (int x = 0; x < shot.width() && !seen; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    seen = c.red() > 230 && c.green() < 40 && c.blue() > 180;
                }
            return seen;
        },
        kScriptTimeoutMs);
    EXPECT_TRUE(seen) << "no track colour in the grab";

    // "command" 3 then 6 empty markers then track; "ClearAll" both.
    page->InvokePageScript(QStringLiteral("command"), QStringLiteral("3"));
    info = Info(*page);
    EXPECT_EQ(info["markers"].toArray().size(), 0);
    EXPECT_EQ(info["track"].toArray().size(), 5);
    page->InvokePageScript(QStringLiteral("command"), QStringLiteral("6"));
    EXPECT_EQ(Info(*page)["track"].toArray().size(), 0);
    page->InvokePageScript(QStringLiteral("Drive_Route"), live);
    page->InvokePageScript(QStringLiteral("ClearAll"), QString());
    info = Info(*page);
    EXPECT_EQ(info["track"].toArray().size(), 0);
    EXPECT_EQ(info["markers"].toArray().size(), 0);
}

TEST_F(MapPageTest, TextFromOutsideStaysDataAndOtherHostsAreBlocked) {
    // A hostile text is one argument: the page ignores it as a point and runs nothing.
    page->InvokePageScript(QStringLiteral("Drive_Route"),
                           QStringLiteral("\"); window.hijacked = 1; (\"</script><script>window.hijacked=2</script>"));
    page->InvokePageScript(QStringLiteral("NoSuchFunction"), QStringLiteral("x"));
    EXPECT_EQ(RunScript(*page, QStringLiteral("typeof window.hijacked")).toString(), "undefined");
    EXPECT_EQ(Info(*page)["track"].toArray().size(), 0);

    // An image from another loopback host never leaves the page.
    const int before = page->BlockedRequests();
    RunScript(*page, QStringLiteral("(function(){ var i = new Image(); i.src = 'http://127.0.0.5:8080/x.png'; "
                              "document.body.appendChild(i); return 1; })()"));
    EXPECT_TRUE(WaitFor([&] { return page->BlockedRequests() > before; }, kScriptTimeoutMs));
}

}  // namespace
}  // namespace qrtest
