#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <limits>

#include "CComboListCtrl.h"
#include "CMainFrame.h"
#include "EventDialogSupport.h"
#include "IPrompter.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "ShellIds.h"
#include "settings/CSpinButtons.h"
#include "event/CDialogInfiniteRecord.h"
#include "event/CRecordingDialogs.h"

namespace qrtest {
namespace {

using qrrec::CDialogInfiniteRecord;

QString StateOf(CDialogInfiniteRecord& d, int row) {
    const QTableWidgetItem* item = d.RingList()->item(row, 2);
    return item != nullptr ? item->text() : QString();
}

int RowsReading(CDialogInfiniteRecord& d, const QString& text) {
    int n = 0;
    for (int r = 0; r < d.RingList()->rowCount(); ++r) n += StateOf(d, r) == text ? 1 : 0;
    return n;
}

// Bins from the first to the last finite point of the link's mask: the DVB-T 8 MHz mask
// spans its two outer shoulder edges, 8.4 MHz, in bins of the count it was built for.
std::int32_t MaskSpanBins(const qr::CQuorelMFC& link) {
    std::int32_t first = -1, last = -1;
    for (std::int32_t i = 0; i < qr::kQrMaxPoints; ++i) {
        if (!std::isfinite(link.GetRFTriggerMaskData(i))) continue;
        if (first < 0) first = i;
        last = i;
    }
    return first < 0 ? 0 : last - first;
}

bool MaskFitsPointCount(const qr::CQuorelMFC& link, std::int32_t points, std::uint32_t spanHz) {
    constexpr double kOuterEdgesHz = 2 * 4'200'000.0;
    const double expected = kOuterEdgesHz * points / spanHz;
    return std::abs(MaskSpanBins(link) - expected) <= 2.0;
}

// The band-power area, counted in displayed bins, as wide as the band-power width and
// centred on the displayed bins, with `points` bins over `spanHz` of which `excluded`
// are not displayed.
::testing::AssertionResult AreaFitsPointCount(std::int32_t first, std::int32_t last, std::int32_t widthHz,
                                              std::int32_t points, std::int32_t excluded, std::uint32_t spanHz) {
    const double expectedBins = static_cast<double>(widthHz) * points / spanHz;
    const double centre = (points - excluded) / 2.0;
    if (std::abs(last - first + 1 - expectedBins) <= 2.0 && std::abs((first + last) / 2.0 - centre) <= 2.0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "bins " << first << ".." << last << " for " << points << " points ("
                                         << excluded << " not shown): " << expectedBins << " wide around "
                                         << centre << " expected";
}

class InfiniteRecordDialogTest : public EventDialogFixture {
protected:
    void Deliver(CDialogInfiniteRecord& d, qrplat::UINT msg, qrplat::WPARAM w = 0) {
        qrplat::SendMessage(d.Handle(), msg, w, 0);
        ProcessEvents();
    }
    void SetRing(std::uint32_t current, std::uint32_t count, std::uint32_t recorded) {
        qr::PutLE32(link->m_QrUC.BBRecRing.Time.data(), current);
        qr::PutLE32(link->m_QrUC.BBRecRing.Time.data() + 4, count);
        link->m_QrUC.BBRecRing.Value = recorded;
    }
    void SetFrameUnit(std::uint32_t unit) { qr::PutLE32(link->m_QrUC.FrameTime.data(), unit); }
};

// Start after two Yes, the ring rows, an event once enough units exist, the saved event
// on the stand-in's drive and in the rows, a malformed ring report, then closing.
TEST_F(InfiniteRecordDialogTest, EndToEndWithTheStandIn) {
    StartWithDialogs(kSecondGeneration, 10);
    CDialogInfiniteRecord d(*app, frame);
    d.InitTriggerDialog();
    d.show();
    prompter.answers = {qrex::IPrompter::IDYES, qrex::IPrompter::IDYES};
    Mark();
    const qsizetype boxes = prompter.texts.size();
    d.OnRecord();
    ASSERT_EQ(prompter.texts.size(), boxes + 2) << prompter.texts.join(QStringLiteral("|")).toStdString();
    const QString first = QStringLiteral("\nCaution!!\n\nD:\\QuorelData\\Record\\bbr_record_*.*\n\n"
                                         "D:\\QuorelData\\Record\\bbr_event_*.*\n\nRemoved.\n\nOk?\n");
    EXPECT_EQ(prompter.texts[boxes], first);
    EXPECT_EQ(prompter.texts[boxes + 1], first + QStringLiteral("\nAgain Ok?\n"));
    ASSERT_TRUE(WaitUntil([&] { return d.State() == qrrec::BBREC_RECORDING; }));
    const auto param = SinceWith(qr::CMD_BBREC_PARAM);
    ASSERT_EQ(param.size(), 1u);
    EXPECT_EQ(param[0].payload, (std::vector<std::uint8_t>{60, 0, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(SinceWith(qr::CMD2_BBREC_START).size(), 1u);
    EXPECT_EQ(static_cast<QPushButton*>(d.Control(CDialogInfiniteRecord::IDC_RECORD))->text(), QStringLiteral("Record Stop"));
    EXPECT_FALSE(d.Control(CDialogInfiniteRecord::IDC_UNIT_TIME)->isEnabled());

    ASSERT_TRUE(WaitUntil([&] { return d.RingList()->rowCount() == 10; }));
    EXPECT_EQ(d.RingList()->item(3, 1)->text(), QStringLiteral("bbr_record_0003.qpj"));
    EXPECT_EQ(d.RingList()->item(3, 0)->text(), QStringLiteral("4"));
    // Too few units for the three kept after an event: refused.
    Mark();
    d.OnSendEvent();
    EXPECT_TRUE(SinceWith(qr::CMD_BBREC_EVENT).empty());

    ASSERT_TRUE(WaitUntil([&] { return d.Ring().Recorded() >= 4; }));
    Mark();
    d.OnSendEvent();
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 1);
    const auto events = SinceWith(qr::CMD_BBREC_EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload.size(), qrrec::kBBRecEventRequestSize);
    EXPECT_EQ(PayloadU32(events[0]), 0u);
    const QString saved = QStringLiteral("Saved:bbr_event_0000.bbr");
    ASSERT_TRUE(WaitUntil([&] { return RowsReading(d, saved) == 3; }));
    EXPECT_TRUE(std::filesystem::exists(RecordFolder() / "bbr_event_0000.bbr"));
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);

    // A ring report with a count no ring has is ignored: the rows stay.
    sim->SetMalformed(true);
    const std::uint32_t recorded = d.Ring().Recorded();
    Wait(1500);
    sim->SetMalformed(false);
    EXPECT_EQ(d.RingList()->rowCount(), 10);
    EXPECT_EQ(d.Ring().Recorded(), recorded);

    Mark();
    d.close();
    const auto cmds = CommandsSince();
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), qr::CMD2_BBREC_STOP), cmds.end());
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), qr::CMD2_RECORD_END), cmds.end());
    EXPECT_EQ(d.RingList()->rowCount(), 0);
    EXPECT_EQ(link->GetRFTriggerWindowHandle(), qrplat::kNullWnd);
}

TEST_F(InfiniteRecordDialogTest, ClosingWhileIdleSendsNothing) {
    StartWithDialogs(kSecondGeneration, 10);
    link->SetDevStatusField(&qr::DeviceStatus_t::SystemTrigger, 1);
    link->SetRFTriggerMaskEnb(1);
    Mark();
    CDialogInfiniteRecord d(*app, frame);
    d.InitTriggerDialog();
    EXPECT_EQ(d.m_Saved.trigger, 1);
    EXPECT_EQ(link->GetRFTriggerMaskEnb(), 0);
    EXPECT_EQ(SinceWith(qr::CMD2_SYSTEM_TRIGGER).size(), 1u);
    EXPECT_EQ(SinceWith(qr::CMD_RES_BW).size(), 1u);
    Mark();
    d.close();
    EXPECT_TRUE(CommandsSince().empty());
    EXPECT_EQ(link->GetRFTriggerMaskEnb(), 1);  // back as it was
}

TEST_F(InfiniteRecordDialogTest, EventsNeedRecordingEnoughUnitsAndTheFramesRow) {
    StartOffline();
    CDialogInfiniteRecord d(*app, frame);
    d.InitTriggerDialog();
    d.show();
    Deliver(d, qr::WM_RECORD_STATE, 1);
    ASSERT_EQ(d.State(), qrrec::BBREC_RECORDING);
    link->SetRFTriggerModulatorMaskType(qr::MASK_TYPE_DVBT);

    SetRing(2, 10, 3);
    Deliver(d, qr::WM_BBREC_RING_STATUS);
    ASSERT_EQ(d.RingList()->rowCount(), 10);
    EXPECT_EQ(StateOf(d, 2), QStringLiteral("Recording"));
    SetFrameUnit(2);
    Deliver(d, qrex::WM_RFTRIGGER_MASK_HIT);  // 3 recorded, 3 kept: refused
    EXPECT_EQ(static_cast<QLabel*>(d.Control(CDialogInfiniteRecord::IDC_MASK_TRIGGERED))->text(), QStringLiteral("Triggered"));
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);
    // Send Event is refused by the same rule, and says why.
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(CDialogInfiniteRecord::IDC_SEND_EVENT)), Qt::LeftButton);
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);
    EXPECT_EQ(RowsReading(d, QStringLiteral("Event")), 0);
    EXPECT_EQ(d.EventStatus()->text(), QStringLiteral("Event not sent: 3 of 4 units recorded."));
    EXPECT_TRUE(d.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rf_trigger_refused.png"))));

    SetRing(3, 10, 4);
    Deliver(d, qr::WM_BBREC_RING_STATUS);
    EXPECT_EQ(StateOf(d, 2), QStringLiteral("-----"));
    Deliver(d, qrex::WM_RFTRIGGER_POWER_HIT);  // the frame's row 2 is not recording
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);
    SetFrameUnit(3);
    Deliver(d, qrex::WM_RFTRIGGER_MASK_HIT);
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 1);
    EXPECT_EQ(StateOf(d, 3), QStringLiteral("Event"));

    // The same count keeps the marks and moves "Recording" on.
    SetRing(4, 10, 5);
    Deliver(d, qr::WM_BBREC_RING_STATUS);
    EXPECT_EQ(StateOf(d, 3), QStringLiteral("Event"));
    EXPECT_EQ(StateOf(d, 4), QStringLiteral("Recording"));
    // One event at a time: while it is processed, a hit on the recording row and Send
    // Event are dropped, though everything else would let them through.
    SetFrameUnit(4);
    Deliver(d, qrex::WM_RFTRIGGER_POWER_HIT);
    EXPECT_EQ(static_cast<QLabel*>(d.Control(CDialogInfiniteRecord::IDC_POWER_TRIGGERED))->text(), QStringLiteral("Triggered"));
    EXPECT_EQ(StateOf(d, 4), QStringLiteral("Recording"));
    QTest::mouseClick(static_cast<QPushButton*>(d.Control(CDialogInfiniteRecord::IDC_SEND_EVENT)), Qt::LeftButton);
    EXPECT_EQ(StateOf(d, 4), QStringLiteral("Recording"));
    EXPECT_EQ(RowsReading(d, QStringLiteral("Event")), 1);
    EXPECT_EQ(d.EventStatus()->text(), QStringLiteral("Event not sent: the last event is still being saved."));

    // The saved report marks the kept units.
    const std::uint32_t words[4] = {7, 9, 1, 2};  // index 7, nine units claimed, units 1 and 2...
    for (int i = 0; i < 4; ++i) qr::PutLE32(link->m_QrUC.BBRecEvent.Time.data() + 4 * i, words[i]);
    qr::PutLE32(link->m_QrUC.BBRecEvent.Extra.data(), 3);
    qr::PutLE32(link->m_QrUC.BBRecEvent.Extra.data() + 4, 4000);  // ...3, and one outside the list
    link->m_QrUC.BBRecEvent.Value = 0;
    Deliver(d, qr::WM_BBREC_EVENT_SAVED);
    EXPECT_EQ(RowsReading(d, QStringLiteral("Saved:bbr_event_0007.bbr")), 4);  // units 0..3
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);

    // A new count rebuilds the list and loses the marks.
    SetRing(0, 12, 6);
    Deliver(d, qr::WM_BBREC_RING_STATUS);
    EXPECT_EQ(d.RingList()->rowCount(), 12);
    EXPECT_EQ(RowsReading(d, QStringLiteral("Saved:bbr_event_0007.bbr")), 0);
    // The receiver's own event while the frame's row is not recording waits, then goes.
    SetFrameUnit(5);
    Deliver(d, qr::WM_BBREC_EVENT_END);
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);
    SetFrameUnit(0);
    ASSERT_TRUE(WaitUntil([&] { return link->GetRFTriggerEventProcessing() == 1; }));
    EXPECT_EQ(StateOf(d, 0), QStringLiteral("Event"));
    d.close();
}

// Record Stop marks the recording row and sends the stop; the receiver's stop report
// ends the recording and gives the settings back.
TEST_F(InfiniteRecordDialogTest, RecordStopThenTheStopReportEndsTheRecording) {
    StartWithDialogs(kSecondGeneration, 10);
    CDialogInfiniteRecord d(*app, frame);
    d.InitTriggerDialog();
    d.show();
    auto* record = static_cast<QPushButton*>(d.Control(CDialogInfiniteRecord::IDC_RECORD));
    prompter.answers = {qrex::IPrompter::IDYES, qrex::IPrompter::IDYES};
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return d.State() == qrrec::BBREC_RECORDING; }));
    ASSERT_TRUE(WaitUntil([&] { return RowsReading(d, QStringLiteral("Recording")) == 1; }));

    Mark();
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(d.State(), qrrec::BBREC_STOP_SENT);
    EXPECT_EQ(RowsReading(d, QStringLiteral("Recording Stop")), 1);
    EXPECT_EQ(RowsReading(d, QStringLiteral("Recording")), 0);
    EXPECT_TRUE(d.RingList()->selectedItems().isEmpty());
    EXPECT_EQ(record->text(), QStringLiteral("Record Stop"));
    ASSERT_TRUE(WaitUntil([&] { return d.State() == qrrec::BBREC_IDLE; }));
    const auto ids = CommandsSince();
    const auto stop = std::find(ids.begin(), ids.end(), qr::CMD2_BBREC_STOP);
    ASSERT_NE(stop, ids.end());
    EXPECT_NE(std::find(stop, ids.end(), qr::CMD2_RECORD_END), ids.end());
    EXPECT_EQ(record->text(), QStringLiteral("Record Start"));
    EXPECT_FALSE(d.Control(CDialogInfiniteRecord::IDC_SEND_EVENT)->isEnabled());
    EXPECT_FALSE(d.Control(CDialogInfiniteRecord::IDC_STANDARD)->isEnabled());
    for (const int id : {CDialogInfiniteRecord::IDC_UNIT_TIME, CDialogInfiniteRecord::IDC_KEEP_UNITS, CDialogInfiniteRecord::IDC_MASK,
                         CDialogInfiniteRecord::IDC_MASK_BW, CDialogInfiniteRecord::IDC_MASK_SHIFT, CDialogInfiniteRecord::IDC_BW_POWER,
                         CDialogInfiniteRecord::IDC_BW_WIDTH, CDialogInfiniteRecord::IDC_BW_MAX, CDialogInfiniteRecord::IDC_BW_MIN}) {
        EXPECT_TRUE(d.Control(id)->isEnabled()) << id;
    }
    // Stopped: closing sends nothing more.
    Mark();
    d.close();
    EXPECT_TRUE(CommandsSince().empty());
}

// Opening turns both triggers off; timer 3 gives them back with their check boxes; the
// check boxes, the limit edits and the up-down pair then set the link.
TEST_F(InfiniteRecordDialogTest, MaskAndBandPowerSetUp) {
    StartOffline();
    link->SetRFTriggerMaskEnb(1);
    link->SetRFTriggerBWPowerEnb(1);
    link->SetRFTriggerBandPowerBW(30'000'000);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 0);
    CDialogInfiniteRecord d(*app, frame);
    d.InitTriggerDialog();
    d.show();
    auto* mask = static_cast<QCheckBox*>(d.Control(CDialogInfiniteRecord::IDC_MASK));
    auto* power = static_cast<QCheckBox*>(d.Control(CDialogInfiniteRecord::IDC_BW_POWER));
    auto* width = static_cast<QLineEdit*>(d.Control(CDialogInfiniteRecord::IDC_BW_WIDTH));
    auto* maxEdit = static_cast<QLineEdit*>(d.Control(CDialogInfiniteRecord::IDC_BW_MAX));
    auto* minEdit = static_cast<QLineEdit*>(d.Control(CDialogInfiniteRecord::IDC_BW_MIN));
    QWidget* maskBW = d.Control(CDialogInfiniteRecord::IDC_MASK_BW);
    QWidget* shift = d.Control(CDialogInfiniteRecord::IDC_MASK_SHIFT);
    EXPECT_EQ(link->GetRFTriggerMaskEnb(), 0);
    EXPECT_EQ(link->GetRFTriggerBWPowerEnb(), 0);
    EXPECT_FALSE(mask->isChecked());
    EXPECT_FALSE(maskBW->isEnabled());
    EXPECT_FALSE(width->isEnabled());
    EXPECT_EQ(width->text(), QStringLiteral("30.0"));

    ASSERT_TRUE(WaitUntil([&] { return mask->isChecked(); }));
    EXPECT_TRUE(power->isChecked());
    EXPECT_EQ(link->GetRFTriggerMaskEnb(), 1);
    EXPECT_EQ(link->GetRFTriggerBWPowerEnb(), 1);
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);
    EXPECT_TRUE(maskBW->isEnabled());
    EXPECT_TRUE(shift->isEnabled());
    for (QLineEdit* e : {width, maxEdit, minEdit}) EXPECT_TRUE(e->isEnabled());
    EXPECT_EQ(width->text(), QStringLiteral("8.0"));  // capped for a narrow recording
    EXPECT_EQ(link->GetRFTriggerBandPowerBW(), 8'000'000);

    struct Click {
        QCheckBox* box;
        bool on;
    };
    for (const Click& c : {Click{mask, false}, Click{mask, true}, Click{power, false}, Click{power, true}}) {
        SCOPED_TRACE(::testing::Message() << (c.box == mask ? "mask " : "power ") << c.on);
        QTest::mouseClick(c.box, Qt::LeftButton, {}, QPoint(8, c.box->height() / 2));
        EXPECT_EQ(c.box->isChecked(), c.on);
        if (c.box == mask) {
            EXPECT_EQ(link->GetRFTriggerMaskEnb(), c.on ? 1 : 0);
            EXPECT_EQ(maskBW->isEnabled(), c.on);
            EXPECT_EQ(shift->isEnabled(), c.on);
        } else {
            EXPECT_EQ(link->GetRFTriggerBWPowerEnb(), c.on ? 1 : 0);
            for (QLineEdit* e : {width, maxEdit, minEdit}) EXPECT_EQ(e->isEnabled(), c.on);
        }
    }

    // The limits go to the link when their timers fire, 300 ms after Enter, rounded in the edit.
    struct Limit {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
        double value;
    };
    for (const Limit& l : {Limit{maxEdit, "-12", "-12.0", -12.0}, Limit{minEdit, "-80.46", "-80.5", -80.46}}) {
        SCOPED_TRACE(l.typed);
        l.edit->setFocus();
        l.edit->clear();
        QTest::keyClicks(l.edit, QString::fromLatin1(l.typed));
        QTest::keyClick(l.edit, Qt::Key_Return);
        const double before = l.edit == maxEdit ? link->GetRFTriggerBWPowerMax() : link->GetRFTriggerBWPowerMin();
        EXPECT_NE(before, l.value);
        ASSERT_TRUE(WaitUntil([&] { return l.edit->text() == QString::fromLatin1(l.shown); }));
        EXPECT_DOUBLE_EQ(l.edit == maxEdit ? link->GetRFTriggerBWPowerMax() : link->GetRFTriggerBWPowerMin(), l.value);
    }

    // The up arrow raises every finite mask point by 1 dB, the down arrow lowers it.
    auto* arrows = static_cast<qrex::CSpinButtons*>(shift);
    link->SetRFTriggerMaskData(5, -40);
    QTest::mouseClick(arrows->UpButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(link->GetRFTriggerMaskData(5), -39);
    QTest::mouseClick(arrows->DownButton(), Qt::LeftButton);
    QTest::mouseClick(arrows->DownButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(link->GetRFTriggerMaskData(5), -41);
    EXPECT_GE(arrows->width(), 14);
    EXPECT_GE(arrows->height(), 20);
    const QString shot = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rf_trigger_dialog.png"));
    EXPECT_TRUE(d.grab().save(shot));
    d.close();
}

// The mask is given back by timer 3 while no frame has come since the dialog asked for
// the trigger's 4 kHz plan; when frames flow again the plan changes the point count and
// the mask is built again for the count the spectra now have.
TEST_F(InfiniteRecordDialogTest, MaskFollowsAReplanThatComesAfterIt) {
    StartWithDialogs(kSecondGeneration, 10);
    link->SetRFTriggerModulatorMaskType(qr::MASK_TYPE_DVBT);
    link->SetRFTriggerModulatorMaskBWType(qr::MASK_BW_8MHZ);
    link->SetRFTriggerMaskEnb(1);
    CDialogInfiniteRecord d(*app, frame);
    d.InitTriggerDialog();
    d.show();
    auto* mask = static_cast<QCheckBox*>(d.Control(CDialogInfiniteRecord::IDC_MASK));
    ASSERT_TRUE(WaitUntil([&] { return mask->isChecked(); }));
    const std::uint32_t span = Live().IQRate;
    const std::int32_t before = Ctx().Fft.PointCnt.load();
    const std::int32_t planned = qr::CFft::FourKHzPointCount(span);
    ASSERT_NE(before, planned);
    ASSERT_TRUE(MaskFitsPointCount(*link, before, span)) << MaskSpanBins(*link);

    sim->SetStreaming(true);
    ASSERT_TRUE(WaitUntil([&] { return Ctx().Fft.PointCnt.load() == planned; }));
    EXPECT_TRUE(WaitUntil([&] { return MaskFitsPointCount(*link, planned, span); }))
        << MaskSpanBins(*link) << " bins for " << planned << " points";
    EXPECT_EQ(link->GetRFTriggerMaskEnb(), 1);
    d.close();
}

// The band-power area is given back by timer 3 while the plan before the trigger's
// holds; once frames flow and the 4 kHz plan comes, other bins are left out at each
// edge, and the area the link holds and the graph measures over is worked out again.
TEST_F(InfiniteRecordDialogTest, BandPowerAreaFollowsAReplanThatComesAfterIt) {
    StartWithDialogs(kSecondGeneration, 10);
    link->SetRFTriggerBWPowerEnb(1);
    link->SetRFTriggerBandPowerBW(4'000'000);
    CDialogInfiniteRecord d(*app, frame);
    d.InitTriggerDialog();
    d.show();
    auto* power = static_cast<QCheckBox*>(d.Control(CDialogInfiniteRecord::IDC_BW_POWER));
    ASSERT_TRUE(WaitUntil([&] { return power->isChecked(); }));
    ASSERT_EQ(app->m_bGraphCreated[0], 1);
    const std::uint32_t span = Live().IQRate;
    const std::int32_t width = link->GetRFTriggerBandPowerBW();
    const std::int32_t planned = qr::CFft::FourKHzPointCount(span);
    ASSERT_NE(Ctx().Fft.PointCnt.load(), planned);
    ASSERT_NE(link->GetRFTriggerMaskPointCount(), planned);

    sim->SetStreaming(true);
    ASSERT_TRUE(WaitUntil([&] { return Ctx().Fft.PointCnt.load() == planned; }));
    // The dialog has taken the new plan once its mask is built for the new count; the
    // displayed bins then leave out as many as the new count's bin width makes.
    ASSERT_TRUE(WaitUntil([&] { return link->GetRFTriggerMaskPointCount() == planned; }));
    // The area the link holds, and the one the graph measures the band power over.
    std::int32_t first = 0, last = 0, shownFirst = -1, shownLast = -1;
    link->GetRFTriggerBandPowerPosition(first, last);
    app->Graph().GetBandPowerArea(0, &shownFirst, &shownLast);
    EXPECT_TRUE(AreaFitsPointCount(first, last, width, planned, link->GetExcludeCnt(), span));
    EXPECT_EQ(shownFirst, first);
    EXPECT_EQ(shownLast, last);
    EXPECT_EQ(link->GetRFTriggerBWPowerEnb(), 1);
    d.close();
}

TEST_F(InfiniteRecordDialogTest, WidthClampsAndMaskSteps) {
    StartOffline();
    CDialogInfiniteRecord d(*app, frame);
    d.InitTriggerDialog();
    auto* width = static_cast<QLineEdit*>(d.Control(CDialogInfiniteRecord::IDC_BW_WIDTH));
    struct Row {
        const char* typed;
        std::uint32_t recordBW;
        const char* shown;
        std::int32_t hz;
    } rows[] = {
        {"0.5", 0, "1.0", 1'000'000},
        {"30", 0, "8.0", 8'000'000},
        {"30", 1, "24.0", 24'000'000},
        {"5.25", 0, "5.2", 5'250'000},
    };
    for (const Row& r : rows) {
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, r.recordBW);
        width->setText(QString::fromLatin1(r.typed));
        d.ApplyBandPowerBW();
        EXPECT_EQ(width->text(), QString::fromLatin1(r.shown)) << r.typed;
        EXPECT_EQ(link->GetRFTriggerBandPowerBW(), r.hz) << r.typed;
    }

    const double inf = std::numeric_limits<double>::infinity();
    link->SetRFTriggerMaskData(0, inf);
    link->SetRFTriggerMaskData(1, -50);
    for (int i = 0; i < 3; ++i) d.ShiftMask(-1);
    d.ShiftMask(1);
    EXPECT_EQ(link->GetRFTriggerMaskData(0), inf);
    EXPECT_DOUBLE_EQ(link->GetRFTriggerMaskData(1), -48);
    d.close();
}

TEST_F(InfiniteRecordDialogTest, MenuCommandRunsItAndRestores) {
    StartWithDialogs(kSecondGeneration, 10);
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
    Ctx().AvrType = 0;
    Ctx().AvrCnt = 4;
    bool shown = false;
    QTimer::singleShot(100, [&] {
        qrrec::CDialogInfiniteRecord* dialog = dynamic_cast<qrrec::CRecordingDialogs*>(frame->m_pRecordingDialogs)->TriggerDialog();
        shown = dialog != nullptr && dialog->isVisible();
        EXPECT_EQ(Ctx().AvrType.load(), 1);
        EXPECT_EQ(Ctx().AvrCnt.load(), 10);
        if (dialog != nullptr) dialog->close();
    });
    frame->OnCommand(qrex::ID_RF_TRIGGER_RECORDING);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Ctx().AvrType.load(), 0);
    EXPECT_EQ(Ctx().AvrCnt.load(), 4);
}

}  // namespace
}  // namespace qrtest
