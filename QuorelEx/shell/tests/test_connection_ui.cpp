// The connection's user interface without a receiver: the version check, the wait box,
// the toolbar's combos, the address history and the enabling of Connect and Disconnect.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <thread>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQtPrompter.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"
#include "StandInLink.h"
#include "connection/CDialogWaitMessage.h"
#include "connection/ReceiverAddress.h"
#include "connection/ReceiverVersionGate.h"
#include "platform/MessageRouter.h"
#include "toolbar/CIPComboBox.h"
#include "toolbar/CSelectModeComboBox.h"
#include "toolbar/CToolBarMain.h"

using namespace qrex;
using namespace qrtest;

// ------------------------------------------------------------------ version check

// What a connect is made to: an address a receiver can have, never "any" nor the
// broadcast address.
TEST(ReceiverAddress, Table) {
    const struct {
        const char* text;
        bool ok;
        std::uint32_t address;  // network byte order
    } cases[] = {
        {"127.0.0.2", true, 0x0200007Fu}, {"255.255.255.255", false, 0}, {"0.0.0.0", false, 0},
        {"127.1", false, 0},              {"999.1.1.1", false, 0},       {"", false, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t address = 0;
        EXPECT_EQ(qrex::IsReceiverAddress(QString::fromLatin1(c.text), address), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
        }
    }
}

TEST(ReceiverVersionGate, Table) {
    const QString zidiri = QStringLiteral("Quorel is not compatible(Upgrade ZidiriDav SW !!) ");
    const QString pumpUp = QStringLiteral(
        "Quorel is not compatible(Upgrade Quorel Pump !!).\n\nGo to Zidiridav.\n\nClick Button(Pump Update)");
    const QString dspUp = QStringLiteral(
        "Quorel is not compatible(Upgrade Quorel DSP !!).\n\nGo to ZidiriDav.\n\nClick Button(DSP Update) ");
    const QString pumpId = QStringLiteral("Quorel Pump ID must match. Please verify Quorel");
    const struct {
        std::uint32_t model;
        const char* sw;
        const char* pump;
        const char* dsp;
        QString refusal;  // empty: passes
    } cases[] = {
        {0, "2.1.2.1", "N/A", "N/A", {}},
        {0, "2.1.2.0", "N/A", "N/A", zidiri},
        {0, "2.1.10.0", "N/A", "N/A", {}},  // numbers, not text: 10 is above 2
        {0, "11.0.0.0", "N/A", "N/A", {}},
        {1, "2.1.1.9", "N/A", "N/A", {}},
        {1, "2.1.1.8", "N/A", "N/A", QStringLiteral("Quorel is not compatible(Upgrade QuorelPlayer SW !!) ")},
        {26, "2.2.0.0", "0.0.0.0", "0.0.0.0", {}},
        {37, "2.1.9.9", "2.1.1.2", "1.1.0.2", QStringLiteral("Quorel is not compatible(Upgrade Quorel2Player SW !!) ")},
        {2, "2.2.0.8", "2.1.1.2", "1.1.0.2", zidiri},
        {9, "2.2.0.9", "2.1.1.2", "1.1.0.2", {}},
        {9, "2.2.0.9", "2.1.1.1", "1.1.0.2", pumpUp},
        {9, "2.2.0.9", "2.1.1.2", "1.1.0.1", dspUp},
        {25, "2.2.1.0", "2.2.0.0", "1.2.0.0", {}},
        {25, "2.2.1.0", "2.2.0.0", "1.1.9.9", dspUp},
        {9, "2.2.1.0", "2.3.0.0", "1.3.0.0", {}},
        {9, "2.2.1.0", "2.3.0.0", "1.2.0.0", dspUp},
        {9, "2.2.1.0", "2.4.0.0", "1.4.0.0", pumpId},
        {9, "2.2.1.0", "2.0.9.9", "1.4.0.0", pumpId},
        {9, "2.2.1.0", "2.2.10.0", "1.2.0.0", {}},
        {9, "2.2.1.0", "garbage", "1.2.0.0", pumpId},
        {38, "9.9.9.9", "2.1.1.2", "1.1.0.2", QStringLiteral("Quorel is Unkown")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.sw << " " << c.pump << " " << c.dsp);
        const auto refusal = CheckReceiverVersions(c.model, QString::fromLatin1(c.sw), QString::fromLatin1(c.pump),
                                                   QString::fromLatin1(c.dsp));
        EXPECT_EQ(refusal.value_or(QString()), c.refusal);
    }
    const std::uint8_t stored[4] = {0, 10, 1, 2};  // lowest byte first
    EXPECT_EQ(ReceiverVersionText(stored), QStringLiteral("2.1.10.0"));
}

// ------------------------------------------------------------------ wait box

class WaitBoxTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtTestEnvironment(); }
};

TEST_F(WaitBoxTest, DotsGrowToElevenThenStartAgain) {
    CDialogWaitMessage box;
    box.SetMessageText(QStringLiteral("Wait...."));
    box.show();
    EXPECT_EQ(box.DisplayedText(), QStringLiteral("Wait...."));
    EXPECT_EQ(box.TimerPeriod(CDialogWaitMessage::kTimerDots), 300);
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1};
    for (int dots : expected) {
        box.OnTimer(CDialogWaitMessage::kTimerDots);
        EXPECT_EQ(box.Dots(), dots);
        EXPECT_EQ(box.DisplayedText(), QStringLiteral("Wait....") + QString(dots, QLatin1Char('.')));
    }
    // A worker thread sets a new text: the dots start again, the text shows at the next tick.
    std::thread worker([&box] { box.SetMessageText(QStringLiteral("Fine 1 Step")); });
    worker.join();
    EXPECT_EQ(box.Dots(), 0);
    EXPECT_EQ(box.DisplayedText(), QStringLiteral("Wait....."));
    box.OnTimer(CDialogWaitMessage::kTimerDots);
    EXPECT_EQ(box.DisplayedText(), QStringLiteral("Fine 1 Step."));
    box.close();
}

TEST_F(WaitBoxTest, KeyModesAndKeys) {
    const struct {
        int mode;
        int key;
        bool closes;
        int reportStops, queueClears;
    } cases[] = {
        {0, Qt::Key_Return, false, 0, 0}, {0, Qt::Key_Escape, false, 0, 0}, {0, Qt::Key_A, false, 0, 0},
        {1, Qt::Key_Return, true, 1, 0},  {1, Qt::Key_Escape, true, 1, 0},  {1, Qt::Key_A, false, 0, 0},
        {2, Qt::Key_Return, true, 0, 1},  {2, Qt::Key_Escape, true, 0, 1},  {2, Qt::Key_A, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
        CDialogWaitMessage box;
        int stops = 0, clears = 0;
        box.SetKeyActions([&] { ++stops; }, [&] { ++clears; });
        box.m_nKeyMode = c.mode;
        box.show();
        // Only mode 0 closes itself, after five minutes.
        EXPECT_EQ(box.IsTimerRunning(CDialogWaitMessage::kTimerAutoClose), c.mode == 0);
        if (c.mode == 0) {
            EXPECT_EQ(box.TimerPeriod(CDialogWaitMessage::kTimerAutoClose), 300'000);
        }
        QTest::keyClick(&box, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(box.isVisible(), !c.closes);
        EXPECT_EQ(stops, c.reportStops);
        EXPECT_EQ(clears, c.queueClears);
        if (c.mode == 0) {
            box.OnTimer(CDialogWaitMessage::kTimerAutoClose);
            EXPECT_FALSE(box.isVisible());
            EXPECT_EQ(box.result(), QDialog::Accepted);
        }
    }
}

// ------------------------------------------------------------------ frame without a receiver

class ConnectionUiTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        StartApp();
        frame = app->MainFrame();
        toolbar = frame->ToolBar();
        // Every command that reaches the frame is noted, then runs as before.
        frame->MessageTarget()->On(WM_COMMAND, [this](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
            commands.push_back(static_cast<qrplat::UINT>(w & 0xFFFF));
            frame->OnCommand(static_cast<qrplat::UINT>(w & 0xFFFF));
            return 0;
        });
    }
    int Count(qrplat::UINT id) const { return static_cast<int>(std::count(commands.begin(), commands.end(), id)); }
    QStringList ComboItems() const {
        QStringList items;
        for (int i = 0; i < toolbar->IPCombo()->count(); ++i) items << toolbar->IPCombo()->itemText(i);
        return items;
    }
    // Types an address into the IP combo and presses Enter, as the user does.
    void Enter(const QString& text) {
        QLineEdit* edit = toolbar->IPCombo()->lineEdit();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        ProcessEvents();
    }

    CMainFrame* frame = nullptr;
    CToolBarMain* toolbar = nullptr;
    std::vector<qrplat::UINT> commands;
};

TEST_F(ConnectionUiTest, ToolbarButtonsInTheirOrderWithTheCombos) {
    std::vector<qrplat::UINT> ids;
    for (QAction* action : toolbar->actions()) ids.push_back(action->isSeparator() ? 0 : action->data().toUInt());
    EXPECT_EQ(ids, CToolBarMain::ButtonOrder());
    const std::vector<qrplat::UINT> expected = {ID_IP_COMBO, ID_MODE_COMBO, 0, 32798, 32799, 32800, 32801, 32802,
                                                32902, 0, 32774, 32775, 32776, 32803, 32969, 117, 32903, 0, 32904,
                                                0, 32915, 32916};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(toolbar->IPCombo()->width(), 140);
    EXPECT_TRUE(toolbar->IPCombo()->isEditable());
    EXPECT_EQ(toolbar->IPCombo()->insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(toolbar->ModeCombo()->width(), 170);
    EXPECT_FALSE(toolbar->ModeCombo()->isEditable());
    EXPECT_EQ(toolbar->ModeCombo()->count(), 3);
    EXPECT_EQ(toolbar->ModeCombo()->currentText(), QStringLiteral("Capture"));
    // A button whose command has no handler yet is disabled, as the menu shows it.
    EXPECT_FALSE(toolbar->ButtonAction(ID_GRAPH_3D)->isEnabled());
    EXPECT_TRUE(toolbar->ButtonAction(ID_VIEW_SPECTRUM)->isEnabled());
}

TEST_F(ConnectionUiTest, ModeComboReactsToTheUserOnly) {
    CSelectModeComboBox* mode = toolbar->ModeCombo();
    frame->OnToolbarReset(108);
    toolbar->ResetModeCombo(true);
    EXPECT_EQ(mode->count(), 6);
    EXPECT_EQ(mode->itemText(4), QStringLiteral("FullBand (HF Normal)"));
    mode->setCurrentIndex(2);
    QWheelEvent wheel(QPointF(5, 5), mode->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(mode, &wheel);
    ProcessEvents();
    EXPECT_EQ(mode->currentIndex(), 2);
    EXPECT_EQ(Count(ID_MODE_COMBO), 0);
    // Enter is the user's: it posts the mode command.
    mode->setFocus();
    QTest::keyClick(mode, Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(Count(ID_MODE_COMBO), 1);
    // The toolbar's reset for a first-generation frame lists the first generation's modes.
    EXPECT_EQ(frame->OnToolbarReset(108), 0);
    EXPECT_EQ(mode->count(), 3);
    ProcessEvents();
    EXPECT_EQ(Count(ID_MODE_COMBO), 1);
}

// Texts that are no receiver's address, typed into the combo over a history of ten
// receivers: each is refused with its box and changes nothing, the history included.
TEST_F(ConnectionUiTest, RefusedAddressesChangeNothing) {
    qr::_QrCtrlCtx_t* cc = link->GetQrCCPtr();
    cc->DeviceIP = 0x0200007Fu;
    QStringList receivers;
    for (int last = 10; last >= 1; --last) receivers << QStringLiteral("127.0.1.%1").arg(last);
    frame->m_lstIPHistory = receivers;
    toolbar->IPCombo()->addItems(receivers);
    // Only texts that are no address at all go through the box: "any" and the broadcast
    // address, which a fault would send a connect to, are checked in ReceiverAddress.Table.
    const QString texts[] = {QStringLiteral("abc"),       QStringLiteral("127.1"),
                             QStringLiteral("999.1.1.1"), QString(2000, QLatin1Char('7')),
                             QStringLiteral("127.0.0"),   QStringLiteral("1.2.3.4.5"),
                             QStringLiteral(" 127.0.0.2")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        prompter.texts.clear();
        Enter(text);
        ASSERT_EQ(prompter.texts.size(), 1);
        EXPECT_EQ(prompter.texts[0], QStringLiteral("Invalid receiver address: ") + text);
        EXPECT_EQ(frame->m_lstIPHistory, receivers);
        EXPECT_EQ(ComboItems(), receivers);
        EXPECT_EQ(cc->DeviceIP.load(), 0x0200007Fu);
        EXPECT_EQ(cc->LinkState.load(), qr::LINK_OFF);
        EXPECT_FALSE(link->IsConnectedUDPThreadRunning());
    }
    EXPECT_EQ(Count(ID_IP_COMBO), static_cast<int>(std::size(texts)));
    // An empty combo and no pending address: nothing at all.
    prompter.texts.clear();
    Enter(QString());
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_EQ(frame->m_lstIPHistory, receivers);
}

TEST_F(ConnectionUiTest, ConnectAndDisconnectEnablingByLinkState) {
    const struct {
        int state;
        bool connect, disconnect;
    } cases[] = {{qr::LINK_OFF, true, false},
                 {qr::LINK_CONNECTING, false, true},
                 {qr::LINK_CONNECTED, false, true},
                 {qr::LINK_LOST, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        link->GetQrCCPtr()->LinkState = c.state;
        QAction* connect = frame->CommandAction(ID_CONNECT);
        QAction* disconnect = frame->CommandAction(ID_DISCONNECT);
        frame->UpdateCommandUI(connect);
        frame->UpdateCommandUI(disconnect);
        EXPECT_EQ(connect->isEnabled(), c.connect);
        EXPECT_EQ(disconnect->isEnabled(), c.disconnect);
    }
    link->GetQrCCPtr()->LinkState = qr::LINK_OFF;
}

TEST_F(ConnectionUiTest, WaitBoxShowsOnceAndClosesOnItsMessage) {
    frame->m_bReportIdle = 0;
    frame->m_dlgWaitMessage->m_nKeyMode = 1;
    frame->m_dlgWaitMessage->SetMessageText(QStringLiteral("Wait...."));
    bool secondShowReturned = false;
    QTimer::singleShot(0, frame, [&] {
        EXPECT_TRUE(frame->m_dlgWaitMessage->isVisible());
        // A second request while the box is up returns at once instead of nesting.
        qrplat::SendMessage(frame->Handle(), WM_WAITBOX_SHOW, 0, 0);
        secondShowReturned = true;
        // Enter in mode 1 stops the report first.
        QTest::keyClick(frame->m_dlgWaitMessage, Qt::Key_Return);
    });
    qrplat::SendMessage(frame->Handle(), WM_WAITBOX_SHOW, 0, 0);
    EXPECT_TRUE(secondShowReturned);
    EXPECT_FALSE(frame->m_dlgWaitMessage->isVisible());
    EXPECT_EQ(frame->m_bReportIdle.load(), 1);

    // Mode 0 ignores keys; the owner's close message ends it.
    frame->m_dlgWaitMessage->m_nKeyMode = 0;
    QTimer::singleShot(0, frame, [&] {
        QTest::keyClick(frame->m_dlgWaitMessage, Qt::Key_Escape);
        EXPECT_TRUE(frame->m_dlgWaitMessage->isVisible());
        qrplat::PostMessage(frame->Handle(), WM_WAITBOX_CLOSE, 0, 0);
    });
    qrplat::SendMessage(frame->Handle(), WM_WAITBOX_SHOW, 0, 0);
    EXPECT_FALSE(frame->m_dlgWaitMessage->isVisible());
    // A close with no box up does nothing.
    qrplat::SendMessage(frame->Handle(), WM_WAITBOX_CLOSE, 0, 0);
}

// Requests posted together reach the frame in one pass of its loop, as when a play
// file's power log ends just before a report asks for the box: the close and the next
// show are then handled while the box's loop is still returning. Every show is
// honoured in its order unless a later close takes it back.
TEST_F(ConnectionUiTest, WaitBoxRequestsPostedTogetherAreHonouredInTheirOrder) {
    constexpr qrplat::UINT kShow = WM_WAITBOX_SHOW, kClose = WM_WAITBOX_CLOSE;
    constexpr qrplat::UINT kProbe = WM_USER + 4000;  // handled after every request before it
    const struct {
        const char* name;
        std::vector<qrplat::UINT> requests;
        bool upAfterAll;
        int shows;
    } cases[] = {
        {"show close show", {kShow, kClose, kShow}, true, 2},
        {"show close show close", {kShow, kClose, kShow, kClose}, false, 1},
        {"show close show close show", {kShow, kClose, kShow, kClose, kShow}, true, 2},
        {"show show close", {kShow, kShow, kClose}, false, 1},
        {"show show", {kShow, kShow}, true, 1},
    };
    CDialogWaitMessage* box = frame->m_dlgWaitMessage;
    box->m_nKeyMode = 2;  // no closing by itself
    EventCounter shows(QEvent::Show);
    box->installEventFilter(&shows);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shows.count = 0;
        bool probed = false;
        bool upAfterAll = false;
        frame->MessageTarget()->On(kProbe, [&](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
            probed = true;
            return 0;
        });
        // Once every request is handled, a box that is up is seen from inside its loop and
        // then closed, so the test goes on.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!probed || !box->isVisible()) return;
            upAfterAll = true;
            watch.stop();
            qrplat::PostMessage(frame->Handle(), kClose, 0, 0);
        });
        watch.start(5);
        for (qrplat::UINT r : c.requests) qrplat::PostMessage(frame->Handle(), r, 0, 0);
        qrplat::PostMessage(frame->Handle(), kProbe, 0, 0);
        // Returns only once every loop of the box has returned.
        ASSERT_TRUE(PumpUntil([&] { return probed && !box->isVisible(); }));
        EXPECT_EQ(upAfterAll, c.upAfterAll);
        EXPECT_EQ(shows.count, c.shows);
    }
    box->removeEventFilter(&shows);
}

// ------------------------------------------------------------------ hooks of the demo

TEST(DemoHooks, AnInformationBoxClosesByItselfWhenAsked) {
    EnsureQtTestEnvironment();
    qputenv("QUOREL_PROMPT_AUTO_OK_MS", "20");
    CQtPrompter qtPrompter;
    IPrompter& prompter = qtPrompter;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(prompter.MessageBox(QStringLiteral("Connected!"), IPrompter::Icon::Information), IPrompter::IDOK);
    EXPECT_LT(clock.elapsed(), 5000);
    qunsetenv("QUOREL_PROMPT_AUTO_OK_MS");
}

TEST_F(ShellFixture, AnAddressGivenForTheStartIsConnectedAsTheDialogWouldHandItOver) {
    // A text that is no address keeps the test off the network: it goes through the
    // combo, and the connect is refused with its box (the history takes nothing).
    qputenv("QUOREL_CONNECT_ON_START", "rx-start");
    StartApp();
    qunsetenv("QUOREL_CONNECT_ON_START");
    ProcessEvents();
    EXPECT_EQ(app->MainFrame()->ToolBar()->IPCombo()->currentText(), QStringLiteral("rx-start"));
    EXPECT_TRUE(app->MainFrame()->m_lstIPHistory.isEmpty());
    EXPECT_TRUE(app->MainFrame()->m_strPendingIP.isEmpty());
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("Invalid receiver address: rx-start")});
}
