// The Capture page against a receiver stand-in: clamps, the bandwidth rules of both
// generations, what is sent in which order, and what is never sent.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <map>
#include <string>

#include "CMySliderCtrl.h"
#include "CQrStatusBar.h"
#include "CQtMessageTarget.h"
#include "SettingsTestSupport.h"
#include "ShellIds.h"
#include "settings/CSpinButtons.h"

using namespace qrex;
using namespace qrtest;
using namespace std::chrono_literals;
using Rec = CDialogSetting_Record;

namespace {

// Every test starts from this status unless it changes a field. The reload test shows how the page
// reads these values: 100 MHz appears as "100000000", range -300 as "-30.0", AGC speed 200 as
// slider position 20 and "200ms", and stop time 60 as "00:01:00". On the second generation, the 30
// MHz IQ rate appears as the 24 MHz entry.
qr::DeviceStatus_t BaseStatus() {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RecordFreq = 100'000'000;
    s.RecordRange = -300;
    s.RecordBW = 0;
    s.RecordPreAmp = 1;
    s.RecordAGCSpeed = 200;
    s.RecordStopTime = 60;
    s.IQRate = 30'000'000;
    return s;
}

class CapturePageTest : public SettingsFixture {
protected:
    // The status is taken by value and passed to StartConnected by address. Reopen then loads the
    // page from it, so each test sees the values it seeded.
    void Start(std::uint32_t catalog, qr::DeviceStatus_t s = BaseStatus()) {
        StartConnected(catalog, &s);
        Reopen();
    }
    // The Record command: every page reloads from the receiver settings.
    void Reopen() {
        // The Record command must be handled; processing events afterwards lets the page's queued
        // reload finish before the test reads any widget.
        ASSERT_TRUE(frame->OnCommand(ID_SETTING_RECORD));
        ProcessEvents();
    }
    // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction.
    // Emitting it by hand makes the page take the choice as if the user had picked it.
    void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    void ApplyAndSettle() {
        dialog->OnApply();
        SettleSends();
    }
    // -12345 is returned only for a key that was never written, so a missing key cannot pass for a
    // stored value.
    int StoredInt(const char* name) {
        return app->Profile().GetProfileInt(app->ReceiverSection(), QString::fromLatin1(name), -12345);
    }
};

// Each case sets the bandwidth, types a text and presses Return. With bandwidth 1 the lower bound
// is 42 MHz; with 0 it is 34 MHz. The upper bound is 1 GHz. Text that is negative or not a number
// takes the lower bound. An overflowing number takes the upper bound. Surrounding space, a plus
// sign and a trailing "Hz" still read as the number.
TEST_F(CapturePageTest, FirstGenerationFrequencyEntriesAreClamped) {
    const struct {
        std::uint32_t bandwidth;
        const char* typed;
        const char* shown;
    } cases[] = {
        {1, "20000000", "42000000"},  {0, "20000000", "34000000"},   {0, "-5", "34000000"},
        {0, "abc", "34000000"},       {0, "2000000000", "1000000000"}, {0, "99999999999999999999", "1000000000"},
        {0, " +50000000Hz", "50000000"},
    };
    Start(kFirstGeneration);
    for (const auto& c : cases) {
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, c.bandwidth);
        capture->FrequencyEdit()->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(capture->FrequencyEdit(), Qt::Key_Return);
        EXPECT_EQ(capture->FrequencyEdit()->text(), QString::fromLatin1(c.shown)) << c.typed;
        // Return armed the frequency timer. Killing it here means no send from the loop reaches
        // the journal checked after the Apply below.
        capture->KillTimer(Rec::kTimerFrequency);
    }
    // 42 MHz with 24 MHz: sent once, and not again when it already is the frequency.
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 1);
    // With bandwidth 1, 20 MHz is raised to 42 MHz before it is sent, stored and compared.
    capture->FrequencyEdit()->setText("20000000");
    ApplyAndSettle();
    ASSERT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD_RECORD_FREQ});
    EXPECT_EQ(PayloadU32(Sent()[0]), 42'000'000u);
    EXPECT_EQ(StoredInt("QrRecordFreq"), 42'000'000);
    // From here Sent() lists only later commands. The same text again clamps to 42 MHz, which is
    // already the frequency, so nothing goes out.
    MarkJournal();
    capture->FrequencyEdit()->setText("20000000");
    ApplyAndSettle();
    EXPECT_TRUE(Sent().empty());
}

// 40 MHz is below the 42 MHz floor of the 24 MHz bandwidth. Choosing that bandwidth must therefore
// send the bandwidth first and the raised frequency after it.
TEST_F(CapturePageTest, FirstGeneration24MHzRaisesALowFrequencyAfterTheBandwidth) {
    qr::DeviceStatus_t s = BaseStatus();
    s.RecordFreq = 40'000'000;
    Start(kFirstGeneration, s);
    // The main window is told to reset the spectrum axis once the frequency moved.
    CQtMessageTarget mainWindow;
    int axisResets = 0;
    mainWindow.On(WM_RESET_SPECTRUM_AXIS, [&](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        ++axisResets;
        return 0;
    });
    // The link posts the axis reset to whatever handle it holds; pointing it at this target lets
    // the test count the resets.
    link->SetMainWndHandle(mainWindow.Handle());
    Choose(capture->BandwidthList(), Rec::kBw24MHz);
    EXPECT_EQ(capture->BandwidthEdit()->text(), "24");
    ApplyAndSettle();
    ProcessEvents();
    EXPECT_EQ(axisResets, 1);
    // The link is pointed back at the frame before mainWindow goes out of scope at the end of the
    // test.
    link->SetMainWndHandle(frame->Handle());
    const auto sent = Sent();
    ASSERT_EQ(SentIds(), (std::vector<std::uint32_t>{qr::CMD_RECORD_BW, qr::CMD_RECORD_FREQ}));
    EXPECT_EQ(PayloadU32(sent[0]), 1u);
    EXPECT_EQ(PayloadU32(sent[1]), 42'000'000u);
    EXPECT_EQ(capture->FrequencyEdit()->text(), "42000000");
    EXPECT_EQ(Status().RecordBW, 1u);
    EXPECT_EQ(StoredInt("QrRecordBW"), 1);
}

// Each wide entry falls back to 8 MHz in the list, in the pending value and in the disabled text.
// The fallback matches what the receiver already has, so the Apply after the loop sends nothing.
TEST_F(CapturePageTest, FirstGenerationRefusesTheWideBandwidths) {
    Start(kFirstGeneration);
    for (int index : {Rec::kBw48MHz, Rec::kBw56MHz, Rec::kBwUserInput}) {
        Choose(capture->BandwidthList(), index);
        EXPECT_EQ(capture->BandwidthList()->currentIndex(), Rec::kBw8MHz) << index;
        EXPECT_EQ(capture->BandwidthPair().pending, Rec::kBw8MHz);
        EXPECT_EQ(capture->BandwidthEdit()->text(), "8");
        EXPECT_FALSE(capture->BandwidthEdit()->isEnabled());
    }
    ApplyAndSettle();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CapturePageTest, SecondGenerationUserInputSendsTheRateAndRewritesTheText) {
    Start(kSecondGeneration);
    // 30 MHz rate × 0.8 gives the 24 MHz entry.
    EXPECT_EQ(capture->BandwidthList()->currentIndex(), Rec::kBw24MHz);  // 30 MHz rate
    EXPECT_EQ(capture->BandwidthEdit()->text(), "24.000000");
    Choose(capture->BandwidthList(), Rec::kBwUserInput);
    EXPECT_TRUE(capture->BandwidthEdit()->isEnabled());
    // The rate is the typed bandwidth divided by 0.8: 16 / 0.8 = 20 MHz. The next lines check that
    // confirming 20 MHz leaves it unchanged before comparing it with the payload.
    capture->BandwidthEdit()->setText("16");
    ApplyAndSettle();
    const std::uint32_t expected = link->Qr2IQRateConfirm(kSecondGeneration, 20'000'000);
    ASSERT_EQ(expected, 20'000'000u);
    ASSERT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD2_IQ_RATE});
    EXPECT_EQ(PayloadU32(Sent()[0]), 20'000'000u);
    EXPECT_EQ(capture->BandwidthEdit()->text(), "16.000000");
    EXPECT_EQ(Status().IQRate, 20'000'000u);
    EXPECT_EQ(StoredInt("Qr2IQRateHFHP"), 20'000'000);
    // The same text again is no change; a new text is.
    MarkJournal();
    // The text is still "16.000000", which reads back as the applied rate, so Apply finds no
    // change.
    ApplyAndSettle();
    EXPECT_TRUE(Sent().empty());
    // Return sends without an Apply: 8.5 / 0.8 = 10.625 MHz, and the text is rewritten with six
    // decimals.
    capture->BandwidthEdit()->setText("8.5");
    QTest::keyClick(capture->BandwidthEdit(), Qt::Key_Return);
    SettleSends();
    ASSERT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD2_IQ_RATE});
    EXPECT_EQ(PayloadU32(Sent()[0]), 10'625'000u);
    EXPECT_EQ(capture->BandwidthEdit()->text(), "8.500000");
}

TEST_F(CapturePageTest, SecondGenerationOddBandwidthTextsAskForTheSmallestOrLargestRate) {
    Start(kSecondGeneration);
    Choose(capture->BandwidthList(), Rec::kBwUserInput);
    // Confirming 0 and UINT32_MAX gives the bounds the page is expected to fall back to: a
    // negative or NaN text asks for the smallest rate, and an overflowing one for the largest.
    const std::uint32_t smallest = link->Qr2IQRateConfirm(kSecondGeneration, 0);
    const std::uint32_t largest = link->Qr2IQRateConfirm(kSecondGeneration, UINT32_MAX);
    const std::pair<const char*, std::uint32_t> cases[] = {{"-16", smallest}, {"nan", smallest}, {"1e300", largest}};
    for (const auto& [text, rate] : cases) {
        capture->BandwidthEdit()->setText(QString::fromLatin1(text));
        QTest::keyClick(capture->BandwidthEdit(), Qt::Key_Return);
        SettleSends();
        const auto sent = Sent();
        // A case may send more than once, so only the last payload is checked. MarkJournal then
        // keeps each case's sends apart from the next.
        ASSERT_FALSE(sent.empty()) << text;
        EXPECT_EQ(PayloadU32(sent.back()), rate) << text;
        MarkJournal();
    }
}

// The 60 MHz rate shows as the 48 MHz entry (60 × 0.8). After the mode switch and reload, a 10 MHz
// frequency sends the LF command ids, and the rate is narrowed to whatever the link confirms for
// 25 MHz.
TEST_F(CapturePageTest, LfNormalNarrowsTheRateAroundALowFrequency) {
    qr::DeviceStatus_t s = BaseStatus();
    s.IQRate = 60'000'000;
    s.RecordFreq = 20'000'000;
    Start(kSecondGeneration, s);
    SetSystemMode(qr::QR2_MODE_LF_NORMAL);
    Reopen();
    EXPECT_EQ(capture->BandwidthList()->currentIndex(), Rec::kBw48MHz);
    capture->FrequencyEdit()->setText("10000000");
    ApplyAndSettle();
    const auto sent = Sent();
    ASSERT_EQ(SentIds(), (std::vector<std::uint32_t>{qr::CMD2_FREQ + 2, qr::CMD2_IQ_RATE + 2}));
    EXPECT_EQ(PayloadU32(sent[0]), 10'000'000u);
    const std::uint32_t narrowed = link->Qr2IQRateConfirm(kSecondGeneration, 25'000'000);
    EXPECT_EQ(PayloadU32(sent[1]), narrowed);
    EXPECT_LE(narrowed, 25'000'000u);
    EXPECT_EQ(Status().IQRate, narrowed);
    EXPECT_EQ(StoredInt("Qr2FREQLF"), 10'000'000);
    // The narrowed rate updates the applied bandwidth index as well, so a later Apply does not
    // send the old choice back.
    EXPECT_EQ(capture->BandwidthPair().applied, capture->BandwidthList()->currentIndex());
}

// -25.5 is sent as -255 tenths in a two-byte signed payload, stored the same way and shown again
// with one decimal after a reload.
TEST_F(CapturePageTest, RangeIsKeptInTenthsAndShownWithOneDecimal) {
    Start(kFirstGeneration);
    capture->RangeEdit()->setText("-25.5");
    ApplyAndSettle();
    ASSERT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD_RECORD_RANGE});
    EXPECT_EQ(PayloadI16(Sent()[0]), -255);
    EXPECT_EQ(Sent()[0].payload.size(), 2u);
    EXPECT_EQ(Status().RecordRange, -255);
    EXPECT_EQ(StoredInt("QrRecordRange"), -255);
    Reopen();
    EXPECT_EQ(capture->RangeEdit()->text(), "-25.5");
    // The reloaded text matches the applied range, so Apply sends nothing.
    MarkJournal();
    ApplyAndSettle();
    EXPECT_TRUE(Sent().empty());
    // Clamps: first generation -55.0..0.0; odd numbers read as 0.
    const std::pair<const char*, const char*> cases[] = {
        {"-80", "-55.0"}, {"12", "0.0"}, {"nan", "0.0"}, {"1e300", "0.0"}, {"-25,5", "-25.0"}, {"-0.05", "0.0"}};
    // A comma ends the number, so "-25,5" reads as -25. Anything above 0, NaN, or an overflow
    // becomes 0.0, and -0.05 shows as "0.0", not "-0.0".
    for (const auto& [typed, shown] : cases) {
        capture->RangeEdit()->setText(QString::fromLatin1(typed));
        QTest::keyClick(capture->RangeEdit(), Qt::Key_Return);
        EXPECT_EQ(capture->RangeEdit()->text(), QString::fromLatin1(shown)) << typed;
    }
}

TEST_F(CapturePageTest, TextTypedAfterTheEntryIsClampedAgainWhenSent) {
    Start(kFirstGeneration);
    capture->FrequencyEdit()->setText("200000000");
    capture->RangeEdit()->setText("-10");
    // Apply arms the timers with valid values. The texts typed after it are clamped again when the
    // timers fire: 99999999999 becomes 1 GHz and 4000 becomes 0, with frequency still sent before
    // range.
    dialog->OnApply();
    // Typed while the timers run: out of range for both.
    capture->FrequencyEdit()->setText("99999999999");
    capture->RangeEdit()->setText("4000");
    SettleSends();
    const auto sent = Sent();
    ASSERT_EQ(SentIds(), (std::vector<std::uint32_t>{qr::CMD_RECORD_FREQ, qr::CMD_RECORD_RANGE}));
    EXPECT_EQ(PayloadU32(sent[0]), 1'000'000'000u);
    EXPECT_EQ(PayloadI16(sent[1]), 0);
}

// A stop time of 0 shows as 00:00:01 and the applied index is 1; since nothing is sent, the page
// treats it as one second without telling the receiver.
TEST_F(CapturePageTest, StopTimeZeroShowsOneSecondAndIsNotSent) {
    qr::DeviceStatus_t s = BaseStatus();
    s.RecordStopTime = 0;
    Start(kFirstGeneration, s);
    EXPECT_EQ(capture->StopTimeList()->currentText(), "00:00:01");
    // List index i stands for i + 1 seconds: index 86399 is 24:00:00, and index 3660 below is 3661
    // s = 01:01:01.
    EXPECT_EQ(capture->StopTimeList()->count(), 86'400);
    EXPECT_EQ(capture->StopTimeList()->itemText(86'399), "24:00:00");
    EXPECT_EQ(capture->StopTimePair().applied, 1);
    ApplyAndSettle();
    EXPECT_TRUE(Sent().empty());
    // "Auto" with 01:01:01: both go, stop type first.
    Choose(capture->StopTypeList(), Rec::kStopAuto);
    EXPECT_TRUE(capture->StopTimeList()->isEnabled());
    Choose(capture->StopTimeList(), 3660);
    ApplyAndSettle();
    const auto sent = Sent();
    ASSERT_EQ(SentIds(), (std::vector<std::uint32_t>{qr::CMD_RECORD_STOP_TYPE, qr::CMD_RECORD_STOP_TIME}));
    EXPECT_EQ(PayloadU32(sent[0]), 1u);
    EXPECT_EQ(PayloadU32(sent[1]), 3661u);
    EXPECT_EQ(StoredInt("QrRecordStopType"), 1);
    EXPECT_EQ(StoredInt("QrRecordStopTime"), 3661);
}

TEST_F(CapturePageTest, NothingOfFrequencyRangeOrBandwidthIsSentWhileRecording) {
    Start(kFirstGeneration);
    capture->FrequencyEdit()->setText("300000000");
    capture->RangeEdit()->setText("-12.5");
    Choose(capture->BandwidthList(), Rec::kBw24MHz);
    // With RunState 2 the page holds back frequency, range and bandwidth but keeps the typed
    // texts. With 5, the next Apply sends each of them once.
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 2);
    ApplyAndSettle();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(capture->FrequencyEdit()->text(), "300000000");
    EXPECT_EQ(capture->RangeEdit()->text(), "-12.5");
    // After the recording the next Apply sends them.
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
    ApplyAndSettle();
    EXPECT_EQ(CountSent(qr::CMD_RECORD_FREQ), 1);
    EXPECT_EQ(CountSent(qr::CMD_RECORD_RANGE), 1);
}

// Each case starts with AGC the opposite way, so the choice is a change. Switching on sends the
// AGC speed last (200 from BaseStatus); switching off sends the range last (-300). Only the first
// generation also sends the preamp.
TEST_F(CapturePageTest, AgcCommandOrdersOfBothGenerations) {
    struct Case {
        std::uint32_t catalog;
        int value;
        std::vector<std::uint32_t> ids;
    };
    const Case cases[] = {
        {kFirstGeneration, 1, {qr::CMD_RECORD_AGC, qr::CMD_RECORD_PREAMP, qr::CMD_RECORD_AGC_SPEED}},
        {kFirstGeneration, 0, {qr::CMD_RECORD_AGC, qr::CMD_RECORD_RANGE}},
        {kSecondGeneration, 1, {qr::CMD2_RECORD_AGC, qr::CMD2_RECORD_AGC_SPEED}},
        {kSecondGeneration, 0, {qr::CMD2_RECORD_AGC, qr::CMD2_RANGE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "catalog " << c.catalog << " AGC " << c.value);
        qr::DeviceStatus_t s = BaseStatus();
        s.RecordAGCEnb = c.value == 1 ? 0 : 1;
        Start(c.catalog, s);
        Choose(capture->AgcList(), c.value);
        ApplyAndSettle();
        EXPECT_EQ(SentIds(), c.ids);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), c.ids.size());
        EXPECT_EQ(PayloadU32(sent[0]), static_cast<std::uint32_t>(c.value));
        if (c.value == 1) {
            EXPECT_EQ(PayloadU32(sent.back()), 200u);  // the AGC speed
        } else {
            EXPECT_EQ(PayloadI16(sent.back()), -300);  // the range
        }
        EXPECT_EQ(Status().RecordAGCEnb, static_cast<std::uint32_t>(c.value));
        EXPECT_EQ(StoredInt(c.catalog == kFirstGeneration ? "QrRecordAGCEnb" : "Qr2RecordAGC"), c.value);
        EXPECT_EQ(frame->StatusBar()->PaneText(4), c.value == 1 ? "AGC On" : "AGC Off");
        EXPECT_EQ(capture->AgcPair().applied, c.value);
        StopApp();
        sim.reset();
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    }
}

TEST_F(CapturePageTest, PlaybackAndAgcSpeedGoByGeneration) {
    for (std::uint32_t catalog : {kFirstGeneration, kSecondGeneration}) {
        SCOPED_TRACE(catalog);
        Start(catalog);
        Choose(capture->PlaybackList(), 1);
        // The slider position is a tenth of the speed: 55 gives "550ms" and a 550 payload.
        // Playback is sent before the speed in both generations, each under its own command ids
        // and keys.
        capture->AgcSpeedSlider()->SetPos(55);
        emit capture->AgcSpeedSlider()->sliderReleased();
        EXPECT_EQ(capture->AgcSpeedLabel()->text(), "550ms");
        ApplyAndSettle();
        const bool second = catalog == kSecondGeneration;
        ASSERT_EQ(SentIds(), (std::vector<std::uint32_t>{second ? qr::CMD2_RECORD_PLAYBACK : qr::CMD_RECORD_PLAYBACK,
                                                         second ? qr::CMD2_RECORD_AGC_SPEED : qr::CMD_RECORD_AGC_SPEED}));
        EXPECT_EQ(PayloadU32(Sent()[1]), 550u);
        EXPECT_EQ(StoredInt(second ? "Qr2RecordPlayback" : "QrRecordPlayBack"), 1);
        EXPECT_EQ(StoredInt(second ? "Qr2RecordAGCSpeed" : "QrRecordAGCSpeed"), 550);
        StopApp();
        sim.reset();
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    }
}

TEST_F(CapturePageTest, AClickInTheSliderTrackSendsTheSpeedThePageShows) {
    Start(kSecondGeneration);
    CMySliderCtrl* slider = capture->AgcSpeedSlider();
    ASSERT_TRUE(slider->isVisible());
    ASSERT_EQ(slider->value(), 20);
    // In the groove beside the handle, toward the far end: a page step, with no
    // handle released.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(groove.right() - 2, groove.center().y()));
    const int position = slider->value();
    ASSERT_GT(position, 20);
    // The click alone must update the label and the pending speed; Apply then sends position × 10.
    EXPECT_EQ(capture->AgcSpeedLabel()->text(), QString::number(position * 10) + "ms");
    EXPECT_EQ(capture->AgcSpeedPair().pending, position * 10);
    ApplyAndSettle();
    ASSERT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD2_RECORD_AGC_SPEED});
    EXPECT_EQ(PayloadU32(Sent()[0]), static_cast<std::uint32_t>(position * 10));
    EXPECT_EQ(Status().RecordAGCSpeed, static_cast<std::uint32_t>(position * 10));
    // A reload sets the position from the settings: no choice, nothing pending.
    Reopen();
    EXPECT_FALSE(capture->AgcSpeedPair().Changed());
}

TEST_F(CapturePageTest, ReloadShowsTheSettingsAndTheSliderLabel) {
    Start(kFirstGeneration);
    EXPECT_EQ(capture->FrequencyEdit()->text(), "100000000");
    EXPECT_EQ(capture->RangeEdit()->text(), "-30.0");
    EXPECT_EQ(capture->AgcSpeedSlider()->value(), 20);
    EXPECT_EQ(capture->AgcSpeedLabel()->text(), "200ms");
    EXPECT_EQ(capture->StopTimeList()->currentText(), "00:01:00");
    // First-generation bandwidth list: five entries, the last being "User Input".
    EXPECT_EQ(capture->BandwidthList()->count(), 5);
    EXPECT_EQ(capture->BandwidthList()->itemText(4), "User Input");
    EXPECT_EQ(frame->StatusBar()->PaneText(4), "AGC Off");
}

TEST_F(CapturePageTest, SpinsAndWheelStepTheTextButArmNothing) {
    Start(kFirstGeneration);
    // The frequency spin steps 1 MHz: 100 MHz goes up to 101 MHz, and 34.5 MHz goes down to 34
    // MHz, held at the 34 MHz floor of bandwidth 0.
    capture->FrequencySpin()->UpButton()->click();
    EXPECT_EQ(capture->FrequencyEdit()->text(), "101000000");
    capture->FrequencyEdit()->setText("34500000");
    capture->FrequencySpin()->DownButton()->click();
    EXPECT_EQ(capture->FrequencyEdit()->text(), "34000000");
    // The range spin steps 1 dB: -30.0 goes up to -29.0, and -0.5 goes up to 0.0, held at the 0.0
    // ceiling.
    capture->RangeSpin()->UpButton()->click();
    EXPECT_EQ(capture->RangeEdit()->text(), "-29.0");
    capture->RangeEdit()->setText("-0.5");
    capture->RangeSpin()->UpButton()->click();
    EXPECT_EQ(capture->RangeEdit()->text(), "0.0");

    // The wheel steps the range only while the edit has focus, which needs an active window.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    capture->RangeEdit()->setFocus();
    ASSERT_TRUE(capture->RangeEdit()->hasFocus());
    // One wheel event at local (5,5) with a vertical angle delta, sent synchronously to the
    // target. -120 is one notch down: 0.0 becomes -1.0.
    const auto wheel = [](QWidget* target, int delta) {
        QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    wheel(capture->RangeEdit(), -120);
    EXPECT_EQ(capture->RangeEdit()->text(), "-1.0");
    // Over an unfocused list the wheel changes nothing.
    const int before = capture->AgcList()->currentIndex();
    wheel(capture->AgcList(), -120);
    EXPECT_EQ(capture->AgcList()->currentIndex(), before);
    EXPECT_EQ(capture->AgcPair().pending, before);
    // Neither the spins nor the wheel may arm a send timer; only entries and Apply do.
    EXPECT_FALSE(capture->AnyTimerArmed());
}

TEST_F(CapturePageTest, QuickReloadTouchesFrequencyRangeAndBandwidthOnly) {
    Start(kSecondGeneration);
    Choose(capture->PlaybackList(), 1);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 88'000'000);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordRange, -125);
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 25'000'000);
    // Only frequency, range and bandwidth reload. A 25 MHz rate gives 20 MHz, which is not a list
    // entry, so User Input is selected with "20.000000". The pending playback choice survives.
    capture->ReloadFrequencyRangeBandwidth();
    EXPECT_EQ(capture->FrequencyEdit()->text(), "88000000");
    EXPECT_EQ(capture->RangeEdit()->text(), "-12.5");
    EXPECT_EQ(capture->BandwidthList()->currentIndex(), Rec::kBwUserInput);
    EXPECT_EQ(capture->BandwidthPair().applied, Rec::kBwUserInput);
    EXPECT_EQ(capture->BandwidthEdit()->text(), "20.000000");
    EXPECT_EQ(capture->PlaybackPair().pending, 1);
    EXPECT_EQ(capture->PlaybackList()->currentIndex(), 1);
    // LF AM: neither the list nor the MHz text can be changed.
    link->SetDevStatusField(&qr::DeviceStatus_t::SystemMode, qr::QR2_MODE_LF_AM);
    capture->ReloadFrequencyRangeBandwidth();
    EXPECT_FALSE(capture->BandwidthList()->isEnabled());
    EXPECT_FALSE(capture->BandwidthEdit()->isEnabled());
}

TEST_F(CapturePageTest, ToolbarHelpersKeepThePairsInStep) {
    Start(kFirstGeneration);
    // The helper sets pending, applied and the list index together, so Apply sees no playback
    // change.
    capture->SetPlaybackPair(1);
    EXPECT_EQ(capture->PlaybackPair().pending, 1);
    EXPECT_EQ(capture->PlaybackPair().applied, 1);
    EXPECT_EQ(capture->PlaybackList()->currentIndex(), 1);
    // ApplyAgc sends at once, in the same order as an AGC Apply, and marks the value applied, so
    // the Apply below sends nothing.
    capture->ApplyAgc(1);
    SettleSends();
    EXPECT_EQ(SentIds(), (std::vector<std::uint32_t>{qr::CMD_RECORD_AGC, qr::CMD_RECORD_PREAMP,
                                                     qr::CMD_RECORD_AGC_SPEED}));
    EXPECT_EQ(capture->AgcPair().applied, 1);
    // Apply has nothing left to send.
    MarkJournal();
    ApplyAndSettle();
    EXPECT_TRUE(Sent().empty());
}

}  // namespace

namespace {

// What the page asks of the spectrum graph, over stand-ins of the graph calls.
std::map<int, std::string> g_texts;
// Filled by the stubs below: g_texts keeps the last text per id for graph 0 only, and g_graphCalls
// logs the visibility and input calls in order as strings.
std::vector<std::string> g_graphCalls;

int32_t FakeText(int32_t g, int32_t id, const char* text) {
    if (g == 0) g_texts[id] = text;
    return -1;
}
int32_t FakeVisible(int32_t g, int32_t id, int32_t flag) {
    g_graphCalls.push_back("Visible " + std::to_string(g) + " " + std::to_string(id) + " " + std::to_string(flag));
    return -1;
}
int32_t FakeChecked(int32_t, int32_t, int32_t) { return -1; }
int32_t FakeInput(int32_t g, int32_t x, int32_t y, int32_t w, int32_t d, int32_t l, int32_t m) {
    g_graphCalls.push_back("Input " + std::to_string(g) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                           std::to_string(w) + " " + std::to_string(d) + " " + std::to_string(l) + " " +
                           std::to_string(m));
    return -1;
}

class CaptureGraphTextTest : public CapturePageTest {
protected:
    // This runs after Start, since it needs the app's graph binding. It clears the records, swaps
    // in the stubs and marks graph 0 as created, so the page's graph calls reach the stubs.
    void FakeSpectrumGraph() {
        g_texts.clear();
        g_graphCalls.clear();
        CDravinGraphBinding& b = app->Graph();
        b.m_pfnDravinGraph_SetCustomText = &FakeText;
        b.m_pfnDravinGraph_SetCustomTextVisible = &FakeVisible;
        b.m_pfnDravinGraph_SetCustomTextChecked = &FakeChecked;
        b.m_pfnDravinGraph_InputUpdate = &FakeInput;
        app->m_bGraphCreated[0] = 1;
    }
    void TearDown() override {
        // No view holds this graph; nothing may free it.
        if (app) app->m_bGraphCreated[0] = 0;
        CapturePageTest::TearDown();
    }
};

TEST_F(CaptureGraphTextTest, RangeAndAgcWriteTheLevelText) {
    Start(kFirstGeneration);
    FakeSpectrumGraph();
    capture->RangeEdit()->setText("-25.5");
    ApplyAndSettle();
    // The range text shows whole dBm: -25.5 is written as -25. Turning AGC on replaces the same
    // text id 9.
    EXPECT_EQ(g_texts[9], "Range:-25 dBm");
    Choose(capture->AgcList(), 1);
    ApplyAndSettle();
    EXPECT_EQ(g_texts[9], "AGC Processing");
}

TEST_F(CaptureGraphTextTest, SecondGenerationAgcHidesThePreAmplifierText) {
    Start(kSecondGeneration);
    FakeSpectrumGraph();
    Choose(capture->AgcList(), 1);
    ApplyAndSettle();
    EXPECT_EQ(g_texts[9], "AGC Processing");
    // Turning AGC on in the second generation must produce exactly these two graph calls, in this
    // order: text 10 hidden on graph 0, then one input update.
    EXPECT_EQ(g_graphCalls, (std::vector<std::string>{"Visible 0 10 0", "Input 0 1 1 0 1 1 0"}));
}

}  // namespace
