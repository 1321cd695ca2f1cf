// End to end: the stand-in's live GPS sentences reach the Google map view's real page
// through the link, the main frame's GPS handler and the relay; the capture marker
// follows the stand-in's track.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CLiveViewFrame.h"
#include "LiveSpectrumSupport.h"
#include "maps/CGoogleMapHView.h"
#include "maps/CWebMapPage.h"

namespace qrtest {
namespace {

constexpr int kLoadTimeoutMs = 60000;

class MapEndToEndTest : public LiveSpectrumFixture {
protected:
    QJsonObject Info(qrex::CWebMapPage& page) {
        QString json;
        bool done = false;
        page.RunScript(QStringLiteral("quorelMap.info()"), [&](const QVariant& v) {
            json = v.toString();
            done = true;
        });
        WaitUntil([&] { return done; });
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }
    // The capture marker's place, or nothing.
    std::optional<std::pair<double, double>> Capture(qrex::CWebMapPage& page) {
        for (const auto& m : Info(page)["markers"].toArray()) {
            const QJsonObject o = m.toObject();
            if (o["kind"] == "capture") return std::pair{o["lat"].toDouble(), o["lng"].toDouble()};
        }
        return std::nullopt;
    }
};

TEST_F(MapEndToEndTest, TheCaptureMarkerFollowsTheStandInsTrack) {
    constexpr double kFastSecondMs = 100;
    realMapPages = true;
    StartConnected(0, true, 10, kFastSecondMs);
    WatchGpsSentences();
    app->WaitForMapSiteCheck();
    ASSERT_EQ(app->m_pCtrlCtx->GoogleMapReachable, 1);
    app->OnViewGps();
    ASSERT_TRUE(WaitUntil([&] { return app->m_bGraphCreated[2] == 1; }));
    app->OnViewGoogleMap();
    ASSERT_TRUE(app->m_pGoogleMapFrame);
    app->m_pGoogleMapFrame->resize(400, 300);
    auto* view = qobject_cast<qrex::CGoogleMapHView*>(app->m_pGoogleMapFrame->View());
    ASSERT_NE(view, nullptr);
    auto* page = dynamic_cast<qrex::CWebMapPage*>(&view->Page());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return page->IsLoaded(); }, kLoadTimeoutMs)) << "the page did not load";

    std::optional<std::pair<double, double>> first;
    ASSERT_TRUE(WaitUntil([&] { return (first = Capture(*page)).has_value(); })) << "no capture marker";
    // A few seconds of the stand-in later the marker stands elsewhere, where the
    // newest sentence put it, and the track has grown behind it.
    std::optional<std::pair<double, double>> later;
    ASSERT_TRUE(WaitUntil(
        [&] {
            later = Capture(*page);
            return later && *later != *first;
        },
        10000));
    ASSERT_TRUE(handledGps);
    const qr::GpsInfo_t gps = *handledGps;
    EXPECT_NEAR(later->first, gps.Latitude, 1e-3);
    EXPECT_NEAR(later->second, gps.Longitude, 1e-3);
    EXPECT_GE(Info(*page)["track"].toArray().size(), 2);
    EXPECT_EQ(page->BlockedRequests(), 0);
}

}  // namespace
}  // namespace qrtest
