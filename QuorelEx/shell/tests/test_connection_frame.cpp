// The main frame connecting to receiver stand-ins on loopback: through the IP combo and
// through the discovery dialog, to a new address while connected, losing the link, and
// a cancelled dialog; last, the whole road against the receiver-sim program.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CQtMessageTarget.h"
#include "ConnectionTestSupport.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"
#include "connection/CDialogQuorelIP.h"
#include "connection/CQuorelIPList.h"
#include "receiversim/CReceiverSim.h"
#include "toolbar/CIPComboBox.h"
#include "toolbar/CSelectModeComboBox.h"
#include "toolbar/CToolBarMain.h"

using namespace qrex;
using namespace qrtest;

namespace {

constexpr std::chrono::milliseconds kAnswerWait{kStandInSettleMs};

int Count(const qrsim::CReceiverSim& sim, std::uint32_t cmd) {
    int n = 0;
    for (const auto& e : sim.Journal()) n += e.cmd == cmd ? 1 : 0;
    return n;
}

QStringList ComboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

}  // namespace

class FrameConnectTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        link = std::make_unique<qr::CQuorelMFC>(TwiceAskedConfig());
    }
    void TearDown() override {
        ShellFixture::TearDown();
        sims.clear();
    }
    qrsim::CReceiverSim& AddSim(const qrsim::SimOptions& o) {
        sims.push_back(std::make_unique<qrsim::CReceiverSim>(o));
        std::string why;
        EXPECT_TRUE(sims.back()->Start(&why)) << why;
        return *sims.back();
    }
    void Start() {
        StartApp();
        frame = app->MainFrame();
        toolbar = frame->ToolBar();
        QObject::connect(frame, &CMainFrame::BarsReset, [this] { ++barsReset; });
        // Commands that reach the frame are noted, then run as before.
        frame->MessageTarget()->On(WM_COMMAND, [this](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
            commands.push_back(static_cast<qrplat::UINT>(w & 0xFFFF));
            frame->OnCommand(static_cast<qrplat::UINT>(w & 0xFFFF));
            return 0;
        });
    }
    int State() const { return link->GetQrCCPtr()->LinkState.load(); }
    QString Pane1() const { return frame->StatusBar()->PaneText(1); }
    int Commanded(qrplat::UINT id) const {
        return static_cast<int>(std::count(commands.begin(), commands.end(), id));
    }
    void EnterAddress(const QString& text) {
        QLineEdit* edit = toolbar->IPCombo()->lineEdit();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static void Pump(std::chrono::milliseconds time) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < time.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    bool WaitConnected() {
        return WaitUntil([this] { return State() == qr::LINK_CONNECTED && Pane1() == QStringLiteral("Connected"); });
    }

    std::vector<std::unique_ptr<qrsim::CReceiverSim>> sims;
    CMainFrame* frame = nullptr;
    CToolBarMain* toolbar = nullptr;
    std::vector<qrplat::UINT> commands;
    int barsReset = 0;
};

TEST_F(FrameConnectTest, ConnectThroughTheAddressComboAppliesTheStoredMode) {
    const struct {
        int storedMode;
        qrplat::UINT command;  // 0: none
    } cases[] = {{6, ID_MODE2_PLAY}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedMode);
        qrsim::CReceiverSim& sim = AddSim(StandIn("127.0.0.2", "SIM-G2", 9));
        Start();
        app->Profile().WriteProfileInt(QStringLiteral("SIM-G2"), QStringLiteral("Qr2SystemMode"), c.storedMode);
        prompter.texts.clear();
        EnterAddress(QStringLiteral("127.0.0.2"));
        ASSERT_TRUE(WaitConnected());
        ProcessEvents();

        const auto request = sim.WaitForCommand(qr::CMD_CONNECT, std::nullopt, kAnswerWait);
        ASSERT_TRUE(request);
        ASSERT_EQ(request->payload.size(), 2u);
        EXPECT_EQ(qr::GetLE16(request->payload.data()), link->GetQrUCPtr()->DataPort.load());
        EXPECT_TRUE(sim.WaitForCommand(qr::CMD_STATUS, std::nullopt, kAnswerWait));
        EXPECT_TRUE(prompter.texts.contains(QStringLiteral("Connected!")));
        // The views open in their order, then the stored mode is applied.
        for (qrplat::UINT view : {ID_VIEW_SPECTRUM, ID_VIEW_POWER, ID_VIEW_GPS, ID_VIEW_IQ}) {
            EXPECT_EQ(Commanded(view), 1) << view;
        }
        EXPECT_TRUE(app->m_pSpectrumFrame && app->m_pSpectrumFrame->isVisible());
        EXPECT_TRUE(app->m_pPowerFrame && app->m_pIQFrame && app->m_pGpsFrame);
        EXPECT_EQ(link->GetQrCCPtr()->DevStatus.SystemMode, static_cast<std::uint32_t>(c.storedMode));
        int modeCommands = 0;
        for (qrplat::UINT id = ID_MODE2_PLAY; id <= ID_MODE2_FULL_BAND; ++id) modeCommands += Commanded(id);
        EXPECT_EQ(modeCommands, c.command != 0 ? 1 : 0);
        if (c.command != 0) {
            EXPECT_EQ(Commanded(c.command), 1);
        }
        // The second generation's modes, in the combo (showing the applied one) and the menu bar.
        EXPECT_EQ(toolbar->ModeCombo()->count(), 6);
        EXPECT_EQ(toolbar->ModeCombo()->currentText(),
                  c.command != 0 ? QStringLiteral("Play") : QStringLiteral("Capture (HF Normal)"));
        EXPECT_TRUE(frame->ModeMenu(true)->menuAction()->isVisible());
        EXPECT_FALSE(frame->ModeMenu(false)->menuAction()->isVisible());
        EXPECT_EQ(frame->m_lstIPHistory, QStringList{QStringLiteral("127.0.0.2")});

        StopApp();
        sims.clear();
        commands.clear();
    }
}

TEST_F(FrameConnectTest, ANewAddressWhileConnectedDisconnectsTheOldReceiverAndConnectsTheNew) {
    qrsim::CReceiverSim& first = AddSim(StandIn("127.0.0.2", "SIM-A1", 0));
    qrsim::CReceiverSim& second = AddSim(StandIn("127.0.0.3", "SIM-B1", 0));
    Start();
    EnterAddress(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(WaitConnected());
    EXPECT_EQ(toolbar->ModeCombo()->count(), 3);  // first generation
    EXPECT_TRUE(frame->ModeMenu(false)->menuAction()->isVisible());

    QElapsedTimer clock;
    clock.start();
    frame->ConnectToReceiver(QStringLiteral("127.0.0.3"));
    EXPECT_GE(clock.elapsed(), CMainFrame::kReconnectPauseMs);
    // The receiver left behind hears that the host went, and lets its lock go.
    ASSERT_TRUE(first.WaitForCommand(qr::CMD_DISCONNECT, std::nullopt, kAnswerWait));
    EXPECT_FALSE(first.IsConnected());
    // The new one gets only the connect, with the current data port.
    ASSERT_TRUE(second.WaitForCommand(qr::CMD_CONNECT, std::nullopt, kAnswerWait));
    const auto journal = second.Journal();
    ASSERT_GE(journal.size(), 1u);
    EXPECT_EQ(journal[0].cmd, static_cast<std::uint32_t>(qr::CMD_CONNECT));
    ASSERT_EQ(journal[0].payload.size(), 2u);
    EXPECT_EQ(qr::GetLE16(journal[0].payload.data()), link->GetQrUCPtr()->DataPort.load());
    EXPECT_EQ(Count(second, qr::CMD_DISCONNECT), 0);
    ASSERT_TRUE(WaitConnected());
    EXPECT_EQ(link->CopyDeviceSection(), "SIM-B1");
    EXPECT_EQ(Count(first, qr::CMD_CONNECT), 1);
    EXPECT_EQ(Count(second, qr::CMD_DISCONNECT), 0);
}

TEST_F(FrameConnectTest, LosingTheLinkEndsDisconnectedWithTheBarsResetTwice) {
    constexpr auto kSilenceLimit = std::chrono::milliseconds(1500);
    constexpr std::uint32_t kSilent = 0;  // the receiver says nothing more at all
    const std::uint32_t ways[] = {qr::CMD_DISCONNECT, qr::CMD_LINK_CLOSED, kSilent};
    for (std::uint32_t how : ways) {
        SCOPED_TRACE(how);
        qrsim::CReceiverSim& sim = AddSim(StandIn("127.0.0.2", "SIM-L", 9));
        link->SetSilenceLimit(kSilenceLimit);
        Start();
        EnterAddress(QStringLiteral("127.0.0.2"));
        ASSERT_TRUE(WaitConnected());
        ProcessEvents();
        barsReset = 0;
        prompter.texts.clear();
        QElapsedTimer clock;
        if (how == kSilent) {
            // A receiver that keeps talking is never taken for gone.
            Pump(2 * kSilenceLimit);
            ASSERT_EQ(State(), qr::LINK_CONNECTED);
            clock.start();
            sim.SetSilent(true);
        } else {
            sim.DropLink(how);
        }
        ASSERT_TRUE(WaitUntil([&] { return prompter.texts.contains(QStringLiteral("Disconnected!")); }));
        ASSERT_TRUE(WaitUntil([&] { return barsReset == 2; }));
        ProcessEvents();
        EXPECT_EQ(State(), qr::LINK_OFF);
        EXPECT_EQ(Pane1(), QStringLiteral("Disconnected"));
        EXPECT_EQ(barsReset, 2);
        EXPECT_EQ(Count(sim, qr::CMD_DISCONNECT), 0);  // a lost link is not told
        EXPECT_FALSE(link->IsConnectedUDPThreadRunning());
        if (how == kSilent) {
            // Counted from its last datagram, at most a frame period (2 a second) before.
            EXPECT_GE(clock.elapsed(), kSilenceLimit.count() - 500);
            EXPECT_LT(clock.elapsed(), kSilenceLimit.count() + 1500);
            EXPECT_EQ(prompter.texts.count(QStringLiteral("Disconnected!")), 1);
            // Nothing more goes to it: no status request, no disconnect.
            const std::size_t heard = sim.Journal().size();
            Pump(std::chrono::milliseconds(CMainFrame::kStatusPeriodMs + 500));
            EXPECT_EQ(sim.Journal().size(), heard);
        }
        // The views stay open.
        EXPECT_TRUE(app->m_pSpectrumFrame);
        StopApp();
        sims.clear();
    }
}

TEST_F(FrameConnectTest, CancelledOrEmptyDiscoveryChangesNothing) {
    Start();
    const struct {
        bool cancel;  // else Connect with no row
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancel);
        QTimer::singleShot(100, frame, [&] {
            auto* dialog = qobject_cast<CDialogQuorelIP*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(State(), qr::LINK_CONNECTING);
            if (c.cancel) {
                dialog->reject();
            } else {
                dialog->ConnectButton()->setEnabled(true);
                dialog->OnConnectButton();
            }
        });
        frame->OnCommand(ID_CONNECT);
        ProcessEvents();
        EXPECT_EQ(State(), qr::LINK_OFF);
        EXPECT_FALSE(link->IsBroadCastRxThreadRunning());
        EXPECT_TRUE(frame->m_strPendingIP.isEmpty());
        EXPECT_EQ(Commanded(ID_IP_COMBO), 0);
        EXPECT_TRUE(frame->m_lstIPHistory.isEmpty());
        frame->UpdateCommandUI(frame->CommandAction(ID_CONNECT));
        EXPECT_TRUE(frame->CommandAction(ID_CONNECT)->isEnabled());
    }
}

// The whole road with the receiver-sim program: Connect, the stand-in's row checked in
// the discovery dialog, Connect there; the link dropped from the stand-in's console; a
// connect again from the address combo's history.
TEST_F(FrameConnectTest, EndToEndWithTheReceiverSimProgram) {
    QProcess sim;
    sim.setProgram(QStringLiteral(QUOREL_TEST_RECEIVER_SIM));
    sim.setArguments({"--bind", "127.0.0.2", "--name", "SIM-E2E", "--model", "9", "--fps", "2", "--echo", "0"});
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start();
    ASSERT_TRUE(sim.waitForStarted());
    Start();

    // Drives the dialog from inside its modal loop, one step per tick.
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CDialogQuorelIP*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        CQuorelIPList* list = dialog->List();
        if (step == 0 && list->RowCount() > 0 && list->topLevelItem(0)->text(0) == QStringLiteral("127.0.0.2")) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(100, list->RowRect(0).center().y()));
            step = 1;
        } else if (step == 1 && dialog->ConnectButton()->isEnabled()) {
            QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
            step = 2;
        }
    });
    driver.start(50);
    qrplat::PostMessage(frame->Handle(), WM_COMMAND, ID_CONNECT, 0);
    ASSERT_TRUE(WaitUntil([&] { return step == 2; }));
    ASSERT_TRUE(WaitConnected());
    driver.stop();
    EXPECT_EQ(toolbar->IPCombo()->currentText(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(toolbar->ModeCombo()->count(), 6);
    EXPECT_EQ(toolbar->ModeCombo()->itemText(0), QStringLiteral("Capture (HF Normal)"));

    prompter.texts.clear();
    sim.write("drop 48\n");
    ASSERT_TRUE(WaitUntil([&] { return prompter.texts.contains(QStringLiteral("Disconnected!")); }));
    ASSERT_TRUE(WaitUntil([&] { return State() == qr::LINK_OFF && Pane1() == QStringLiteral("Disconnected"); }));

    // The history's entry, chosen from the list.
    ASSERT_EQ(ComboItems(toolbar->IPCombo()), QStringList{QStringLiteral("127.0.0.2")});
    emit toolbar->IPCombo()->activated(0);
    ASSERT_TRUE(WaitConnected());

    // Gone silent without a word: taken for lost once the silence lasts.
    link->SetSilenceLimit(std::chrono::milliseconds(1500));
    prompter.texts.clear();
    sim.write("silent on\n");
    ASSERT_TRUE(WaitUntil([&] { return prompter.texts.contains(QStringLiteral("Disconnected!")); }));
    ASSERT_TRUE(WaitUntil([&] { return State() == qr::LINK_OFF && Pane1() == QStringLiteral("Disconnected"); }));

    StopApp();
    sim.write("quit\n");
    sim.closeWriteChannel();
    if (!sim.waitForFinished(3000)) {
        sim.terminate();
        sim.waitForFinished(3000);
    }
}
