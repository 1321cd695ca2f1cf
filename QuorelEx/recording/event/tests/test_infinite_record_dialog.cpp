#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <limits>

#include "CComboListCtrl.h"
#include "CMainFrame.h"
#include "EventDialogSupport.h"
#include "IPrompter.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "ShellIds.h"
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

    ASSERT_TRUE(WaitUntil([&] { return d.Ring().Recorded() >= 4; }, 15000));
    Mark();
    d.OnSendEvent();
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 1);
    const auto events = SinceWith(qr::CMD_BBREC_EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload.size(), qrrec::kBBRecEventRequestSize);
    EXPECT_EQ(PayloadU32(events[0]), 0u);
    const QString saved = QStringLiteral("Saved:bbr_event_0000.bbr");
    ASSERT_TRUE(WaitUntil([&] { return RowsReading(d, saved) == 3; }, 15000));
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
    Live().SystemTrigger = 1;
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

    SetRing(3, 10, 4);
    Deliver(d, qr::WM_BBREC_RING_STATUS);
    EXPECT_EQ(StateOf(d, 2), QStringLiteral("-----"));
    Deliver(d, qrex::WM_RFTRIGGER_POWER_HIT);  // the frame's row 2 is not recording
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);
    SetFrameUnit(3);
    Deliver(d, qrex::WM_RFTRIGGER_MASK_HIT);
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 1);
    EXPECT_EQ(StateOf(d, 3), QStringLiteral("Event"));
    Deliver(d, qrex::WM_RFTRIGGER_POWER_HIT);  // one at a time
    d.OnSendEvent();

    // The same count keeps the marks; the saved report marks the kept units.
    SetRing(4, 10, 5);
    Deliver(d, qr::WM_BBREC_RING_STATUS);
    EXPECT_EQ(StateOf(d, 3), QStringLiteral("Event"));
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
    ASSERT_TRUE(WaitUntil([&] { return link->GetRFTriggerEventProcessing() == 1; }, 2000));
    EXPECT_EQ(StateOf(d, 0), QStringLiteral("Event"));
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
        Live().RecordBW = r.recordBW;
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
    Live().RunState = 5;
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
