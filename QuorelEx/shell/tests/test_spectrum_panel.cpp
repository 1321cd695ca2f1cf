// The spectrum panel against a receiver stand-in: wheel and arrow steps move the
// graph at once and reach the receiver once per burst, limits hold, typed values are
// converted safely, and the marker menu sets the graph's modes and holds.
#include <QTest>

#include <cmath>
#include <limits>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "LiveSpectrumSupport.h"
#include "ShellIds.h"
#include "panels/CDumpSpectrumDialog.h"
#include "views/CSpectrumFrame.h"

using namespace qrex;
using namespace qrtest;

namespace {

// In capture mode the level text carries the receiver's range, so the range edits in these tests
// go through this text index.
constexpr int kRange = CDumpSpectrumDialog::kTextLevel;
constexpr int kCentre = CDumpSpectrumDialog::kTextCentre;

}  // namespace

// Each test starts connected with the spectrum open. It is in capture mode with run state 5, AGC
// and simultaneous playback off, and bandwidth index 0. The range is -200 tenths of a dB, the
// centre is 474 MHz and the frequency step is 1 MHz.
class SpectrumPanelTest : public LiveSpectrumFixture {
protected:
    void SetUp() override {
        LiveSpectrumFixture::SetUp();
        StartConnected();
        ASSERT_NE(OpenSpectrum(), nullptr);
        Ctx().RecordPlayMode = qr::MODE_CAPTURE;
        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, 0);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordPlayBack, 0);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordRange, -200);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 0);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 474'000'000);
        Ctx().FrequencyStepHz = 1'000'000;
        // Copied last, so the panel's working copy equals the live settings field for field. The
        // tests then compare the working copy with Live() to tell an edit that is still pending
        // from one the timer has sent.
        Panel().m_DevStatus = Live();
    }
    // Waits until the panel has stopped timer id on its own, which is when its command has gone
    // out. A failed ASSERT here only leaves this helper, so the calling test goes on after a
    // timeout.
    void WaitForTimer(int id) {
        ASSERT_TRUE(WaitUntil([&] { return !Panel().IsTimerRunning(id); }));
    }
};

TEST_F(SpectrumPanelTest, AWheelMessageIsOneStepAndABurstSendsOnceAfterTheQuietPeriod) {
    FocusText(kRange);
    const GraphDataInfo_t before = DataInfo();
    Panel().OnMouseWheelEdit(0, 240, 10, 10);  // two notches in one message: one step
    // One step is 10 tenths: -200 becomes -190, and the graph's level axis moves up by the same
    // 1.0 dB.
    EXPECT_EQ(Panel().m_DevStatus.RecordRange, -190);
    EXPECT_DOUBLE_EQ(DataInfo().dYTop, before.dYTop + 1.0);
    // Four more single notches in the same burst: -190 + 4 × 10 = -150. None of them is sent yet.
    for (int i = 0; i < 4; ++i) Panel().OnMouseWheelEdit(0, 120, 10, 10);
    EXPECT_EQ(Panel().m_DevStatus.RecordRange, -150);
    EXPECT_EQ(Live().RecordRange, -200) << "nothing reaches the live settings before the timer";
    // Timer 3 carries range edits; with simultaneous playback off it waits the normal quiet
    // period.
    EXPECT_TRUE(Panel().IsTimerRunning(3));
    EXPECT_EQ(Panel().TimerInterval(3), CDumpSpectrumDialog::kQuietMs);
    WaitForTimer(3);
    // Only the burst's final value goes out, once, as a two-byte int16. Only then does the live
    // copy change.
    const auto sent = Received(qr::CMD_RECORD_RANGE);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(PayloadI16(sent[0]), -150);
    EXPECT_EQ(sent[0].payload.size(), 2U);
    EXPECT_EQ(Live().RecordRange, -150);
}

// With simultaneous playback on, the range timer uses the longer kQuietPlaybackMs instead.
TEST_F(SpectrumPanelTest, SimultaneousPlaybackWaitsLongerAndUpDownBurstSendsNothing) {
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordPlayBack, 1);
    // Three steps up and three down: -200 → -170 → -200, which ends equal to the live value.
    for (int i = 0; i < 3; ++i) Panel().StepFocusedValue(qr::MODE_CAPTURE, kRange, 1);
    for (int i = 0; i < 3; ++i) Panel().StepFocusedValue(qr::MODE_CAPTURE, kRange, -1);
    EXPECT_EQ(Panel().TimerInterval(3), CDumpSpectrumDialog::kQuietPlaybackMs);
    WaitForTimer(3);
    // The burst ended where it started, so the timer runs out without sending anything.
    EXPECT_TRUE(Received(qr::CMD_RECORD_RANGE).empty());
}

TEST_F(SpectrumPanelTest, RangeAndFrequencyStopAtTheirLimits) {
    struct Case {
        std::int16_t range;
        int step;
        std::int16_t expected;
    };
    // At 0 a step up stays at 0, and at -550 a step down stays at -550. From -10 a step up lands
    // exactly on the upper limit.
    for (const Case& c : {Case{0, 1, 0}, Case{-550, -1, -550}, Case{-10, 1, 0}}) {
        Panel().m_DevStatus.RecordRange = c.range;
        const GraphDataInfo_t before = DataInfo();
        Panel().StepFocusedValue(qr::MODE_CAPTURE, kRange, c.step);
        EXPECT_EQ(Panel().m_DevStatus.RecordRange, c.expected) << c.range;
        // The axis moves by the change actually made, in dB. That is (0 − (−10)) / 10 = 1.0 for
        // the third case and 0 for the two held at a limit.
        const double moved = (c.expected - c.range) / 10.0;
        EXPECT_DOUBLE_EQ(DataInfo().dYBottom, before.dYBottom + moved) << c.range;
        EXPECT_DOUBLE_EQ(DataInfo().dYTop, before.dYTop + moved) << c.range;
    }
    // Frequency steps below zero count as below the minimum.
    Ctx().FrequencyStepHz = 100'000'000;
    // A 100 MHz step down from 40 MHz would go below zero. The frequency then ends at 34 MHz with
    // bandwidth index 0 and at 42 MHz with index 1.
    for (const auto& [bw, expected] : {std::pair{0U, 34'000'000U}, std::pair{1U, 42'000'000U}}) {
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, bw);
        Panel().m_DevStatus.RecordFreq = 40'000'000;
        Panel().StepFocusedValue(qr::MODE_CAPTURE, kCentre, -1);
        EXPECT_EQ(Panel().m_DevStatus.RecordFreq, expected);
        const GraphDataInfo_t d = DataInfo();
        // The graph's centre, (start + end) / 2 times the x unit, follows the clamped frequency at
        // once.
        EXPECT_DOUBLE_EQ((d.dXStart + d.dXEnd) / 2 * d.dXUnit, expected);
    }
    // Timer 1 carries frequency edits; a step that was clamped still starts it with the normal
    // quiet period.
    EXPECT_EQ(Panel().TimerInterval(1), CDumpSpectrumDialog::kQuietMs);
}

// Run state 2 refuses both the centre and range steps. Back at run state 5, AGC on still refuses
// range steps. Both values stay as SetUp left them, and neither timer 1 nor timer 3 is started.
TEST_F(SpectrumPanelTest, EditsTheStateForbidsAreIgnored) {
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 2);  // recording
    Panel().StepFocusedValue(qr::MODE_CAPTURE, kCentre, 1);
    Panel().StepFocusedValue(qr::MODE_CAPTURE, kRange, 1);
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, 1);
    Panel().StepFocusedValue(qr::MODE_CAPTURE, kRange, 1);
    EXPECT_EQ(Panel().m_DevStatus.RecordFreq, 474'000'000U);
    EXPECT_EQ(Panel().m_DevStatus.RecordRange, -200);
    EXPECT_FALSE(Panel().IsTimerRunning(1));
    EXPECT_FALSE(Panel().IsTimerRunning(3));
}

TEST_F(SpectrumPanelTest, TypedValuesAreConvertedWithoutOverflowThenClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct RangeCase {
        double typed;
        std::int16_t tenths;
    };
    // Typed dB come out as whole dB in tenths: -55.04 gives -550 and -12.3 gives -120. ±1e30 end
    // at the limits 0 and -550, and NaN gives 0.
    for (const RangeCase& c : {RangeCase{0, 0}, RangeCase{-55.04, -550}, RangeCase{-12.3, -120}, RangeCase{1e30, 0},
                               RangeCase{-1e30, -550}, RangeCase{nan, 0}}) {
        // Reset before each case, so the NaN row shows the value is replaced with 0 rather than
        // left at -300.
        Panel().m_DevStatus.RecordRange = -300;
        Panel().SetFocusedValue(kRange, c.typed);
        EXPECT_EQ(Panel().m_DevStatus.RecordRange, c.tenths) << c.typed;
    }
    struct FreqCase {
        double mhz;
        std::uint32_t hz;
    };
    // MHz become Hz: 474.25 gives 474 250 000, and 1e20 stops at 1 000 000 000. With bandwidth
    // index 0, -5 and NaN both give 34 MHz. 100.0000006 MHz is 100 000 000.6 Hz and gives 100 000
    // 001, so it is rounded, not truncated.
    for (const FreqCase& c : {FreqCase{474.25, 474'250'000}, FreqCase{-5, 34'000'000}, FreqCase{1e20, 1'000'000'000},
                              FreqCase{nan, 34'000'000}, FreqCase{100.0000006, 100'000'001}}) {
        Panel().SetFocusedValue(kCentre, c.mhz);
        EXPECT_EQ(Panel().m_DevStatus.RecordFreq, c.hz) << c.mhz;
    }
    // Play gain in tenths, rounded away from zero, within the receiver's limits.
    Ctx().RecordPlayMode = qr::MODE_PLAY;
    // The update context is handed out only as const. The test writes the play gain limits, -100
    // to 300 tenths, straight into it.
    auto& u = *const_cast<qr::QrUpdateCtx_t*>(link->GetQrUCPtr());
    u.PlayGainMin = -100;
    u.PlayGainMax = 300;
    // 1.26 dB is 12.6 tenths and gives 13. -0.04 is -0.4 and gives 0, while -0.06 is -0.6 and
    // gives -1. ±1e12 stop at 300 and -100.
    for (const auto& [typed, tenths] : {std::pair{1.26, 13}, std::pair{-0.04, 0}, std::pair{-0.06, -1},
                                        std::pair{1e12, 300}, std::pair{-1e12, -100}}) {
        Panel().SetFocusedValue(kRange, typed);
        EXPECT_EQ(Panel().m_DevStatus.PlayGain, tenths) << typed;
    }
    // A level limit on the wrong side of the other one is ignored.
    const GraphDataInfo_t before = DataInfo();
    // A bottom placed 5 dB above the current top is refused. A NaN top is refused as well, so both
    // axis ends keep their values.
    Panel().SetFocusedValue(CDumpSpectrumDialog::kTextYMin, before.dYTop + 5);
    Panel().SetFocusedValue(CDumpSpectrumDialog::kTextYMax, nan);
    EXPECT_DOUBLE_EQ(DataInfo().dYBottom, before.dYBottom);
    EXPECT_DOUBLE_EQ(DataInfo().dYTop, before.dYTop);
    // A top 5 dB above the old one is on the right side of the bottom, so it is taken.
    Panel().SetFocusedValue(CDumpSpectrumDialog::kTextYMax, before.dYTop + 5);
    EXPECT_DOUBLE_EQ(DataInfo().dYTop, before.dYTop + 5);
}

// The receiver is catalog 9 in system mode 3 with a 10 MHz rate, and the allowed frequencies run
// from 0 to 48 MHz. A typed centre of 1 MHz asks for a 2.5 MHz rate, and 46 MHz asks for 5 MHz.
TEST_F(SpectrumPanelTest, LfNormalCentreNarrowsTheRateToKeepTheSpanWithinZeroTo48MHz) {
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 9);
    link->SetDevStatusField(&qr::DeviceStatus_t::SystemMode, 3);
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 10'000'000);
    Ctx().FreqMin = 0;
    Ctx().FreqMax = 48'000'000;
    struct Case {
        double mhz;
        std::uint32_t askedRate;
    };
    for (const Case& c : {Case{1, 2'500'000}, Case{46, 5'000'000}}) {
        // Reloaded from the live settings each time, so the second case starts from the 10 MHz
        // rate again, not from the rate the first case narrowed.
        Panel().m_DevStatus = Live();
        Panel().SetFocusedValue2(kCentre, c.mhz);
        // The expected rate is whatever the link's confirmation returns for catalog 9 and the rate
        // asked for.
        EXPECT_EQ(Panel().m_DevStatus.IQRate, link->Qr2IQRateConfirm(9, c.askedRate)) << c.mhz;
        EXPECT_EQ(Panel().m_DevStatus.RecordFreq, static_cast<std::uint32_t>(c.mhz * 1e6));
        // Timer 5 carries the combined edit of centre and rate.
        EXPECT_EQ(Panel().TimerInterval(5), CDumpSpectrumDialog::kQuietMs);
    }
    // The timer sends the frequency, then the rate, and brings the working copy level.
    Ctx().Cmd2Base = 2;
    WaitForTimer(5);
    const auto freq = Received(qr::CMD2_FREQ + 2);
    const auto rate = Received(qr::CMD2_IQ_RATE + 2);
    ASSERT_EQ(freq.size(), 1U);
    ASSERT_EQ(rate.size(), 1U);
    // The second case's edit replaced the first, so only 46 MHz reaches the receiver, once.
    EXPECT_EQ(PayloadU32(freq[0]), 46'000'000U);
    EXPECT_EQ(Live().IQRate, Panel().m_DevStatus.IQRate);
}

// Spectrum mode 4 is 3D: wheel messages on the level text turn the graph, so the range stays at
// -200 and no timer starts.
TEST_F(SpectrumPanelTest, TheWheelIn3DModeTurnsTheGraphAndSetsNothing) {
    FocusText(kRange);
    Ctx().SpectrumMode = 4;
    Panel().OnMouseWheelEdit(0, 120, 10, 10);
    Panel().OnMouseWheelEdit(0, -360, 10, 10);
    EXPECT_EQ(Panel().m_DevStatus.RecordRange, -200);
    EXPECT_FALSE(Panel().IsTimerRunning(3));
}

TEST_F(SpectrumPanelTest, MarkerMenuSetsMarkerModeAndHoldsExceptMinHoldInFullBand) {
    // Marker 3 switches the graph to mode 2 and leaves the link with a marker count of 2. It shows
    // custom texts 11 to 13 and hides text 14.
    Panel().OnMarkerCommand(CDumpSpectrumDialog::ID_MARKER3);
    EXPECT_EQ(Ctx().SpectrumMode, 2);
    EXPECT_EQ(link->GetMarkerCounts(), 2);
    for (int t = 11; t <= 14; ++t) {
        std::int32_t visible = 0;
        app->Graph().GetCustomTextVisible(0, t, &visible);
        EXPECT_EQ(visible, t <= 13 ? dravin::kGraphTrue : dravin::kGraphFalse) << t;
    }
    // Peak search sets the context's flag and leaves the link with a marker count of 0.
    Panel().OnMarkerCommand(CDumpSpectrumDialog::ID_PEAK_SEARCH);
    EXPECT_EQ(Ctx().PeakSearch, 1);
    EXPECT_EQ(link->GetMarkerCounts(), 0);

    // Max hold toggles: the first command turns it on, the second turns it off.
    Panel().OnMarkerCommand(CDumpSpectrumDialog::ID_HOLD_MAX);
    EXPECT_EQ(DataInfo().nMaxHold, dravin::kGraphTrue);
    Panel().OnMarkerCommand(CDumpSpectrumDialog::ID_HOLD_MAX);
    EXPECT_EQ(DataInfo().nMaxHold, dravin::kGraphFalse);
    // In full band, min hold stays off when its command comes.
    Ctx().RecordPlayMode = qr::MODE_FULLBAND;
    Panel().OnMarkerCommand(CDumpSpectrumDialog::ID_HOLD_MIN);
    EXPECT_EQ(DataInfo().nMinHold, dravin::kGraphFalse);
}

TEST_F(SpectrumPanelTest, DoubleClickPostsEnterAndThePreAmpClickReachesTheReceiver) {
    std::vector<std::pair<qrplat::WPARAM, qrplat::LPARAM>> edits;
    // Records each text-edit post, so the test sees exactly what the main frame would receive from
    // the double click.
    frame->MessageTarget()->On(WM_SPECTRUM_TEXT_EDIT, [&](qrplat::WPARAM w, qrplat::LPARAM l) -> qrplat::LRESULT {
        edits.emplace_back(w, l);
        return 0;
    });
    const auto at = FindText(kCentre);
    ASSERT_TRUE(at);
    QTest::mouseDClick(&Panel(), Qt::LeftButton, {}, *at);
    WaitUntil([&] { return !edits.empty(); });
    ASSERT_EQ(edits.size(), 1U);
    EXPECT_EQ(static_cast<int>(edits[0].first), kCentre);
    // The post carries the text index in wparam and 13 in lparam.
    EXPECT_EQ(edits[0].second, 13);

    // The pre-amp text is made visible first, so that FindText can find a place on screen for it.
    app->Graph().SetCustomTextVisible(0, CDumpSpectrumDialog::kTextPreAmp, dravin::kGraphTrue);
    const auto preAmp = FindText(CDumpSpectrumDialog::kTextPreAmp);
    ASSERT_TRUE(preAmp);
    QTest::mouseClick(&Panel(), Qt::LeftButton, {}, *preAmp);
    std::int32_t checked = 0;
    // The checked state is read after the click, and the payload is compared with it. The test
    // therefore holds whichever state the pre-amp started in.
    app->Graph().GetCustomTextChecked(0, CDumpSpectrumDialog::kTextPreAmp, &checked);
    WaitUntil([&] { return frame->MessageTarget() != nullptr && !Received(qr::CMD_RECORD_PREAMP).empty(); });
    const auto all = Received(qr::CMD_RECORD_PREAMP);
    ASSERT_EQ(all.size(), 1U);
    const auto* sent = &all[0];
    EXPECT_EQ(PayloadU32(*sent), checked == dravin::kGraphTrue ? 1U : 0U);
    EXPECT_EQ(Live().RecordPreAmp, PayloadU32(*sent));
}
