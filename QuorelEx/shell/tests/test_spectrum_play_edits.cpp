// The spectrum panel's play-side edits and the second generation's range against a
// receiver stand-in: the command and value that arrive after the quiet period, how
// the frequency axis is re-centred for the play bandwidth, the axis reset posted to
// the main window; and wheel events without a vertical turn, which step nothing.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "LiveSpectrumSupport.h"
#include "ShellIds.h"
#include "panels/CDumpSpectrumDialog.h"
#include "settings/CDialogSettingTab.h"
#include "settings/CDialogSetting_Play.h"
#include "settings/CTabCtrl_Setting.h"
#include "views/CPowerFrame.h"
#include "views/CSpectrumFrame.h"

using namespace qrex;
using namespace qrtest;

namespace {

// Catalog 0 selects the first generation's methods and commands; catalog 9 selects the second
// generation's.
constexpr std::uint32_t kGen1 = 0;
constexpr std::uint32_t kGen2 = 9;
constexpr int kCentre = CDumpSpectrumDialog::kTextCentre;
constexpr int kLevel = CDumpSpectrumDialog::kTextLevel;
constexpr std::uint32_t kStartFreq = 474'000'000;
// Added to the second generation's range command in the expected rows. The play commands are
// expected without it.
constexpr std::int32_t kCmd2Base = 1;
constexpr std::uint32_t kOtherRate = 56'000'000;  // with half of it excluded: a count no row expects
constexpr int kNoStep = 0;                        // the row types a value instead

// One edit and what it must produce. In a row, playBW, playIQRate and simultaneous are loaded into
// the live status before the edit. timer and delayMs name the timer that must be running and its
// interval. cmd and sent give the single command expected once the timer has run, and resetsAxis
// says whether one axis reset is posted.
struct PlayEditCase {
    const char* name;
    std::uint32_t catalog;
    std::int32_t mode;  // RecordPlayMode
    int index;
    int step;      // +1 / -1, or kNoStep for a typed value
    double typed;  // MHz or dB
    std::uint32_t playBW, playIQRate, simultaneous;
    int timer, delayMs;
    std::uint32_t cmd;
    std::int64_t sent;  // the value on the wire (int16 for gains and ranges)
    bool resetsAxis;
    double halfSpanHz;  // 0: the frequency axis stays
    bool excludes;      // the edge bins are counted for 0.4 x the play rate
};

// clang-format off
const PlayEditCase kCases[] = {
    {"gen1 centre up, 8 MHz file",        kGen1, qr::MODE_PLAY, kCentre, +1, 0, 0, 0, 0, 2, 300, qr::CMD_PLAY_FREQ, 475'000'000, true, 4'000'000, false},
    {"gen1 centre down, 24 MHz file",     kGen1, qr::MODE_PLAY, kCentre, -1, 0, 1, 0, 0, 2, 300, qr::CMD_PLAY_FREQ, 473'000'000, true, 12'000'000, false},
    {"gen1 centre typed, other file",     kGen1, qr::MODE_PLAY, kCentre, kNoStep, 5000, 2, 10'000'000, 0, 2, 300, qr::CMD_PLAY_FREQ, 1'000'000'000, true, 4'000'000, true},
    {"gen1 centre typed below minimum",   kGen1, qr::MODE_PLAY, kCentre, kNoStep, 10, 0, 0, 0, 2, 300, qr::CMD_PLAY_FREQ, 50'000'000, true, 4'000'000, false},
    {"gen1 gain up, simultaneous on",     kGen1, qr::MODE_PLAY, kLevel, +1, 0, 0, 0, 1, 4, 300, qr::CMD_PLAY_GAIN, 1, false, 0, false},
    {"gen1 gain typed above maximum",     kGen1, qr::MODE_PLAY, kLevel, kNoStep, 50, 0, 0, 0, 4, 300, qr::CMD_PLAY_GAIN, 100, false, 0, false},
    {"gen2 centre up",                    kGen2, qr::MODE_PLAY, kCentre, +1, 0, 0, 20'000'000, 0, 6, 300, qr::CMD2_PLAY_FREQ, 475'000'000, true, 8'000'000, true},
    {"gen2 centre typed above maximum",   kGen2, qr::MODE_PLAY, kCentre, kNoStep, 9000, 1, 30'000'000, 0, 6, 300, qr::CMD2_PLAY_FREQ, 1'800'000'000, true, 12'000'000, true},
    {"gen2 gain down",                    kGen2, qr::MODE_PLAY, kLevel, -1, 0, 0, 0, 0, 8, 300, qr::CMD2_PLAY_GAIN, -1, false, 0, false},
    {"gen2 gain typed",                   kGen2, qr::MODE_PLAY, kLevel, kNoStep, -2.26, 0, 0, 0, 8, 300, qr::CMD2_PLAY_GAIN, -23, false, 0, false},
    {"gen2 range up",                     kGen2, qr::MODE_CAPTURE, kLevel, +1, 0, 0, 0, 0, 7, 300, qr::CMD2_RANGE + kCmd2Base, -190, false, 0, false},
    {"gen2 range down, simultaneous",     kGen2, qr::MODE_CAPTURE, kLevel, -1, 0, 0, 0, 1, 7, 900, qr::CMD2_RANGE + kCmd2Base, -210, false, 0, false},
    {"gen2 range typed in full band",     kGen2, qr::MODE_FULLBAND, kLevel, kNoStep, -30.04, 0, 0, 0, 7, 300, qr::CMD2_RANGE + kCmd2Base, -300, false, 0, false},
};
// clang-format on

class SpectrumPlayEditsTest : public LiveSpectrumFixture {
protected:
    // Counts every WM_RESET_SPECTRUM_AXIS post to the main window. It then sets the limits all
    // rows assume: frequency 20 MHz to 1.8 GHz, gain and play gain -100 to 100 tenths, and range
    // -500 to 100.
    void Start(std::uint32_t catalog) {
        StartConnected(catalog);
        ASSERT_NE(OpenSpectrum(), nullptr);
        frame->MessageTarget()->On(WM_RESET_SPECTRUM_AXIS, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
            ++resets;
            return 0;
        });
        link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, catalog);
        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, 0);
        Ctx().FrequencyStepHz = 1'000'000;
        Ctx().Cmd2Base = kCmd2Base;
        Ctx().FreqMin = 20'000'000;
        Ctx().FreqMax = 1'800'000'000;
        Ctx().GainMin = -100;
        Ctx().GainMax = 100;
        Ctx().RangeMin = -500;
        Ctx().RangeMax = 100;
        auto& u = *const_cast<qr::QrUpdateCtx_t*>(link->GetQrUCPtr());
        u.PlayGainMin = -100;
        u.PlayGainMax = 100;
    }

    void Run(const PlayEditCase& c) {
        SCOPED_TRACE(c.name);
        Ctx().RecordPlayMode = c.mode;
        link->SetDevStatusField(&qr::DeviceStatus_t::PlayFreq, kStartFreq);
        link->SetDevStatusField(&qr::DeviceStatus_t::PlayGain, 0);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordRange, -200);
        link->SetDevStatusField(&qr::DeviceStatus_t::PlayBW, c.playBW);
        link->SetDevStatusField(&qr::DeviceStatus_t::PlayIQRate, c.playIQRate);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordPlayBack, c.simultaneous);
        // Each row starts its edit from 474 MHz, gain 0 and range -200 in both the live status and
        // the working copy.
        Panel().m_DevStatus = Live();
        // Puts in a 56 MHz count with half of it excluded, which no row expects. A row that
        // recomputes the count then shows as a change.
        link->CalcuExcludeCnt(kOtherRate, kOtherRate / 2);
        const std::int32_t excludeBefore = link->GetExcludeCnt();
        const GraphDataInfo_t before = DataInfo();
        // All rows of one test share one connection and its record of received commands. So each
        // row expects exactly one more command than was there before it.
        const std::size_t sentBefore = Received(c.cmd).size();
        resets = 0;

        // Any catalog other than kGen1 goes through the methods whose names end in 2.
        const bool second = c.catalog != kGen1;
        if (c.step != kNoStep) {
            second ? Panel().StepFocusedValue2(c.mode, c.index, c.step)
                   : Panel().StepFocusedValue(c.mode, c.index, c.step);
        } else {
            second ? Panel().SetFocusedValue2(c.index, c.typed) : Panel().SetFocusedValue(c.index, c.typed);
        }
        // The timer must be running at once with the row's interval. That is 300 ms in every row
        // except the simultaneous second-generation range row, which waits 900 ms.
        ASSERT_TRUE(Panel().IsTimerRunning(c.timer));
        EXPECT_EQ(Panel().TimerInterval(c.timer), c.delayMs);

        // At once: the axis follows the working value; the receiver does not yet.
        const GraphDataInfo_t after = DataInfo();
        if (c.halfSpanHz > 0) {
            // The new centre is at once the one later sent; for example, 474 → 475 MHz. The half
            // span depends on playBW: 4 MHz for index 0 and 12 MHz for index 1. For index 2, and
            // for the second-generation rows, it is 0.4 × the play rate, for example 0.4 × 10 MHz
            // = 4 MHz.
            EXPECT_DOUBLE_EQ((after.dXStart + after.dXEnd) / 2 * after.dXUnit, static_cast<double>(c.sent));
            EXPECT_DOUBLE_EQ((after.dXEnd - after.dXStart) / 2 * after.dXUnit, c.halfSpanHz);
        } else {
            EXPECT_DOUBLE_EQ(after.dXStart, before.dXStart);
            EXPECT_DOUBLE_EQ(after.dXEnd, before.dXEnd);
        }
        const std::int32_t excludeNow = link->GetExcludeCnt();
        if (c.excludes) {
            // Rows with an exclusion expect the count for the play rate with a fifth of it
            // excluded: 2 MHz out of 10 MHz in the third row.
            EXPECT_EQ(excludeNow, link->CalcuExcludeCnt(c.playIQRate, c.playIQRate / 5));
            EXPECT_NE(excludeNow, excludeBefore);
        } else {
            EXPECT_EQ(excludeNow, excludeBefore);
        }
        // Nothing has been sent yet, so the live play frequency is still the starting 474 MHz.
        EXPECT_EQ(Live().PlayFreq, kStartFreq);

        ASSERT_TRUE(WaitUntil([&] { return !Panel().IsTimerRunning(c.timer); }));
        const auto sent = Received(c.cmd);
        ASSERT_EQ(sent.size(), sentBefore + 1);
        const bool frequency = c.index == kCentre;
        // Frequencies are expected as four-byte values and clamped per generation. In the first
        // generation, 5000 MHz gives 1 GHz and 10 MHz gives 50 MHz. In the second, 9000 MHz gives
        // the 1.8 GHz maximum.
        if (frequency) {
            EXPECT_EQ(sent.back().payload.size(), 4U);
            EXPECT_EQ(PayloadU32(sent.back()), static_cast<std::uint32_t>(c.sent));
            EXPECT_EQ(Live().PlayFreq, static_cast<std::uint32_t>(c.sent));
            EXPECT_EQ(PlayPage().FrequencyEdit()->text(), QString::number(c.sent)) << "the Play page reloads";
        } else {
            // Gains and ranges are expected as two-byte int16 tenths. For example, -2.26 dB gives
            // -23, and 50 dB stops at the gain maximum of 100.
            EXPECT_EQ(sent.back().payload.size(), 2U);
            EXPECT_EQ(PayloadI16(sent.back()), c.sent);
            EXPECT_EQ(c.mode == qr::MODE_PLAY ? Live().PlayGain : Live().RecordRange, c.sent);
        }
        // Only centre rows post the axis reset, and each posts it once.
        EXPECT_EQ(resets, c.resetsAxis ? 1 : 0);
    }

    CDialogSetting_Play& PlayPage() { return *frame->m_pDlgSetting->Tab()->m_pPagePlay; }

    int resets = 0;
};

// One Start serves every first-generation row, so the rows run one after another on one
// connection.
TEST_F(SpectrumPlayEditsTest, FirstGenerationPlayEditsReachTheReceiverOnce) {
    Start(kGen1);
    for (const PlayEditCase& c : kCases) {
        if (c.catalog == kGen1) Run(c);
    }
}

TEST_F(SpectrumPlayEditsTest, SecondGenerationPlayEditsAndRangeReachTheReceiverOnce) {
    Start(kGen2);
    for (const PlayEditCase& c : kCases) {
        if (c.catalog == kGen2) Run(c);
    }
}

// A wheel event as a touchpad's sideways swipe or the end of a kinetic scroll sends it.
void SendWheel(QWidget* target, QPoint at, QPoint angle) {
    // The wheel event has no pixel delta and carries only the given angle delta, with no scroll
    // phase and no inversion. sendEvent delivers it at once, so the checks that follow see its
    // effect.
    QWheelEvent e(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

TEST_F(SpectrumPlayEditsTest, AWheelWithoutAVerticalTurnStepsNothing) {
    Start(kGen1);
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordRange, -200);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordPlayBack, 0);
    Panel().m_DevStatus = Live();
    const auto at = FindText(kLevel);
    ASSERT_TRUE(at);
    // An input update at the text's point gives that text the focus, which is checked next.
    app->Graph().InputUpdate(0, at->x(), at->y(), 0, 0, 0, 1);
    ASSERT_EQ(app->Graph().GetFocusedTextIndex(0), kLevel);

    // A purely horizontal angle of 120 neither steps the range nor starts timer 3. Even after the
    // quiet period and 100 ms more, nothing has been sent.
    SendWheel(&Panel(), *at, QPoint(120, 0));
    EXPECT_EQ(Panel().m_DevStatus.RecordRange, -200);
    EXPECT_FALSE(Panel().IsTimerRunning(3));
    Wait(CDumpSpectrumDialog::kQuietMs + 100);
    EXPECT_TRUE(Received(qr::CMD_RECORD_RANGE).empty());
    // The same place with a vertical turn does step: the focus was right.
    SendWheel(&Panel(), *at, QPoint(0, 120));
    // A vertical 120 at the same point is one step: -200 becomes -190.
    EXPECT_EQ(Panel().m_DevStatus.RecordRange, -190);

    // The power view's level axis texts likewise.
    app->OnViewPower();
    ProcessEvents();
    auto* power = static_cast<CPowerFrame*>(app->m_pPowerFrame.data());
    ASSERT_NE(power, nullptr);
    power->resize(700, 400);
    CPowerView& view = *power->PowerView();
    // Graph 1 is the power graph; it is set up by hand if showing the view did not create it.
    if (app->m_bGraphCreated[1] != 1) view.SetUpGraph();
    ASSERT_EQ(app->m_bGraphCreated[1], 1);
    ProcessEvents();
    std::optional<QPoint> axis;
    // Scans the panel every 3 px across and 2 px down until the power graph reports its level axis
    // top text as focused.
    for (int y = 0; y < view.Panel().height() && !axis; y += 2) {
        for (int x = 0; x < view.Panel().width() && !axis; x += 3) {
            app->Graph().InputUpdate(1, x, y, 0, 0, 0, 1);
            if (app->Graph().GetFocusedTextIndex(1) == CPowerView::kTextYMax) axis = QPoint(x, y);
        }
    }
    ASSERT_TRUE(axis) << "no level axis top text on the power graph";
    const double top = DataInfo(1).dYTop;
    // A horizontal turn leaves the top where it was, and a vertical turn raises it.
    SendWheel(&view, *axis, QPoint(-120, 0));
    EXPECT_DOUBLE_EQ(DataInfo(1).dYTop, top);
    SendWheel(&view, *axis, QPoint(0, 120));
    EXPECT_GT(DataInfo(1).dYTop, top);
}

}  // namespace
