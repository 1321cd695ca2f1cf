// The main frame connecting to receiver stand-ins on loopback: through the IP combo and
// through the discovery dialog, to a new address while connected, losing the link, and
// a cancelled dialog; last, the whole road against the receiver-sim program.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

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
        EXPECT_EQ(link->CopyDevStatus().SystemMode, static_cast<std::uint32_t>(c.storedMode));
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

// File > Connect after the link to another receiver ended: the receiver left hears
// nothing more, whichever way its link ended; discovery's own connecting state is no
// link to it.
TEST_F(FrameConnectTest, AConnectFromDiscoveryTellsTheReceiverLeftNothing) {
    const struct {
        const char* how;
        bool byUser;  // File > Disconnect; else the receiver drops the link
    } cases[] = {{"File > Disconnect", true}, {"dropped by the receiver", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // A link of its own: the one before still holds the last case's receiver.
        link = std::make_unique<qr::CQuorelMFC>(TwiceAskedConfig());
        qrsim::CReceiverSim& left = AddSim(StandIn("127.0.0.3", "SIM-LEFT", 0));
        qrsim::CReceiverSim& next = AddSim(StandIn("127.0.0.2", "SIM-NEXT", 9));
        Start();
        EnterAddress(QStringLiteral("127.0.0.3"));
        ASSERT_TRUE(WaitConnected());
        ProcessEvents();
        if (c.byUser) {
            QAction* disconnect = frame->CommandAction(ID_DISCONNECT);
            frame->UpdateCommandUI(disconnect);
            ASSERT_TRUE(disconnect->isEnabled());
            disconnect->trigger();
            ASSERT_TRUE(left.WaitForCommand(qr::CMD_DISCONNECT, std::nullopt, std::chrono::seconds(1)));
        } else {
            left.DropLink(qr::CMD_DISCONNECT);
            ASSERT_TRUE(WaitUntil([&] { return prompter.texts.contains(QStringLiteral("Disconnected!")); }));
        }
        ASSERT_TRUE(WaitUntil([&] { return State() == qr::LINK_OFF; }));
        ProcessEvents();
        const std::size_t heard = left.Journal().size();

        DiscoveryChoice choice(QStringLiteral("127.0.0.2"));
        QAction* connect = frame->CommandAction(ID_CONNECT);
        frame->UpdateCommandUI(connect);
        ASSERT_TRUE(connect->isEnabled());
        connect->trigger();
        ASSERT_TRUE(choice.Done());
        ASSERT_TRUE(WaitConnected());
        EXPECT_EQ(link->CopyDeviceSection(), "SIM-NEXT");
        // Only the discovery, which asks every receiver, reached the one left.
        const auto journal = left.Journal();
        for (std::size_t i = heard; i < journal.size(); ++i) {
            EXPECT_EQ(journal[i].cmd, static_cast<std::uint32_t>(qr::CMD_DISCOVER)) << i;
        }
        EXPECT_EQ(Count(next, qr::CMD_DISCONNECT), 0);
        EXPECT_EQ(Count(next, qr::CMD_CONNECT), 1);
        StopApp();
        sims.clear();
        prompter.texts.clear();
    }
}

// The address history against connects on loopback (no receiver answers at these
// addresses): ten tried addresses at most, newest first, in the list as in the combo;
// texts that are no addresses are refused and leave it as it was.
TEST_F(FrameConnectTest, TheHistoryKeepsOnlyTriedAddressesTenNewestFirst) {
    Start();
    const auto address = [](int last) { return QStringLiteral("127.0.0.%1").arg(last); };
    struct Step {
        QString typed;            // typed, then Enter; empty: a choice in the drop-down list
        int listItem;             // the item chosen when nothing is typed
        bool refused;             // a box says so; else the address is tried
        std::vector<int> history;  // last numbers of the addresses kept, newest first
    };
    std::vector<Step> steps;
    std::vector<int> kept;
    for (int last = 101; last <= 110; ++last) {
        kept.insert(kept.begin(), last);
        steps.push_back({address(last), -1, false, kept});
        if (last == 101) {
            for (const QString& text : {QStringLiteral("abc"), QStringLiteral("127.1"), QStringLiteral("999.1.1.1"),
                                       QString(2000, QLatin1Char('7'))}) {
                steps.push_back({text, -1, true, kept});
            }
        }
    }
    // The eleventh drops the oldest; the third entered again moves to the top, and so
    // does the third item chosen from the list.
    steps.push_back({address(111), -1, false, {111, 110, 109, 108, 107, 106, 105, 104, 103, 102}});
    steps.push_back({QStringLiteral("127.0.0.256"), -1, true, {111, 110, 109, 108, 107, 106, 105, 104, 103, 102}});
    steps.push_back({address(109), -1, false, {109, 111, 110, 108, 107, 106, 105, 104, 103, 102}});
    steps.push_back({QString(), 2, false, {110, 109, 111, 108, 107, 106, 105, 104, 103, 102}});

    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed.left(40).toStdString() + " " + std::to_string(step.listItem));
        prompter.texts.clear();
        const std::uint32_t before = link->GetQrCCPtr()->DeviceIP.load();
        if (step.listItem >= 0) {
            // A click on the item in the opened drop-down list.
            QComboBox* combo = toolbar->IPCombo();
            combo->showPopup();
            ProcessEvents();
            QAbstractItemView* list = combo->view();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(combo->model()->index(step.listItem, 0)).center());
            ProcessEvents();
        } else {
            EnterAddress(step.typed);
            ProcessEvents();
        }
        QStringList history;
        for (int last : step.history) history << address(last);
        EXPECT_EQ(frame->m_lstIPHistory, history);
        EXPECT_EQ(ComboItems(toolbar->IPCombo()), history);
        if (!step.refused) {
            EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join(QLatin1Char('|')).toStdString();
            std::uint32_t tried = 0;
            ASSERT_TRUE(qr::ParseIPv4(history[0].toStdString(), tried));
            EXPECT_EQ(link->GetQrCCPtr()->DeviceIP.load(), tried);
            EXPECT_EQ(State(), qr::LINK_CONNECTING);
        } else {
            EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("Invalid receiver address: ") + step.typed});
            EXPECT_EQ(link->GetQrCCPtr()->DeviceIP.load(), before);
        }
    }
    // An empty combo and no pending address: nothing happens.
    prompter.texts.clear();
    EnterAddress(QString());
    ProcessEvents();
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_EQ(frame->m_lstIPHistory.size(), 10);
}

// Eleven receivers side by side, each typed into the combo with Enter: the eleventh
// drops the first from the history, and the combo goes on showing the eleventh, the
// receiver connected to. Enter in the combo then connects to the eleventh again; no
// receiver of the history before it hears anything.
TEST_F(FrameConnectTest, AfterTheHistoryDropsAnAddressEnterConnectsToTheLastOneEntered) {
    constexpr int kReceivers = CMainFrame::kIPHistorySize + 1;
    std::vector<std::string> addresses, names;
    for (int i = 0; i < kReceivers; ++i) {
        addresses.push_back("127.0.0." + std::to_string(i + 2));
        names.push_back("SIM-H" + std::to_string(i + 1));
    }
    for (int i = 0; i < kReceivers; ++i) AddSim(StandIn(addresses[i].c_str(), names[i].c_str(), 0));
    ASSERT_FALSE(HasFailure());
    Start();
    for (int i = 0; i < kReceivers; ++i) {
        SCOPED_TRACE(addresses[i]);
        EnterAddress(QString::fromStdString(addresses[i]));
        ASSERT_TRUE(WaitUntil([&] { return Count(*sims[i], qr::CMD_CONNECT) == 1; }));
        ASSERT_TRUE(WaitConnected());
        EXPECT_EQ(link->CopyDeviceSection(), names[i]);
        EXPECT_EQ(toolbar->IPCombo()->currentText().toStdString(), addresses[i]);
    }
    ASSERT_EQ(ComboItems(toolbar->IPCombo()).size(), CMainFrame::kIPHistorySize);
    EXPECT_FALSE(ComboItems(toolbar->IPCombo()).contains(QString::fromStdString(addresses[0])));
    // The one left last has heard its disconnect; from here on the others hear nothing.
    ASSERT_TRUE(WaitUntil([&] { return Count(*sims[kReceivers - 2], qr::CMD_DISCONNECT) == 1; }));
    std::vector<std::size_t> heard;
    for (int i = 0; i + 1 < kReceivers; ++i) heard.push_back(sims[i]->Journal().size());

    // Enter with nothing typed: the address the combo shows.
    QTest::keyClick(toolbar->IPCombo()->lineEdit(), Qt::Key_Return);
    const auto connectsSoFar = [&] {
        int n = 0;
        for (const auto& sim : sims) n += Count(*sim, qr::CMD_CONNECT);
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return connectsSoFar() > kReceivers; }));
    EXPECT_EQ(Count(*sims[kReceivers - 1], qr::CMD_CONNECT), 2);
    ASSERT_TRUE(WaitConnected());
    EXPECT_EQ(link->CopyDeviceSection(), names[kReceivers - 1]);
    EXPECT_EQ(toolbar->IPCombo()->currentText().toStdString(), addresses[kReceivers - 1]);
    EXPECT_EQ(frame->m_lstIPHistory.value(0).toStdString(), addresses[kReceivers - 1]);
    for (int i = 0; i + 1 < kReceivers; ++i) EXPECT_EQ(sims[i]->Journal().size(), heard[i]) << addresses[i];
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

    DiscoveryChoice choice(QStringLiteral("127.0.0.2"));
    qrplat::PostMessage(frame->Handle(), WM_COMMAND, ID_CONNECT, 0);
    ASSERT_TRUE(WaitUntil([&] { return choice.Done(); }));
    ASSERT_TRUE(WaitConnected());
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
