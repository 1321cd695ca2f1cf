// The main frame with a receiver stand-in on loopback: the status request of timer 2
// goes out only while connected, and closing while connected sends the disconnect
// before the frame's dialogs go and keeps the main window's rectangle.
#include <QDialog>
#include <QSettings>

#include <chrono>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellTestSupport.h"
#include "StandInLink.h"
#include "receiversim/CReceiverSim.h"

using namespace qrex;
using namespace qrtest;

namespace {

const char* const kSimAddress = "127.0.0.2";

qrsim::SimOptions SimOptions() {
    qrsim::SimOptions o;
    o.bindAddress = kSimAddress;
    o.deviceName = "SIM-F";
    o.productCatalog = 0;
    o.echoIntervalSeconds = 0;
    return o;
}

}  // namespace

class FrameLinkTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        StopTestUnless(StartStandIn(SimOptions(), sim));
        StartApp();
        frame = app->MainFrame();
    }
    void TearDown() override {
        ShellFixture::TearDown();
        sim.reset();
    }
    // What the connection handling does, up to the receiver's reply, and the frame's
    // own handling of that reply.
    void Connect() {
        StopTestUnless(ConnectLinkToStandIn(*app, *sim, frame->Handle()));
        sim->SetStreaming(false);
        StopTestUnless(SettleConnectedStart(*app, *sim));
    }

    std::unique_ptr<qrsim::CReceiverSim> sim;
    CMainFrame* frame = nullptr;
};

TEST_F(FrameLinkTest, StatusRequestGoesOutOnlyWhileConnected) {
    Connect();
    const std::size_t before = sim->Journal().size();
    link->GetQrCCPtr()->LinkState = qr::LINK_LOST;
    frame->OnTimer(CMainFrame::kTimerStatus);
    link->GetQrCCPtr()->LinkState = qr::LINK_CONNECTED;
    frame->OnTimer(CMainFrame::kTimerStatus);
    // Datagrams from one socket arrive in order: what the ticks sent is in before the
    // marker (itself a status request, the last entry).
    std::size_t end = 0;
    ASSERT_TRUE(AwaitSentSoFar(*app, *sim, end));
    const auto journal = sim->Journal();
    std::vector<qrsim::SimJournalEntry> requests;
    for (std::size_t i = before; i + 1 < end; ++i) {
        if (journal[i].cmd == qr::CMD_STATUS) requests.push_back(journal[i]);
    }
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].subId, static_cast<std::uint32_t>(qr::RW_REQUEST));
    EXPECT_TRUE(requests[0].payload.empty());
    EXPECT_EQ(link->GetQrCCPtr()->CmdWnd[qr::CMD_STATUS].load(), frame->Handle());
}

TEST_F(FrameLinkTest, ClosingWhileConnectedDisconnectsFirstAndKeepsTheRectangle) {
    Connect();
    frame->setGeometry(120, 90, 700, 500);
    ProcessEvents();
    const QRect where = frame->geometry();
    bool disconnectBeforeDialogsWent = false;
    int linkStateThen = -1;
    QObject::connect(frame->m_pDlgSetting, &QObject::destroyed, [&] {
        disconnectBeforeDialogsWent = sim->WaitForCommand(qr::CMD_DISCONNECT, std::nullopt, std::chrono::milliseconds(kStandInSettleMs)).has_value();
        linkStateThen = link->GetQrCCPtr()->LinkState.load();
    });
    QPointer<CMainFrame> watch(frame);
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(disconnectBeforeDialogsWent);
    EXPECT_EQ(linkStateThen, qr::LINK_OFF);
    EXPECT_EQ(frame->StatusBar()->PaneText(1), "Disconnected");
    EXPECT_FALSE(link->IsConnectedUDPThreadRunning());
    ProcessEvents();
    EXPECT_FALSE(watch);
    EXPECT_EQ(app->m_rcWindow[0], QrRect::FromQRect(where));
    StopApp();
    QSettings store("Dravinol", "QuorelEx");
    EXPECT_EQ(store.value("QrMainPos/Left").toInt(), where.left());
    EXPECT_EQ(store.value("QrMainPos/Top").toInt(), where.top());
    EXPECT_EQ(store.value("QrMainPos/Right").toInt(), where.left() + where.width());
    EXPECT_EQ(store.value("QrMainPos/Bottom").toInt(), where.top() + where.height());
}
