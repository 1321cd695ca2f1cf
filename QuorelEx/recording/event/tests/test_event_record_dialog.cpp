/*
 * Drives CDialogEventRecord the way a user and other programs would: buttons, messages sent to its
 * window, UDP datagrams on loopback and the simulated receiver's reports. The tests check the
 * states it passes through (idle, ready, start sent, recording), the commands it sends to the
 * receiver, and the lines in its log list and log file. They also check how its event server
 * binds, refuses ports and restarts. Sent commands are checked through SinceWith and CommandsSince
 * after a Mark placed right before the action.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "CDumpRecordBar.h"
#include "CMainFrame.h"
#include "EventDialogSupport.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "ShellIds.h"
#include "event/CDialogEventRecord.h"
#include "event/CRecordingDialogs.h"
#include "event/EventRecMessages.h"

namespace qrtest {
namespace {

using qrrec::CDialogEventRecord;

// The first port of the allowed range 50400 to 50500, and the port the server binds here when no
// other was chosen.
constexpr std::uint16_t kPort = 50400;

// Counts lines that contain the text rather than equal it, so a time prefix does not matter.
int CountLines(const QListWidget* list, const QString& part) {
    int n = 0;
    for (int i = 0; i < list->count(); ++i) n += list->item(i)->text().contains(part) ? 1 : 0;
    return n;
}

class EventRecordDialogTest : public EventDialogFixture {
protected:
    void SetUp() override {
        EventDialogFixture::SetUp();
        // The default log folder goes under a data folder of the test's own.
        ::setenv("XDG_DATA_HOME", (drives.path() + QStringLiteral("/xdg")).toUtf8().constData(), 1);
    }
    // Sends a message to the dialog and lets what it posted run.
    void Deliver(CDialogEventRecord& d, qrplat::UINT msg, qrplat::WPARAM w = 0) {
        qrplat::SendMessage(d.Handle(), msg, w, 0);
        ProcessEvents();
    }
    // Counts commands of this kind sent since the last Mark.
    std::uint32_t Count(std::uint32_t cmd) { return static_cast<std::uint32_t>(SinceWith(cmd).size()); }
};

// Ready, Start, an event from a loopback program, the receiver's reports in the list
// and the log file, then Stop.
TEST_F(EventRecordDialogTest, EndToEndWithTheStandIn) {
    StartWithDialogs(kSecondGeneration, 20);
    CDialogEventRecord& d = EventDialog();
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 1000);  // small events: the stand-in's drive has room
    d.InitControls();
    d.show();
    ASSERT_TRUE(WaitUntil([&] { return d.IsUdpBound(); }));
    EXPECT_EQ(d.LogList()->item(0)->text(), QStringLiteral("Disk(D:\\)"));
    const QString logPath = drives.path() + QStringLiteral("/event.log");
    Ctx().EvtLogPath = logPath.toStdString();

    static_cast<QPushButton*>(d.Control(CDialogEventRecord::IDC_READY))->click();
    ASSERT_TRUE(WaitUntil([&] { return d.State() == qrrec::EVTREC_READY; }));
    // 60 × 1000 × 4 × 3 = 720,000 bytes, from the IQRate set above and the default time and file
    // selections.
    EXPECT_EQ(d.RequiredBytes(), 60u * 1000u * 4u * 3u);
    EXPECT_EQ(CountLines(d.LogList(), QStringLiteral("Ready Ok")), 1);

    // Mark comes before Record, so the later event count sees only this recording's commands.
    Mark();
    static_cast<QPushButton*>(d.Control(CDialogEventRecord::IDC_RECORD))->click();
    ASSERT_TRUE(WaitUntil([&] { return d.State() == qrrec::EVTREC_RECORDING; }));
    EXPECT_EQ(static_cast<QPushButton*>(d.Control(CDialogEventRecord::IDC_RECORD))->text(), QStringLiteral("Record Stop"));
    EXPECT_TRUE(d.Control(CDialogEventRecord::IDC_SEND_EVENT)->isEnabled());
    // The record bar's name field is locked while recording.
    EXPECT_TRUE(RecordBar().NameEdit()->isReadOnly());

    UdpClient client(kPort);
    // Waits until the receiver reports an event file, so get_eventfile answers ok rather than
    // fail(invalid file).
    ASSERT_TRUE(WaitUntil([&] { return !link->CopyEvtText(0).empty(); }));
    client.Send("get_eventfile");
    EXPECT_EQ(client.Receive(), "ok(" + link->CopyEvtText(0) + ")");
    client.Send("set_eventfile my,event");
    // The comma is blanked in both the reply and the stored file name.
    EXPECT_EQ(client.Receive(), "ok(my event)");
    EXPECT_EQ(Ctx().EvtFileName, "my event");
    // One event at a time: a second one while the first is written is refused.
    client.Send("set_eventfile other");
    EXPECT_EQ(client.Receive(), "fail(event overlap)");

    ASSERT_TRUE(WaitUntil([&] { return CountLines(d.LogList(), QStringLiteral("writing:evt_event_0000.qev")) == 1; }));
    const auto events = SinceWith(qr::CMD_EVTREC_EVENT);
    // Only the first set_eventfile reached the receiver; the refused one sent nothing.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(PayloadText(events[0]), QStringLiteral("my event"));
    const QString qev = ReadUtf16File(RecordFolder() / "evt_event_0000.qev");
    EXPECT_TRUE(qev.contains(QStringLiteral("REASON,my event"))) << qev.toStdString();

    // Send Event twice quickly: the second press waits for the first to be written.
    ASSERT_TRUE(WaitUntil([&] { return link->GetRFTriggerEventProcessing() == 0; }));
    Mark();
    // No events run between the two calls, so the second finds the first event in progress and
    // sends nothing.
    d.OnSendEvent();
    d.OnSendEvent();
    EXPECT_EQ(Count(qr::CMD_EVTREC_EVENT), 1u);

    // Stop comes only after the event is written, so no event is pending when recording ends.
    ASSERT_TRUE(WaitUntil([&] { return link->GetRFTriggerEventProcessing() == 0; }));
    static_cast<QPushButton*>(d.Control(CDialogEventRecord::IDC_RECORD))->click();
    ASSERT_TRUE(WaitUntil([&] { return d.State() == qrrec::EVTREC_IDLE; }));
    EXPECT_FALSE(RecordBar().NameEdit()->isReadOnly());

    const QString log = ReadUtf16File(logPath.toStdString());
    // The log starts with the disk-status block, whose leading "\r\n" line is written as
    // "\r\n\r\n".
    EXPECT_TRUE(log.startsWith(QStringLiteral("\r\n\r\nTotal:"))) << log.toStdString();
    // This is the last status line, then the block's closing blank line, then the first timed
    // line.
    EXPECT_TRUE(log.contains(QStringLiteral("FrecordEvent qev:0 Files\r\n\r\n\r\n[")));
    EXPECT_TRUE(log.contains(QStringLiteral("]Start\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("]my event\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("]writing:evt_event_0000.qev\r\n")));
    // event_is_user:button is the reason that Send Event raises.
    EXPECT_TRUE(log.contains(QStringLiteral("]event_is_user:button\r\n")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("]Stop\r\n")));
    d.close();
    // Closing the dialog stops the event server.
    EXPECT_FALSE(d.IsUdpRunning());
}

TEST_F(EventRecordDialogTest, ClosingWhileRecordingStopsAndEnds) {
    StartWithDialogs(kSecondGeneration, 20);
    CDialogEventRecord& d = EventDialog();
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 1000);
    // The trigger input is on before the dialog opens.
    link->SetDevStatusField(&qr::DeviceStatus_t::SystemTrigger, 1);
    Mark();
    d.InitControls();
    d.show();
    // The trigger input goes off while the dialog is open.
    EXPECT_EQ(d.m_nSavedTrigger, 1);
    EXPECT_EQ(Live().SystemTrigger, 0u);
    const auto trig = SinceWith(qr::CMD2_SYSTEM_TRIGGER);
    ASSERT_EQ(trig.size(), 1u);
    EXPECT_EQ(PayloadU32(trig[0]), 0u);
    EXPECT_EQ(link->GetRFTriggerWindowHandle(), d.Handle());

    d.OnReady();
    ASSERT_TRUE(WaitUntil([&] { return d.State() == qrrec::EVTREC_READY; }));
    d.OnRecordStartStop();
    ASSERT_TRUE(WaitUntil([&] { return d.State() == qrrec::EVTREC_RECORDING; }));
    Mark();
    // Closing while recording stops the event recording and ends the record; both commands are
    // seen since Mark. The dialog is left idle, with the trigger window and the processing flag
    // cleared.
    d.close();
    const auto cmds = CommandsSince();
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), qr::CMD_EVTREC_STOP), cmds.end());
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), qr::CMD2_RECORD_END), cmds.end());
    EXPECT_EQ(d.State(), qrrec::EVTREC_IDLE);
    EXPECT_EQ(link->GetRFTriggerWindowHandle(), qrplat::kNullWnd);
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);
}

TEST_F(EventRecordDialogTest, ReadyReplyRoomAndShortfall) {
    StartOffline();
    // The app is offline and the dialog is built directly, so receiver reports are fed by hand
    // through Deliver.
    CDialogEventRecord d(*app, frame);
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 60'000'000);
    d.InitControls();
    static_cast<QComboBox*>(d.Control(CDialogEventRecord::IDC_RECORD_TIME))->setCurrentIndex(1);
    // The combo and the member are both set to index 1, giving 120 s and 5 files, as Ctx confirms.
    d.m_nRecTimeSel = 1;
    d.m_nKeepFilesSel = 1;
    d.OnReady();
    // 120 × 60,000,000 × 4 × 5 = 144,000,000,000.
    EXPECT_EQ(d.RequiredBytes(), 144'000'000'000ull);
    EXPECT_EQ(Ctx().EvtRecTime, 120u);
    EXPECT_EQ(Ctx().EvtKeepFiles, 5u);

    auto& status = link->m_QrUC.EvtStatus;
    status.fill(0);
    // Offsets 8 and 48 hold free space and event-available space, as in the disk-status layout.
    qr::PutLE64(status.data() + 8, 100'000'000'000ull);  // free
    qr::PutLE64(status.data() + 48, 143'999'999'999ull);  // available for events
    Deliver(d, qr::WM_EVTREC_STATUS);
    ASSERT_FALSE(prompter.texts.isEmpty());
    // Available space is one byte short, so there is no room. Shortfall: 2 × 144,000,000,000 =
    // 288,000,000,000. Free plus used is 100,000,000,000, which is above 2^31, so it drops to
    // 97,852,516,352; the difference is 190,147,483,648.
    EXPECT_EQ(prompter.texts.back(), QStringLiteral("No Free Space!\r\n(190147483648 Bytes are required)"));
    // After the refusal the dialog stays idle with Ready still offered.
    EXPECT_EQ(d.State(), qrrec::EVTREC_IDLE);
    EXPECT_TRUE(d.Control(CDialogEventRecord::IDC_READY)->isVisibleTo(&d));

    // Exactly the required bytes are enough.
    qr::PutLE64(status.data() + 48, 144'000'000'000ull);
    Deliver(d, qr::WM_EVTREC_STATUS);
    EXPECT_EQ(d.State(), qrrec::EVTREC_READY);
    EXPECT_EQ(CountLines(d.LogList(), QStringLiteral("Ready Ok")), 1);
    EXPECT_FALSE(d.Control(CDialogEventRecord::IDC_READY)->isVisibleTo(&d));
    EXPECT_TRUE(d.Control(CDialogEventRecord::IDC_RECORD)->isEnabled());
    d.close();
}

TEST_F(EventRecordDialogTest, EventSourcesFollowOneRule) {
    StartOffline();
    CDialogEventRecord d(*app, frame);
    d.InitControls();
    auto* triggered = static_cast<QLabel*>(d.Control(CDialogEventRecord::IDC_TRIGGERED));

    // A power hit while idle shows "Triggered" for a moment and raises nothing.
    link->m_QrUC.RFHit[0] = -20;
    link->m_QrUC.RFHit[1] = -30.5;
    link->m_QrUC.RFHit[2] = -60;
    Deliver(d, qrex::WM_RFTRIGGER_POWER_HIT);
    EXPECT_EQ(triggered->text(), QStringLiteral("Triggered"));
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);
    // The Triggered label clears itself after a while.
    EXPECT_TRUE(WaitUntil([&] { return triggered->text().isEmpty(); }));
    EXPECT_EQ(CountLines(d.LogList(), QStringLiteral("event_is_power")), 0);

    // The trigger input while the start is on its way is raised once recording runs.
    link->m_QrUC.EvtStatus.fill(0);
    Deliver(d, qr::WM_EVTREC_STATUS);  // 0 needed, 0 available: room
    ASSERT_EQ(d.State(), qrrec::EVTREC_READY);
    d.OnRecordStartStop();
    ASSERT_EQ(d.State(), qrrec::EVTREC_START_SENT);
    // The trigger port fires during START_SENT, and two retry intervals pass without a log line.
    Deliver(d, qr::WM_EVTREC_TRIGGER_PORT);
    Wait(2 * qrrec::kEventRetryMs);
    EXPECT_EQ(CountLines(d.LogList(), QStringLiteral("event_is_trigger:port(high)")), 0);
    Deliver(d, qr::WM_RECORD_STATE, 1);
    ASSERT_EQ(d.State(), qrrec::EVTREC_RECORDING);
    // Once recording runs, the held trigger is raised, and only once.
    ASSERT_TRUE(WaitUntil([&] { return CountLines(d.LogList(), QStringLiteral("event_is_trigger:port(high)")) == 1; }));
    Wait(2 * qrrec::kEventRetryMs);
    EXPECT_EQ(CountLines(d.LogList(), QStringLiteral("event_is_trigger:port(high)")), 1);
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 1);

    // While an event is written every source is refused; the receiver's report frees it.
    Deliver(d, qrex::WM_RFTRIGGER_POWER_HIT);
    d.OnSendEvent();
    // The power hit and Send Event were both refused, so there is still one event_is_ line.
    EXPECT_EQ(CountLines(d.LogList(), QStringLiteral("event_is_")), 1);
    Deliver(d, qr::WM_EVTREC_EVENT_DONE);
    Deliver(d, qrex::WM_RFTRIGGER_POWER_HIT);
    // The power hit now raises, with the reason built from RFHit.
    EXPECT_EQ(CountLines(d.LogList(), QStringLiteral("]event_is_power:-30.5(-60.0~-20.0)")), 1);
    d.close();
}

TEST_F(EventRecordDialogTest, LogListKeepsAtMost101Lines) {
    StartOffline();
    CDialogEventRecord d(*app, frame);
    d.InitControls();
    for (int i = 0; i < 250; ++i) {
        d.m_strCurrentText = QString::number(i);
        // Each call logs m_strCurrentText; after 250 calls the list must still hold no more than
        // kLogListMax + 1 lines.
        d.OnEventLog(0);
        EXPECT_LE(d.LogList()->count(), CDialogEventRecord::kLogListMax + 1);
    }
    d.close();
}

TEST_F(EventRecordDialogTest, PortRangeBusyPortAndRestart) {
    StartOffline();
    CDialogEventRecord d(*app, frame);
    const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Another socket holds 50400 on loopback before the dialog starts, so the dialog's bind fails.
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    d.InitControls();  // the server is on by default
    ASSERT_TRUE(WaitUntil([&] { return !prompter.texts.isEmpty(); }));
    EXPECT_EQ(prompter.texts.back(), QStringLiteral("bind() Error, retry other port range:50400~50500"));
    ASSERT_TRUE(WaitUntil([&] { return !d.IsUdpRunning(); }));
    // A failed bind turns the server off in the stored setting and in the member.
    EXPECT_EQ(Ctx().EvtUdpEnb, 0);
    EXPECT_FALSE(d.m_bUdpEnabled);
    ::close(other);

    auto* port = static_cast<QLineEdit*>(d.Control(CDialogEventRecord::IDC_UDP_PORT));
    // 50501 is just above the range and is refused with a box; 50500, the top of the range, is
    // accepted.
    port->setText(QStringLiteral("50501"));
    d.OnUdpEnable();
    EXPECT_EQ(prompter.texts.back(), QStringLiteral("Port range:50400~50500"));
    EXPECT_FALSE(d.m_bUdpEnabled);
    port->setText(QStringLiteral("50500"));
    d.OnUdpEnable();
    ProcessEvents();
    ASSERT_TRUE(WaitUntil([&] { return d.IsUdpRunning(); }));
    EXPECT_EQ(Ctx().EvtUdpPort, 50500);
    EXPECT_EQ(static_cast<QPushButton*>(d.Control(CDialogEventRecord::IDC_UDP_ENABLE))->text(),
              QStringLiteral("Disable(UDP Event)"));
    d.OnUdpEnable();  // off
    ProcessEvents();
    EXPECT_FALSE(d.IsUdpRunning());
    // Turning the server off and on again rebinds the same port.
    d.OnUdpEnable();  // on again, the same port
    ProcessEvents();
    ASSERT_TRUE(WaitUntil([&] { return d.IsUdpBound(); }));
    UdpClient client(50500);
    client.Send("hello");
    // An unknown word gets fail(invalid command), which shows the server answers after the
    // restart.
    EXPECT_EQ(client.Receive(), "fail(invalid command)") << prompter.texts.join(QStringLiteral("|")).toStdString();
    d.close();
}

// With the server off the user types a port and clicks Enable at once: the click takes
// the focus from the field, whose own apply is then due as well. A port out of range
// gives one box, the last good port comes back and the server stays off.
TEST_F(EventRecordDialogTest, EnableWithAPortTypedShowsOneBoxAtMost) {
    StartOffline();
    CDialogEventRecord d(*app, frame);
    d.InitControls();  // the server is on by default
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    ASSERT_TRUE(WaitUntil([&] { return d.IsUdpBound(); }));
    auto* enable = static_cast<QPushButton*>(d.Control(CDialogEventRecord::IDC_UDP_ENABLE));
    auto* port = static_cast<QLineEdit*>(d.Control(CDialogEventRecord::IDC_UDP_PORT));
    auto clickEnable = [&] {
        QTest::mouseClick(enable, Qt::LeftButton);
        ProcessEvents();
    };
    clickEnable();  // off
    ASSERT_TRUE(WaitUntil([&] { return !d.IsUdpRunning(); }));
    // Nothing of the dialog's is still due: no field waits for its apply.
    auto settled = [&] {
        // An active QTimer child counts as work still due.
        for (const QTimer* t : d.findChildren<QTimer*>())
            if (t->isActive()) return false;
        return true;
    };

    struct Row {
        const char* typed;
        int boxes;
        bool running;
        std::uint16_t port;  // the field and the stored port afterwards
    };
    // 50501 and 50399 lie just outside each end of the range: one box, the field returns to 50400
    // and the server stays off. 50500 starts the server with no box.
    const Row rows[] = {
        {"50501", 1, false, kPort},
        {"50399", 1, false, kPort},
        {"50500", 0, true, 50500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        prompter.texts.clear();
        QTest::mouseClick(port, Qt::LeftButton);
        ASSERT_TRUE(port->hasFocus());
        // Ctrl+A selects the old text, so typing replaces it.
        QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(port, QString::fromLatin1(row.typed));
        clickEnable();
        // Waits for the field's value and for every timer to go idle, so late boxes are counted.
        ASSERT_TRUE(WaitUntil([&] { return port->text() == QString::number(row.port) && settled(); }))
            << port->text().toStdString();
        ASSERT_TRUE(WaitUntil([&] { return d.IsUdpRunning() == row.running; }));
        EXPECT_EQ(prompter.texts.size(), row.boxes) << prompter.texts.join(QStringLiteral("|")).toStdString();
        for (const QString& text : prompter.texts) EXPECT_EQ(text, QStringLiteral("Port range:50400~50500"));
        EXPECT_EQ(d.m_bUdpEnabled, row.running);
        EXPECT_EQ(Ctx().EvtUdpPort, row.port);
        EXPECT_EQ(enable->text(), row.running ? QStringLiteral("Disable(UDP Event)") : QStringLiteral("Enable(UDP Event)"));
    }
    ASSERT_TRUE(WaitUntil([&] { return d.IsUdpBound(); }));
    UdpClient client(50500);
    client.Send("hello");
    EXPECT_EQ(client.Receive(), "fail(invalid command)");
    d.close();
}

TEST_F(EventRecordDialogTest, MenuCommandRunsTheDialogModally) {
    StartWithDialogs(kSecondGeneration, 20);
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
    ASSERT_NE(dynamic_cast<CDialogEventRecord*>(frame->m_dlgEventRecord), nullptr);
    bool shown = false;
    // The timer fires inside OnCommand's modal loop: it records that the dialog is visible and
    // closes it, and only then does OnCommand return.
    QTimer::singleShot(100, [&] {
        shown = EventDialog().isVisible();
        EventDialog().close();
    });
    frame->OnCommand(qrex::ID_RF_EVENT_RECORDING);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(EventDialog().isVisible());
}

}  // namespace
}  // namespace qrtest
