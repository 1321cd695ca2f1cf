// The main frame with a receiver stand-in on loopback: the status request of timer 2
// goes out only while connected, and closing while connected sends the disconnect
// before the frame's dialogs go and keeps the main window's rectangle.
#include <QDialog>
#include <QSettings>

#include <chrono>
#include <thread>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellTestSupport.h"
#include "receiversim/CReceiverSim.h"

using namespace qrex;
using namespace qrtest;
using namespace std::chrono_literals;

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

int CountCommands(const qrsim::CReceiverSim& sim, std::uint32_t cmd) {
    int n = 0;
    for (const auto& e : sim.Journal()) n += e.cmd == cmd ? 1 : 0;
    return n;
}

}  // namespace

class FrameLinkTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        sim = std::make_unique<qrsim::CReceiverSim>(SimOptions());
        std::string why;
        ASSERT_TRUE(sim->Start(&why)) << why;
        StartApp();
        frame = app->MainFrame();
    }
    void TearDown() override {
        ShellFixture::TearDown();
        sim.reset();
    }
    // What the connection handling does, up to the receiver's reply.
    void Connect() {
        qr::_QrCtrlCtx_t* cc = link->GetQrCCPtr();
        std::uint32_t address = 0;
        ASSERT_TRUE(qr::ParseIPv4(kSimAddress, address));
        cc->DeviceIP = address;
        ASSERT_EQ(link->BeginConnectedUDPThread(), qr::kQrDone);
        cc->LinkState = qr::LINK_CONNECTING;
        std::uint8_t port[2];
        qr::PutLE16(port, link->GetQrUCPtr()->DataPort.load());
        ASSERT_EQ(app->SendCmdAndPersist(qr::CMD_CONNECT, qr::RW_REQUEST, sizeof port, port, frame->Handle()),
                  qr::kQrDone);
        ASSERT_TRUE(sim->WaitForCommand(qr::CMD_CONNECT, std::nullopt, 2s));
        for (int i = 0; i < 200 && !sim->IsConnected(); ++i) std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(sim->IsConnected());
        sim->SetStreaming(false);
        MarkConnected();
    }

    std::unique_ptr<qrsim::CReceiverSim> sim;
    CMainFrame* frame = nullptr;
};

TEST_F(FrameLinkTest, StatusRequestGoesOutOnlyWhileConnected) {
    Connect();
    link->GetQrCCPtr()->LinkState = qr::LINK_LOST;
    frame->OnTimer(CMainFrame::kTimerStatus);
    link->GetQrCCPtr()->LinkState = qr::LINK_CONNECTED;
    frame->OnTimer(CMainFrame::kTimerStatus);
    const auto request = sim->WaitForCommand(qr::CMD_STATUS, std::nullopt, 2s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->subId, static_cast<std::uint32_t>(qr::RW_REQUEST));
    EXPECT_TRUE(request->payload.empty());
    // Datagrams from one socket arrive in order: a request from the first tick would
    // have come before the second one's.
    EXPECT_EQ(CountCommands(*sim, qr::CMD_STATUS), 1);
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
        disconnectBeforeDialogsWent = sim->WaitForCommand(qr::CMD_DISCONNECT, std::nullopt, 2s).has_value();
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
