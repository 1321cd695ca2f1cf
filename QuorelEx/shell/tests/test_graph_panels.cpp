// The power and GPS panels turn a click on the recorded curve or track into a seek of
// the stand-in's playback (real graph library, real play bar, receiver-sim on
// loopback); the IQ, power and GPS views set their graphs up as the program needs.
#include <gtest/gtest.h>

#include <cmath>
#include <QTest>

#include "BarsTestSupport.h"
#include "CBitmapSlider.h"
#include "CDumpPlayBar.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "QuorelMFC/QrProtocol.h"
#include "views/CGpsFrame.h"
#include "views/CIQFrame.h"
#include "views/CPowerFrame.h"

namespace qrtest {
namespace {

constexpr int kPower = 1, kGps = 2, kGraphI = 3, kGraphQ = 4;
constexpr std::uint32_t kTotal = 20;
constexpr int kUntouched = 15;  // where the slider stands before a seek

struct PowerPoint {
    float level;
    std::int32_t ms;
};
struct GpsPoint {
    float x, y;
    std::int32_t ms;
};

class GraphPanelsTest : public BarsFixture {
protected:
    void OpenViews() {
        app->OnViewPower();
        app->OnViewGps();
        app->OnViewIQ();
        ProcessEvents();
        if (app->m_bGraphCreated[kPower] != 1) PowerView().SetUpGraph();
        if (app->m_bGraphCreated[kGps] != 1) GpsView().SetUpGraph();
        if (app->m_bGraphCreated[kGraphI] != 1) IQView().SetUpGraphs();
        ASSERT_EQ(app->m_bGraphCreated[kPower], 1);
        ASSERT_EQ(app->m_bGraphCreated[kGps], 1);
    }
    qrex::CPowerView& PowerView() { return *static_cast<qrex::CPowerFrame*>(app->m_pPowerFrame.data())->PowerView(); }
    qrex::CGpsView& GpsView() { return *static_cast<qrex::CGpsFrame*>(app->m_pGpsFrame.data())->GpsView(); }
    qrex::CIQView& IQView() { return *static_cast<qrex::CIQFrame*>(app->m_pIQFrame.data())->IQView(); }

    // A recorded second at each of these times on both graphs.
    void LoadCurve(const std::vector<std::int32_t>& times) {
        const auto& g = app->Graph();
        g.ClearData(kPower, 0);
        g.ClearData(kGps, 0);
        float x = 127.0F;
        for (std::int32_t ms : times) {
            const PowerPoint p{-40.0F, ms};
            g.SetData(kPower, 0, &p, 1, sizeof p, 1);
            const GpsPoint q{x, 37.5F, ms};
            g.SetData(kGps, 0, &q, 1, sizeof q, 1);
            x += 0.001F;
        }
        PlayBar().m_nTotalSec = kTotal;
        PlayBar().Slider()->m_nMax = static_cast<int>(kTotal);
        PlayBar().Slider()->SetPos(kUntouched);
        PlayBar().SetTimeDigits(qrex::CDumpPlayBar::kWhichPosition, kUntouched);
    }
    // The seek message of a panel after its graph's mark went to `ms`.
    void SeekAt(int graph, std::int32_t ms) {
        ASSERT_EQ(app->Graph().TimeMark(graph, 0, ms), dravin::kGraphTrue) << "no point at " << ms;
        const auto handle = graph == kPower ? PowerView().Panel().Handle() : GpsView().Panel().Handle();
        qrplat::PostMessage(handle, graph == kPower ? qrex::WM_POWER_GRAPH_SEEK : qrex::WM_GPS_GRAPH_SEEK, 0, 0);
        ProcessEvents();
    }
    // The seconds the stand-in was told to seek to since the mark.
    std::vector<std::uint32_t> Seeks() {
        std::vector<std::uint32_t> out;
        for (const auto& e : SinceWith(qr::CMD_PLAY_SEEK)) out.push_back(PayloadU32(e));
        return out;
    }
    int PositionDigit(int i) { return PlayBar().PositionWheel(i)->GetPos(); }
};

TEST_F(GraphPanelsTest, ClicksOnEitherGraphSeekTheStandInAndMoveThePlayBar) {
    StartConnected();
    OpenViews();
    Ctx().RecordPlayMode = qr::MODE_PLAY;
    const std::int32_t total = static_cast<std::int32_t>(kTotal) * 1000;
    LoadCurve({400, 10'900, total, total + 1000});
    struct Case {
        int graph;
        std::int32_t ms;
        int expected;  // -1: no seek
    } cases[] = {{kPower, 400, 0},       {kPower, 10'900, 9},   {kPower, total, 19}, {kPower, total + 1000, -1},
                 {kGps, 400, 0},         {kGps, 10'900, 9},     {kGps, total, 19},   {kGps, total + 1000, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "graph " << c.graph << " at " << c.ms << " ms");
        PlayBar().Slider()->SetPos(kUntouched);
        PlayBar().SetTimeDigits(qrex::CDumpPlayBar::kWhichPosition, kUntouched);
        Mark();
        SeekAt(c.graph, c.ms);
        const auto seeks = Seeks();
        if (c.expected < 0) {
            EXPECT_TRUE(seeks.empty());
            EXPECT_EQ(PlayBar().Slider()->GetPos(), kUntouched);
            continue;
        }
        ASSERT_EQ(seeks.size(), 1u);
        EXPECT_EQ(seeks[0], static_cast<std::uint32_t>(c.expected));
        EXPECT_EQ(PlayBar().Slider()->GetPos(), c.expected);
        // Position digits h h m m s s.
        EXPECT_EQ(PositionDigit(4), c.expected / 10);
        EXPECT_EQ(PositionDigit(5), c.expected % 10);
    }
}

TEST_F(GraphPanelsTest, ASecondGenerationReceiverGetsItsOwnSeekCommand) {
    constexpr std::uint32_t kSecondGenerationCatalog = 9;
    StartConnected(kSecondGenerationCatalog);
    ASSERT_TRUE(app->IsSecondGeneration());
    OpenViews();
    Ctx().RecordPlayMode = qr::MODE_PLAY;
    LoadCurve({400, 10'900});
    Mark();
    SeekAt(kGps, 10'900);
    const auto seeks = SinceWith(qr::CMD2_PLAY_SEEK);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(PayloadU32(seeks[0]), 9u);
    EXPECT_TRUE(SinceWith(qr::CMD_PLAY_SEEK).empty());
}

TEST_F(GraphPanelsTest, ClicksAreIgnoredInCaptureOnTextsAndWithoutTheOtherGraph) {
    StartConnected();
    OpenViews();
    LoadCurve({400, 5'000, 10'900});
    auto& panel = PowerView().Panel();
    panel.resize(400, 200);
    const QPoint middle(panel.width() / 2, panel.height() / 2);

    // A click in play mode seeks (somewhere on the curve); in capture mode nothing.
    Ctx().RecordPlayMode = qr::MODE_PLAY;
    Mark();
    QTest::mouseClick(&panel, Qt::LeftButton, {}, middle);
    ProcessEvents();
    EXPECT_EQ(Seeks().size(), 1u);
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    Mark();
    QTest::mouseClick(&panel, Qt::LeftButton, {}, middle);
    ProcessEvents();
    EXPECT_TRUE(Seeks().empty());

    // A click on one of the graph's texts (its title, at the top left) does not seek.
    Ctx().RecordPlayMode = qr::MODE_PLAY;
    for (int y = 2; y < 40; y += 3) {
        for (int x = 2; x < panel.width(); x += 4) {
            app->Graph().InputUpdate(kPower, x, y, 0, 0, 0, 0);
            if (app->Graph().GetFocusedTextIndex(kPower) == -1) continue;
            Mark();
            QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(x, y));
            ProcessEvents();
            if (app->Graph().GetFocusedTextIndex(kPower) != -1) {
                EXPECT_TRUE(Seeks().empty()) << x << "," << y;
            }
            y = 40;
            break;
        }
    }

    // Without the GPS graph the power panel's seek does nothing (the view is hidden
    // first, or its next paint would set the graph up again).
    app->m_pGpsFrame->hide();
    app->Graph().FreeGraph(kGps);
    app->m_bGraphCreated[kGps] = 0;
    Mark();
    SeekAt(kPower, 5'000);
    EXPECT_TRUE(Seeks().empty());
}

TEST(GraphPanelMarkTime, NotANumberIsIgnoredNegativeIsZeroHugeStaysHuge) {
    EXPECT_FALSE(qrex::CDumpGraphPanel::MarkSecond(std::nanf("")).has_value());
    EXPECT_EQ(qrex::CDumpGraphPanel::MarkSecond(-2500.0F), 0.0);
    EXPECT_EQ(qrex::CDumpGraphPanel::MarkSecond(10'900.0F), 10.0);
    EXPECT_GT(*qrex::CDumpGraphPanel::MarkSecond(1e30F), 4e9);
    EXPECT_TRUE(std::isinf(*qrex::CDumpGraphPanel::MarkSecond(INFINITY)));
}

TEST_F(GraphPanelsTest, ViewsSetTheirGraphsUpAndSplitTheIQWindowByHalving) {
    StartOffline();
    MarkConnected();
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 2);  // a second-generation rate index
    OpenViews();
    const auto& g = app->Graph();

    GraphDataInfo_t data{};
    ASSERT_EQ(g.GetDataInfo(kPower, &data), dravin::kGraphTrue);
    EXPECT_EQ(data.dYBottom, -90.0);
    EXPECT_EQ(data.dYTop, 10.0);
    GraphDesignInfo_t design{};
    ASSERT_EQ(g.GetDesignInfo(kPower, &design), dravin::kGraphTrue);
    EXPECT_EQ(design.nTimeAxis, 1);

    ASSERT_EQ(g.GetDesignInfo(kGps, &design), dravin::kGraphTrue);
    EXPECT_EQ(std::string(design.szLabelX, 3), " E ");
    EXPECT_EQ(std::string(design.szLabelY, 3), " N ");
    EXPECT_STREQ(design.szLabel3, "  ");
    EXPECT_STREQ(design.szLabel4, "  ");

    for (int q : {kGraphI, kGraphQ}) {
        ASSERT_EQ(g.GetDataInfo(q, &data), dravin::kGraphTrue);
        EXPECT_EQ(data.nPointCount, 30720);
        EXPECT_EQ(data.dYTop, 32767.0);
        ASSERT_EQ(g.GetDesignInfo(q, &design), dravin::kGraphTrue);
        EXPECT_EQ(design.nLastPoint, 1092) << "graph " << q;
    }
    // The narrow index shows more of the frame.
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 0);
    IQView().SetUpIGraph();
    ASSERT_EQ(g.GetDesignInfo(kGraphI, &design), dravin::kGraphTrue);
    EXPECT_EQ(design.nLastPoint, 3276);

    // An odd height less the gap splits by integer halving.
    IQView().resize(300, 209);
    EXPECT_EQ(IQView().IPanel().geometry(), QRect(0, 0, 300, 102));
    EXPECT_EQ(IQView().QPanel().geometry(), QRect(0, 102, 300, 102));
    PowerView().resize(300, 209);
    EXPECT_EQ(PowerView().Panel().geometry(), QRect(0, 0, 300, 205));

    // Closing the IQ window clears both shown flags; the graphs stay.
    app->m_pIQFrame->close();
    EXPECT_EQ(app->m_bGraphShown[kGraphI], 0);
    EXPECT_EQ(app->m_bGraphShown[kGraphQ], 0);
    EXPECT_EQ(app->m_bGraphCreated[kGraphI], 1);
}

}  // namespace
}  // namespace qrtest
