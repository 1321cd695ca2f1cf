// The map views through a recording page: which calls reach the page and when, the
// point line, the BD-09 conversion, and the start-up check that never holds up the
// window.
#include <gtest/gtest.h>

#include <QLocale>
#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>
#include <clocale>
#include <condition_variable>
#include <mutex>

#include "CLiveViewFrame.h"
#include "ShellTestSupport.h"
#include "WebMapScript.h"
#include "maps/CBaiduMapFrame.h"
#include "maps/CGoogleMapFrame.h"

namespace qrtest {
namespace {

using Call = MapScriptCall;
using RecordingPage = RecordingMapPage;

// These tests run the application with a page factory that hands out recording pages, so each test
// can count navigations and read the script calls that the Google and Baidu views make. Start
// brings the app up in a fixed order: it sets the desktop's answer, installs the factory before
// InitInstance, waits for the site check, marks the link connected, and then opens the GPS view
// and both map views. The two captured page pointers are what the later assertions read. Fix gives
// one point whose formatted line must equal kGoldenLine, and the tests that stand alone cover the
// blocking check, locale-proof formatting, BD-09 and script escaping.
qrex::MapPoint Fix() {
    qrex::MapPoint p;
    p.fix = 1;
    p.latitude = 37.5;
    p.longitude = 127.0;
    p.second = 12;
    p.speed = 30;
    p.power = -45.2;
    p.hour = 10;
    p.minute = 20;
    p.sec = 30;
    p.year = 2019;
    p.month = 5;
    p.day = 8;
    return p;
}

// Fix's fields in order: fix, latitude, longitude, second, speed, power, hour, minute, sec, year,
// month, day. Doubles get six decimals, so 37.5 gives 37.500000 and -45.2 gives -45.200000, while
// integers stay plain.
const QString kGoldenLine = QStringLiteral("1,37.500000,127.000000,12,30,-45.200000,10,20,30,2019,5,8");

// The page pointers are filled by the factory and point at pages handed to the app as unique_ptr,
// so they stay valid only while the app keeps them.
class MapViewsTest : public ShellFixture {
protected:
    // The application with recording pages; connected, the check answered, both map
    // views and the GPS view open.
    void Start(bool reachable = true) {
        // This is what the fake desktop answers to the site check; with false, neither view ever
        // navigates.
        desktop.reachable = reachable;
        StartApp(RealGraphLibrary(), false);
        // The flag picks which pointer is filled; a second page of the same kind would overwrite
        // the first.
        app->m_fnCreateMapPage = [this](bool baidu) {
            auto page = std::make_unique<RecordingPage>();
            (baidu ? baiduPage : googlePage) = page.get();
            return page;
        };
        ASSERT_TRUE(app->InitInstance());
        // Waiting here makes the check's answer known before the views open, so each view
        // navigates at once and exactly once.
        app->WaitForMapSiteCheck();
        ASSERT_TRUE(app->MapSitesChecked());
        MarkConnected();
        // The GPS view is opened first because points reach no map while it is hidden.
        app->OnViewGps();
        app->OnViewGoogleMap();
        app->OnViewBaiduMap();
        // Lets the queued work of opening the views run, so both pages exist before the asserts.
        ProcessEvents();
        ASSERT_NE(googlePage, nullptr);
        ASSERT_NE(baiduPage, nullptr);
    }
    // With everything shown, this yields three calls on each page, in route, capture, play order.
    void FeedAll(const qrex::MapPoint& p) {
        app->FeedGoogleMapRoute(p);
        app->FeedGoogleMapCapture(p);
        app->FeedGoogleMapPlay(p);
        app->FeedBaiduMapRoute(p);
        app->FeedBaiduMapCapture(p);
        app->FeedBaiduMapPlay(p);
    }
    // Drops the recorded calls so that the next assertions see only what follows.
    void Forget() {
        googlePage->calls.clear();
        baiduPage->calls.clear();
    }

    RecordingPage* googlePage = nullptr;
    RecordingPage* baiduPage = nullptr;
};

TEST_F(MapViewsTest, ReachableViewsNavigateOnceAndTakeEveryKindOfPoint) {
    Start();
    EXPECT_EQ(googlePage->navigations, 1);
    EXPECT_EQ(baiduPage->navigations, 1);
    // Hiding and reopening shows the same page again.
    app->m_pGoogleMapFrame->close();
    app->OnViewGoogleMap();
    ProcessEvents();
    EXPECT_EQ(googlePage->navigations, 1);

    FeedAll(Fix());
    const std::vector<Call> google = {{"Drive_Route", kGoldenLine}, {"Update_Capture", kGoldenLine},
                                      {"Update_Play", kGoldenLine}};
    EXPECT_EQ(googlePage->calls, google);
    ASSERT_EQ(baiduPage->calls.size(), 3u);
    EXPECT_EQ(baiduPage->calls[0].name, "Drive_Route");
    EXPECT_NE(baiduPage->calls[0].text, kGoldenLine);  // converted to BD-09

    Forget();
    app->ClearMaps();
    // Clearing gives the Google page two "command" calls and the Baidu page one ClearAll with
    // empty text.
    EXPECT_EQ(googlePage->calls, (std::vector<Call>{{"command", "3"}, {"command", "6"}}));
    EXPECT_EQ(baiduPage->calls, (std::vector<Call>{{"ClearAll", ""}}));
}

TEST_F(MapViewsTest, GatesStopThePointsButClearingNeedsOnlyThePage) {
    Start();
    // The GPS view hidden: no point reaches either map.
    app->m_pGpsFrame->close();
    FeedAll(Fix());
    EXPECT_TRUE(googlePage->calls.empty());
    EXPECT_TRUE(baiduPage->calls.empty());
    // Reopened, so that the next part tests only the map's own gate.
    app->OnViewGps();

    // A hidden map takes no points, yet its clearing goes through.
    app->m_pGoogleMapFrame->close();
    EXPECT_EQ(app->m_bGoogleMapShown, 0);
    FeedAll(Fix());
    EXPECT_TRUE(googlePage->calls.empty());
    EXPECT_EQ(baiduPage->calls.size(), 3u);
    app->ClearMaps();
    // Clearing needs the page and not the shown flag, so the hidden Google map still gets its two
    // calls.
    EXPECT_EQ(googlePage->calls.size(), 2u);
}

TEST_F(MapViewsTest, UnreachableSitesLeaveThePagesAloneForTheWholeRun) {
    Start(false);
    // The check has answered false and left the context's flag at 0.
    EXPECT_EQ(app->m_pCtrlCtx->GoogleMapReachable, 0);
    FeedAll(Fix());
    app->ClearMaps();
    for (RecordingPage* page : {googlePage, baiduPage}) {
        EXPECT_EQ(page->navigations, 0);
        EXPECT_TRUE(page->calls.empty());
    }
    // A later answer cannot bring them back: the views made their one try.
    app->m_pCtrlCtx->GoogleMapReachable = 1;
    app->m_pGoogleMapFrame->close();
    app->OnViewGoogleMap();
    ProcessEvents();
    EXPECT_EQ(googlePage->navigations, 0);
}

TEST_F(MapViewsTest, ACommandLineArgumentSkipsTheCheckAndThePages) {
    // With an argument, start-up checks no URL, so the pages are neither navigated nor fed.
    SetCommandLineArguments({"preset.qps"});
    Start();
    EXPECT_TRUE(desktop.checkedUrls.empty());
    EXPECT_EQ(googlePage->navigations, 0);
    FeedAll(Fix());
    EXPECT_TRUE(googlePage->calls.empty());
}

// A desktop whose site check blocks until the test lets it go.
class SlowDesktop : public FakeDesktop {
public:
    // wait releases the mutex while blocked, so Release can take it; checks counts every call.
    bool CheckConnection(const std::string&) override {
        std::unique_lock lock(m);
        ++checks;
        cv.wait(lock, [&] { return released; });
        return true;
    }
    // The flag is set under the lock so the waiter cannot miss it between its predicate test and
    // its wait.
    void Release() {
        {
            std::lock_guard lock(m);
            released = true;
        }
        cv.notify_all();
    }
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    int checks = 0;
};

TEST(MapSiteCheck, StartUpDoesNotWaitAndAViewNavigatesOnceTheAnswerCame) {
    EnsureQtTestEnvironment();
    SetCommandLineArguments({});
    auto link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    RecordingPrompter prompter;
    SlowDesktop desktop;
    qrex::CQuorelExApp::Options options;
    options.graphLibraryPath = RealGraphLibrary();
    options.prompter = &prompter;
    options.desktop = &desktop;
    RecordingPage* page = nullptr;
    {
        qrex::CQuorelExApp app(*link, options);
        app.m_fnCreateMapPage = [&](bool baidu) {
            auto p = std::make_unique<RecordingPage>();
            if (!baidu) page = p.get();
            return p;
        };
        // The check hangs, yet start-up returns and the window is there.
        ASSERT_TRUE(app.InitInstance());
        ProcessEvents();
        EXPECT_FALSE(app.MapSitesChecked());
        link->GetQrCCPtr()->LinkState = qr::LINK_CONNECTED;
        app.OnViewGoogleMap();
        ProcessEvents();
        ASSERT_NE(page, nullptr);
        // The view is open but the answer is still pending, so it has not navigated.
        EXPECT_EQ(page->navigations, 0);
        desktop.Release();
        // Once released, the check thread ends; the events then deliver the answer and the open
        // view navigates once.
        app.WaitForMapSiteCheck();
        ProcessEvents();
        EXPECT_TRUE(app.MapSitesChecked());
        EXPECT_EQ(page->navigations, 1);
    }
}

TEST(MapPointLine, SixDecimalsAndPointsWhateverTheLocale) {
    EnsureQtTestEnvironment();
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setlocale returns null if the German locale is missing; then only the Qt locale is tested.
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const qrex::MapPoint p = Fix();
    EXPECT_EQ(qrex::MapPointLine(p, p.latitude, p.longitude), kGoldenLine);
    QLocale::setDefault(before);
    // Resets to "C", not to the earlier value, and only if the change took.
    if (set != nullptr) std::setlocale(LC_NUMERIC, "C");
}

TEST(Bd09, ConvertsInsideChinaOnly) {
    EnsureQtTestEnvironment();
    struct Case {
        double lat, lon, bdLat, bdLon;
    } cases[] = {{39.908, 116.397, 39.915744473775554, 116.40961642907855},
                 {22.543, 114.057, 22.545937783192326, 114.0686632850018},
                 {60.0, 127.0, 60.0, 127.0}};
    auto link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    RecordingPrompter prompter;
    FakeDesktop desktop;
    qrex::CQuorelExApp::Options options;
    options.prompter = &prompter;
    options.desktop = &desktop;
    // The app is only constructed, without InitInstance; the test uses just the view's conversion.
    options.graphLibraryPath = MissingGraphLibrary();
    qrex::CQuorelExApp app(*link, options);
    qrex::CBaiduMapHView view(app, std::make_unique<RecordingPage>());
    for (const Case& c : cases) {
        const auto [lat, lon] = view.Wgs84ToBd09(c.lat, c.lon);
        EXPECT_NEAR(lat, c.bdLat, 1e-9) << c.lat << "," << c.lon;
        EXPECT_NEAR(lon, c.bdLon, 1e-9) << c.lat << "," << c.lon;
    }
}

TEST(PageScript, AnyTextArrivesAsOneStringLiteral) {
    // The text holds a quote, a closing script tag, a backslash, a newline and U+2028, each of
    // which could end a string or a script if passed raw.
    const QString evil = QStringLiteral("\"); alert(1); (\"</script><b>\\\n\u2028x");
    const QString literal = qrex::JsStringLiteral(evil);
    // JSON reads it back whole: it is one string and nothing else.
    const QJsonDocument doc = QJsonDocument::fromJson(("[" + literal + "]").toUtf8());
    ASSERT_TRUE(doc.isArray());
    EXPECT_EQ(doc.array().at(0).toString(), evil);
    EXPECT_FALSE(literal.contains(QStringLiteral("</script>")));
    // The typeof guard makes a page without the function yield undefined instead of throwing.
    EXPECT_EQ(qrex::JsCallWithText(QStringLiteral("Drive_Route"), QStringLiteral("1,2")),
              QStringLiteral("(typeof window[\"Drive_Route\"] === 'function') ? window[\"Drive_Route\"](\"1,2\") : "
                             "undefined"));
}

}  // namespace
}  // namespace qrtest
