// The replay window on its real map pages (web views, offscreen) with tiles from a
// loopback tile server: the page shows the window's markers where the records put
// them, and a click on a marker moves the replay.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSlider>
#include <QTest>

#include "CDemoTileServer.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestProject.h"
#include "ReplayWindow.h"
#include "TWebTracerMap.h"

namespace {

constexpr int kLoadTimeoutMs = 60000;
constexpr int kScriptTimeoutMs = 10000;

// A page script's text answer.
QString RunForText(qst::TWebTracerMap& map, const QString& script) {
    QString text;
    bool done = false;
    map.RunScript(script, [&](const QVariant& v) {
        text = v.toString();
        done = true;
    });
    qsttest::WaitFor([&] { return done; }, kScriptTimeoutMs);
    return text;
}

// The page's own account of its markers.
QJsonObject MarkerInfo(qst::TWebTracerMap& map) {
    return QJsonDocument::fromJson(RunForText(map, "tracer.markerInfo()").toUtf8()).object();
}

}  // namespace

// The replay window on both map pages, loaded, with tiles from a loopback server.
class MapPage : public ::testing::Test {
protected:
    void SetUp() override {
        qsttest::EnsureGuiApp();
        ASSERT_TRUE(tiles.Start(QHostAddress::LocalHost, 0));
        auto road = std::make_unique<qst::TWebTracerMap>(tiles.RoadTemplate(), false);
        auto satellite = std::make_unique<qst::TWebTracerMap>(tiles.SatelliteTemplate(), true);
        roadMap = road.get();
        satelliteMap = satellite.get();
        window = std::make_unique<qsttest::ReplayWindow>(true, std::move(road), std::move(satellite));
        ASSERT_TRUE(qsttest::WaitFor([&] { return window->form->WebGMapsLaunched(); }, kLoadTimeoutMs))
            << "the map pages did not load";
    }

    qrex::CDemoTileServer tiles;
    qst::TWebTracerMap* roadMap = nullptr;  // owned by the window
    qst::TWebTracerMap* satelliteMap = nullptr;
    std::unique_ptr<qsttest::ReplayWindow> window;  // goes before the tile server
};

TEST_F(MapPage, ShowsTheWindowsMarkersAndReportsClicks) {
    qsttest::ReplayWindow& w = *window;

    qrtest::QrTestDir dir("tracer-page");
    // Six seconds: fixes at records 0, 2 (37.5 S 127 W) and 4.
    ASSERT_TRUE(w.Open(qrtest::QrWriteTestPair(dir.Path(), "rec", 1250000, 10000000, 6).project));
    for (int p : {1, 2, 3, 4, 5}) w.form->TrackBar()->setValue(p);
    w.form->TrackBar()->setValue(4);  // the map centred on marker "5" again

    const QJsonObject info = MarkerInfo(*roadMap);
    ASSERT_EQ(info["count"].toInt(), 3) << QJsonDocument(info).toJson().toStdString();
    EXPECT_EQ(info["zoom"].toInt(), 16);
    const QJsonArray markers = info["markers"].toArray();
    const char* titles[] = {"1", "3", "5"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(markers[i].toObject()["title"].toString(), titles[i]);
    EXPECT_NEAR(markers[0].toObject()["lat"].toDouble(), 37.5, 1e-6);
    EXPECT_NEAR(markers[0].toObject()["lng"].toDouble(), 127.0, 1e-6);
    EXPECT_NEAR(markers[1].toObject()["lat"].toDouble(), -37.5, 1e-6);
    EXPECT_NEAR(markers[1].toObject()["lng"].toDouble(), -127.0, 1e-6);  // west of 0
    const QJsonObject moving = MarkerInfo(*satelliteMap);
    EXPECT_EQ(moving["count"].toInt(), 1);
    EXPECT_NEAR(moving["markers"].toArray()[0].toObject()["lng"].toDouble(), 127.0, 1e-6);

    // A user's click on marker 5 in the view zooms the map in on it and moves the
    // replay to record 4.
    w.form->TrackBar()->setValue(5);
    const QString pointJson = RunForText(*roadMap, "tracer.markerPoint('5')");
    const QJsonObject point = QJsonDocument::fromJson(pointJson.toUtf8()).object();
    ASSERT_FALSE(point.isEmpty()) << pointJson.toStdString();
    QWidget* surface = roadMap->View()->focusProxy() != nullptr ? roadMap->View()->focusProxy() : roadMap->View();
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier,
                      QPoint(qRound(point["x"].toDouble()), qRound(point["y"].toDouble())));
    ASSERT_TRUE(qsttest::WaitFor([&] { return w.form->TrackBar()->value() == 4; }, kScriptTimeoutMs))
        << "the click did not reach the window";
    EXPECT_FALSE(w.form->Playing());
    const QJsonObject zoomed = MarkerInfo(*roadMap);
    EXPECT_EQ(zoomed["zoom"].toInt(), 17);
    EXPECT_NEAR(zoomed["center"].toObject()["lat"].toDouble(), 37.5, 1e-4);
    EXPECT_NEAR(zoomed["center"].toObject()["lng"].toDouble(), 127.0, 1e-4);
    if (const QByteArray folder = qgetenv("QUOREL_SCREENSHOT_DIR"); !folder.isEmpty())
        w.form->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/tracer_marker_click.png"));

    // The tiles came from the loopback server, and the page asked for nothing else.
    EXPECT_TRUE(qsttest::WaitFor([&] { return tiles.RequestCount() > 0; }, kScriptTimeoutMs));
    EXPECT_EQ(roadMap->BlockedRequests(), 0);
}

// A file without records after one with fixes: neither page keeps a marker of the
// file before, the satellite page's moving one included.
TEST_F(MapPage, ARecordlessFileLeavesNoMarkerOfTheFileBefore) {
    qsttest::ReplayWindow& w = *window;
    qrtest::QrTestDir dir("tracer-page");
    ASSERT_TRUE(w.Open(qrtest::QrWriteTestPair(dir.Path(), "rec", 1250000, 10000000, 6).project));
    w.form->TrackBar()->setValue(2);
    ASSERT_EQ(MarkerInfo(*roadMap)["count"].toInt(), 2);
    ASSERT_EQ(MarkerInfo(*satelliteMap)["count"].toInt(), 1);

    ASSERT_TRUE(w.Open(qrtest::QrWriteTestPair(dir.Path(), "empty", 1250000, 10000000, 0).project));
    ASSERT_EQ(w.form->QPJ().GetDataCount(), 0);
    EXPECT_EQ(MarkerInfo(*roadMap)["count"].toInt(), 0);
    EXPECT_EQ(MarkerInfo(*satelliteMap)["count"].toInt(), 0);
    EXPECT_EQ(satelliteMap->MarkerCount(), 0);
    if (const QByteArray folder = qgetenv("QUOREL_SCREENSHOT_DIR"); !folder.isEmpty())
        w.form->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/tracer_recordless_after_fixes.png"));
}
