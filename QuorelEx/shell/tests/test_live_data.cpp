// The main frame's handlers of the link's live results, fed through the link's
// contexts with every graph open on the real graph library.
#include <QProgressBar>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CQtMessageTarget.h"
#include "LiveDataTexts.h"
#include "LiveSpectrumSupport.h"
#include "ShellIds.h"
#include "views/CSpectrumFrame.h"

using namespace qrex;
using namespace qrtest;

namespace {

// A power graph point: a level, then a time in ms, passed whole to SetData with its sizeof.
struct PowerPoint {
    float level;
    std::int32_t ms;
};

}  // namespace

// Worked readouts: with two markers placed, M1-M2 is 474 - 473 = 1.000 MHz and -20 - (-60.5) =
// 40.5 dB. M1-M3 asks for a click until a third marker is placed. With four markers, M1-M3 is
// -1.500 MHz and 50.0 dB, and M1-M4 is 4.000 MHz with 60.25 shown as 60.2. Units 0, 1 and 2 select
// the dBm, dBmV and dBuV suffixes.
TEST(LiveDataTextTest, MarkerReadoutsForNoneSomeAndAllMarkersInEachUnit) {
    const float f[4] = {474'000'000.F, 473'000'000.F, 475'500'000.F, 470'000'000.F};
    const float l[4] = {-20.F, -60.5F, -70.F, -80.25F};
    EXPECT_EQ(MarkerReadout(0, 0, f, l, 0), "M1: Click Mouse");
    EXPECT_EQ(MarkerReadout(3, 0, f, l, 0), "M1-M4: Click Mouse");
    EXPECT_EQ(MarkerReadout(0, 2, f, l, 0), "M1: 474.000MHz, -20.0dBm");
    EXPECT_EQ(MarkerReadout(0, 2, f, l, 1), "M1: 474.000MHz, -20.0dBmV");
    EXPECT_EQ(MarkerReadout(0, 2, f, l, 2), "M1: 474.000MHz, -20.0dBuV");
    EXPECT_EQ(MarkerReadout(1, 2, f, l, 2), "M1-M2: 1.000MHz, 40.5dB");
    EXPECT_EQ(MarkerReadout(2, 2, f, l, 0), "M1-M3: Click Mouse");
    EXPECT_EQ(MarkerReadout(2, 4, f, l, 1), "M1-M3: -1.500MHz, 50.0dB");
    EXPECT_EQ(MarkerReadout(3, 4, f, l, 0), "M1-M4: 4.000MHz, 60.2dB");
    EXPECT_EQ(BandPowerText(-31.25, 0), "-31.250dBm");
}

constexpr double kNoLogLinesSecondMs = 1e9;

class LiveDataTest : public LiveSpectrumFixture {
protected:
    // RunState 5 counts as streaming here; the tests below show that 3 does not. The spectrum, IQ,
    // power and GPS views are all opened, and the set-up waits until graphs 1 to 4 exist. The
    // update context is made writable so that tests can feed values straight to the handlers. The
    // bounds on the exclude count e keep the shown range n - e non-empty.
    void SetUp() override {
        LiveSpectrumFixture::SetUp();
        // The handlers run here from the test itself, not inside a message of the
        // processing thread: the stand-in sends no log lines that would write the
        // context they read meanwhile.
        StartConnected(0, false, -1, kNoLogLinesSecondMs);
        Ctx().RecordPlayMode = qr::MODE_CAPTURE;
        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 474'000'000);
        ASSERT_NE(OpenSpectrum(), nullptr);
        app->OnViewIQ();
        app->OnViewPower();
        app->OnViewGps();
        ASSERT_TRUE(WaitUntil([&] {
            return app->m_bGraphCreated[1] == 1 && app->m_bGraphCreated[2] == 1 && app->m_bGraphCreated[3] == 1 &&
                   app->m_bGraphCreated[4] == 1;
        }));
        uc = const_cast<qr::QrUpdateCtx_t*>(link->GetQrUCPtr());
        n = Ctx().Fft.PointCnt;
        e = link->GetExcludeCnt();
        ASSERT_GT(e, 0);
        ASSERT_LT(e, n);
    }
    // The level of shown point `i`, read through a mark placed on it.
    float ShownLevel(std::int32_t i) {
        app->Graph().SetMarkPosition(0, 0, 0, i);
        float v = 0;
        app->Graph().GetMarkData(0, 0, 0, 1, &v);
        return v;
    }
    qr::QrUpdateCtx_t* uc = nullptr;
    std::int32_t n = 0, e = 0;
};

// Bin i holds -100 + i * 0.01, so shown point 0 is bin e / 2: half the excluded bins come off each
// edge. In the peak case, two equal -10 peaks lie at shown points 100 and 300, and the mark lands
// on the first. PeakSearch drops to 0 once the search is done.
TEST_F(LiveDataTest, TheSpectrumShowsTheBinsBetweenTheExcludedEdgesAndThePeakIsTheFirstMaximum) {
    for (std::int32_t i = 0; i < n; ++i) uc->SpectrumDBm[static_cast<std::size_t>(i)] = -100.0 + i * 0.01;
    frame->OnSpectrumData();
    EXPECT_EQ(DataInfo().nPointCount, n - e);
    EXPECT_FLOAT_EQ(ShownLevel(0), static_cast<float>(-100.0 + (e / 2) * 0.01));
    EXPECT_FLOAT_EQ(ShownLevel(n - e - 1), static_cast<float>(-100.0 + (e / 2 + n - e - 1) * 0.01));

    for (auto& v : uc->SpectrumDBm) v = -90.0;
    uc->SpectrumDBm[static_cast<std::size_t>(e / 2 + 100)] = -10.0;
    uc->SpectrumDBm[static_cast<std::size_t>(e / 2 + 300)] = -10.0;
    uc->SpectrumDBm[static_cast<std::size_t>(e / 2 - 1)] = 0.0;  // excluded: never the peak
    Ctx().PeakSearch = 1;
    frame->OnSpectrumData();
    EXPECT_EQ(Ctx().PeakSearch, 0);
    float level = 0, x = 0, x100 = 0;
    app->Graph().GetMarkData(0, 0, 0, 1, &level);
    app->Graph().GetMarkData(0, 0, 0, 0, &x);
    EXPECT_FLOAT_EQ(level, -10.0F);
    app->Graph().SetMarkPosition(0, 0, 0, 100);
    app->Graph().GetMarkData(0, 0, 0, 0, &x100);
    EXPECT_FLOAT_EQ(x, x100);
}

// PeakSearch staying at 1 shows the handler returned early, both in RunState 3 and with graph 3
// not created.
TEST_F(LiveDataTest, NothingIsShownOutsideTheStreamingStatesOrWithoutTheSampleGraphs) {
    Ctx().PeakSearch = 1;
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 3);
    frame->OnSpectrumData();
    EXPECT_EQ(Ctx().PeakSearch, 1);
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
    spectrum->SpectrumView();
    app->m_bGraphCreated[3] = 0;  // as if the I graph were gone
    frame->OnSpectrumData();
    EXPECT_EQ(Ctx().PeakSearch, 1);
    app->m_bGraphCreated[3] = 1;
    frame->OnSpectrumData();
    EXPECT_EQ(Ctx().PeakSearch, 0);
}

// Graph mode 2 posts nothing to the trigger window, while mode 3 posts WM_RFTRIGGER_POWER first.
// The handle is cleared at the end because the target is local to this test.
TEST_F(LiveDataTest, TriggerWindowIsToldOnlyInBandPowerMode) {
    std::vector<qrplat::UINT> got;
    CQtMessageTarget trigger;
    for (qrplat::UINT msg : {WM_RFTRIGGER_POWER, WM_RFTRIGGER_MASK_HIT, WM_RFTRIGGER_POWER_HIT}) {
        trigger.On(msg, [&got, msg](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
            got.push_back(msg);
            return 0;
        });
    }
    link->SetRFTriggerWindowHandle(trigger.Handle());
    link->SetRFTriggerBWPowerEnb(1);
    app->SetGraphMode(0, 2);
    frame->OnSpectrumData();
    Wait(50);
    EXPECT_TRUE(got.empty());
    app->SetGraphMode(0, 3);
    // An area reaching past the shown points is cut to them.
    app->Graph().SetBandPowerArea(0, 10, n + 5000);
    frame->OnSpectrumData();
    WaitUntil([&] { return !got.empty(); });
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], WM_RFTRIGGER_POWER);
    link->SetRFTriggerWindowHandle(qrplat::kNullWnd);
}

// Each live reading lands at its LogIndex, and the mark reads the latest one.
TEST_F(LiveDataTest, PowerPointsByKindAndTheResetOfTheTrace) {
    uc->LogIndex = 3;
    uc->PowerValue = -42.5;
    frame->OnPowerData(qr::RW_POWER_LIVE);
    float v = 0;
    ASSERT_EQ(app->Graph().GetMarkData(1, 0, 0, 1, &v), dravin::kGraphTrue);
    EXPECT_FLOAT_EQ(v, -42.5F);
    uc->LogIndex = 4;
    uc->PowerValue = -41.0;
    frame->OnPowerData(qr::RW_POWER_LIVE);
    app->Graph().GetMarkData(1, 0, 0, 1, &v);
    EXPECT_FLOAT_EQ(v, -41.0F);
    // In full band nothing is added; 146 clears both layers whatever the mode.
    Ctx().RecordPlayMode = qr::MODE_FULLBAND;
    uc->PowerValue = -1.0;
    frame->OnPowerData(qr::RW_POWER_LIVE);
    app->Graph().GetMarkData(1, 0, 0, 1, &v);
    EXPECT_FLOAT_EQ(v, -41.0F);
    frame->OnPowerData(qr::RW_PLAY_POSITION2);
    EXPECT_EQ(app->Graph().GetMarkData(1, 0, 0, 1, &v), dravin::kGraphFalse);
}

// Points at seconds 1 to 5 hold levels -49 to -45. LogIndex 3 selects -47, and layer 1 reads it
// raised by 2.5 dB, from a PlayGain of 25 tenths.
TEST_F(LiveDataTest, PlayPositionPointFollowsTheMarkAndAJumpStartsTheTraceOver) {
    Ctx().RecordPlayMode = qr::MODE_PLAY;
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 8);
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayGain, 25);
    for (int s = 1; s <= 5; ++s) {
        const PowerPoint p{-50.0F + s, s * 1000};
        app->Graph().SetData(1, 0, &p, 1, sizeof p, 1);
    }
    uc->LogIndex = 3;
    uc->PowerLogCount = 2;
    frame->OnPowerData(qr::RW_PLAY_POSITION);
    float v = 0;
    ASSERT_EQ(app->Graph().GetMarkData(1, 1, 0, 1, &v), dravin::kGraphTrue);
    EXPECT_FLOAT_EQ(v, -47.0F + 2.5F);
    // A jump back to second 2: layer 1 starts over, so second 3's point is gone.
    uc->LogIndex = 2;
    uc->PowerLogCount = 4;
    frame->OnPowerData(qr::RW_PLAY_POSITION);
    app->Graph().TimeMark(1, 0, 3000);
    EXPECT_EQ(app->Graph().GetMarkData(1, 1, 0, 1, &v), dravin::kGraphFalse);
}

// The invalid sentence carries zeros, yet the mark keeps 11.5 and 48.25. After the reset, the next
// live call puts x at 0.
TEST_F(LiveDataTest, AGpsSentenceWithoutAFixKeepsTheLastPosition) {
    uc->GpsInfo.Valid = 1;
    uc->GpsInfo.Longitude = 11.5;
    uc->GpsInfo.Latitude = 48.25;
    uc->GpsInfo.Index = 1;
    frame->OnGpsData(qr::RW_GPS_LIVE);
    uc->GpsInfo.Valid = 0;
    uc->GpsInfo.Longitude = 0;
    uc->GpsInfo.Latitude = 0;
    uc->GpsInfo.Index = 2;
    frame->OnGpsData(qr::RW_GPS_LIVE);
    float x = 0, y = 0;
    ASSERT_EQ(app->Graph().GetMarkData(2, 0, 0, 0, &x), dravin::kGraphTrue);
    app->Graph().GetMarkData(2, 0, 0, 1, &y);
    EXPECT_FLOAT_EQ(x, 11.5F);
    EXPECT_FLOAT_EQ(y, 48.25F);
    // 146 forgets the position and empties the track.
    frame->OnGpsData(qr::RW_PLAY_POSITION2);
    EXPECT_EQ(app->Graph().GetMarkData(2, 0, 0, 0, &x), dravin::kGraphFalse);
    frame->OnGpsData(qr::RW_GPS_LIVE);
    app->Graph().GetMarkData(2, 0, 0, 0, &x);
    EXPECT_FLOAT_EQ(x, 0.0F);
}

// Back-to-back overloads beep only once, but a third one 100 ms later beeps again. The saturation
// text, custom text 15, is shown.
TEST_F(LiveDataTest, TwoOverloadsBeepOnceAndShowSaturation) {
    frame->OnSampleOverload();
    frame->OnSampleOverload();
    EXPECT_EQ(frame->BeepCount(), 1);
    EXPECT_EQ(frame->StatusBar()->PaneText(0), "Saturation");
    std::int32_t visible = 0;
    app->Graph().GetCustomTextVisible(0, 15, &visible);
    EXPECT_EQ(visible, dravin::kGraphTrue);
    Wait(100);
    frame->OnSampleOverload();
    EXPECT_EQ(frame->BeepCount(), 2);
}

TEST_F(LiveDataTest, DiskPercentageStaysWithinZeroToHundred) {
    struct Case {
        std::uint32_t total, used;
        int percent;
    };
    // A total of 0 and used beyond total both give 100. 3e9 of 4e9 gives 75 without the times-100
    // overflowing 32 bits.
    for (const Case& c :
         {Case{0, 5, 100}, Case{120, 30, 25}, Case{4'000'000'000U, 3'000'000'000U, 75}, Case{10, 50, 100}}) {
        uc->DiskTotalGB = c.total;
        uc->DiskUsedGB = c.used;
        frame->OnDiskInfo();
        EXPECT_EQ(frame->StatusBar()->Progress()->value(), c.percent) << c.total << " " << c.used;
    }
}

// Counts are taken before the request, so earlier echo traffic does not upset the check.
TEST_F(LiveDataTest, TheReceiversEchoRequestIsAnswered) {
    const int before = sim->EchoAnswers();
    const std::size_t sentBefore = Received(qr::CMD_ECHO).size();
    sim->SendEchoRequest();
    ASSERT_TRUE(WaitUntil([&] { return sim->EchoAnswers() == before + 1; }));
    const auto answers = Received(qr::CMD_ECHO);
    ASSERT_EQ(answers.size(), sentBefore + 1);
    EXPECT_EQ(answers.back().subId, static_cast<std::uint32_t>(qr::RW_ECHO_ANSWER));
}

// The fit is skipped until the power graph has a point. A -30 reading then gives a top of -25 and
// a bottom of -125: 5 dB above the reading, with a 100 dB span.
TEST_F(LiveDataTest, FittingTheLevelNeedsAPowerReading) {
    const GraphDataInfo_t before = DataInfo();
    frame->OnFitSpectrumLevel();  // the power graph has no point yet
    EXPECT_DOUBLE_EQ(DataInfo().dYTop, before.dYTop);
    const PowerPoint p{-30.0F, 1000};
    app->Graph().SetData(1, 0, &p, 1, sizeof p, 1);
    frame->OnFitSpectrumLevel();
    EXPECT_DOUBLE_EQ(DataInfo().dYTop, -25.0);
    EXPECT_DOUBLE_EQ(DataInfo().dYBottom, -125.0);
}

// The axis shifts by the average dB offset between the units, and the power graph's label follows
// the new unit.
TEST_F(LiveDataTest, AUnitChangeMovesTheAxesAndRelabels) {
    const GraphDataInfo_t before = DataInfo();
    Ctx().Fft.UnitdBReq = qr::POWER_UNIT_DBUV;
    frame->OnUnitChanging();
    const std::int32_t d = qr::CQuorelMFC::GetAverageRelativePowerdB(qr::POWER_UNIT_DBM, qr::POWER_UNIT_DBUV);
    EXPECT_DOUBLE_EQ(DataInfo().dYTop, before.dYTop + d);
    GraphDesignInfo_t look{};
    app->Graph().GetDesignInfo(1, &look);
    EXPECT_STREQ(look.szLabelY, "dBuV");
}

// The log holds 3 entries, while PlayRepeat claims 100 000. The redraw stops at the log's end: the
// mark reads the last entry shifted by d0, at Index * 1000 ms.
TEST_F(LiveDataTest, AUnitChangeInPlayModeRedrawsTheLoggedPowerOnlyFromTheLogThatExists) {
    Ctx().RecordPlayMode = qr::MODE_PLAY;
    ASSERT_EQ(link->AllocPlayPowerGPSLogBuffer(3), qr::kQrDone);
    auto& log = uc->PowerLog;
    for (std::size_t i = 0; i < log.size(); ++i)
        log[i] = {-40.0F - static_cast<float>(i), static_cast<std::int32_t>(i + 1)};
    // The receiver claims a far longer file than the log holds.
    link->EditDevStatus([&](qr::DeviceStatus_t& s) { s.PlayRepeat[0] = 100'000; });
    Ctx().Fft.UnitdBReq = qr::POWER_UNIT_DBMV;
    frame->OnUnitChanging();
    const std::int32_t d0 = qr::CQuorelMFC::GetAverageRelativePowerdB(qr::POWER_UNIT_DBM, qr::POWER_UNIT_DBMV);
    float v = 0, t = 0;
    ASSERT_EQ(app->Graph().GetMarkData(1, 0, 0, 1, &v), dravin::kGraphTrue);
    app->Graph().GetMarkData(1, 0, 0, 2, &t);
    const auto last = log.size() - 1;
    EXPECT_FLOAT_EQ(v, log[last].Power + static_cast<float>(d0));
    EXPECT_FLOAT_EQ(t, static_cast<float>(log[last].Index * 1000));
    link->FreePlayPowerGPSLogBuffer();
}
