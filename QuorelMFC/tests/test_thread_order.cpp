// The two receive threads share one socket: whatever order a caller starts and stops
// them in, the link keeps working and no thread is left polling a dead socket.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <thread>

#include "LinkTestSupport.h"
#include "QuorelMFC/CQrUdpBatch.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "platform/RecordingWindow.h"
#include "receiversim/CReceiverSim.h"

using namespace qr;
using namespace qrtest;
using namespace std::chrono_literals;
using qrplat::RecordingWindow;

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Share of one core the whole process used over a quiet stretch; a thread spinning on a
// dead socket takes a full core.
double BusyShare(std::chrono::milliseconds stretch) {
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(stretch);
    return (ProcessCpuSeconds() - before) / (static_cast<double>(stretch.count()) / 1000.0);
}

constexpr double kIdleShare = 0.3;

class ThreadOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        qrsim::SimOptions o = SimAt("127.0.0.2", "SIM-ORD", 9);
        o.echoIntervalSeconds = 0;
        o.sendPreviewOnConnect = false;
        sim = std::make_unique<qrsim::CReceiverSim>(o);
        ASSERT_TRUE(sim->Start());
        link = std::make_unique<CQuorelMFC>(LoopbackConfig());
        link->SetMainWndHandle(main.Handle());
    }
    void TearDown() override {
        link.reset();
        sim.reset();
    }

    bool Discover() {
        link->GetQrCCPtr()->LinkState = LINK_CONNECTING;
        link->QrSendtoBroadCast(CMD_DISCOVER, RW_DISCOVER, 0, nullptr, main.Handle());
        return main.WaitFor(WM_DISCOVERY_REPLY, kStandInWait).has_value();
    }
    bool Connect() {
        _QrCtrlCtx_t* cc = link->GetQrCCPtr();
        cc->DeviceIP = Addr("127.0.0.2");
        cc->LinkState = LINK_CONNECTING;
        std::uint8_t port[2];
        PutLE16(port, link->GetQrUCPtr()->DataPort.load());
        if (link->QrAddCmd(CMD_CONNECT, RW_REQUEST, sizeof port, port, main.Handle()) != kQrDone) return false;
        auto state = main.WaitFor(WM_LINK_STATE2, kStandInWait);
        if (!state || state->wParam != static_cast<qrplat::WPARAM>(LINK_CONNECTED)) return false;
        sim->SetStreaming(false);
        cc->LinkState = LINK_CONNECTED;
        // A status request answered proves the data socket still receives.
        link->QrAddCmd(CMD_STATUS, RW_REQUEST, 0, nullptr, main.Handle());
        return sim->WaitForCommand(CMD_STATUS, std::nullopt, kStandInWait).has_value();
    }
    void Disconnect() {
        link->GetQrCCPtr()->LinkState = LINK_OFF;
        link->CloseConnectedUDPThread();
    }

    RecordingWindow main;
    std::unique_ptr<qrsim::CReceiverSim> sim;
    std::unique_ptr<CQuorelMFC> link;
};

}  // namespace

TEST_F(ThreadOrderTest, ConnectingWhileDiscoveryRunsEndsDiscovery) {
    ASSERT_EQ(link->BeginBroadCastRxThread(), kQrDone);
    ASSERT_TRUE(Discover());
    ASSERT_EQ(link->BeginConnectedUDPThread(), kQrDone);
    EXPECT_FALSE(link->IsBroadCastRxThreadRunning());
    EXPECT_TRUE(link->IsConnectedUDPThreadRunning());
    EXPECT_TRUE(Connect());
    EXPECT_LT(BusyShare(600ms), kIdleShare);
    // Closing discovery afterwards, as a dialog's exit does, leaves the link alone.
    link->CloseBroadCastRxThread();
    link->QrAddCmd(CMD_STATUS, RW_REQUEST, 0, nullptr, main.Handle());
    EXPECT_TRUE(sim->WaitForCommand(CMD_STATUS, std::nullopt, kStandInWait));
    EXPECT_LT(BusyShare(600ms), kIdleShare);
    Disconnect();
}

TEST_F(ThreadOrderTest, DiscoveryIsRefusedWhileConnectedAndTheLinkGoesOn) {
    ASSERT_EQ(link->BeginConnectedUDPThread(), kQrDone);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(link->BeginBroadCastRxThread(), kQrRefused);
    EXPECT_FALSE(link->IsBroadCastRxThreadRunning());
    link->CloseBroadCastRxThread();
    link->CloseUDP_RxSocket();  // refused while the connected receiver polls it
    link->QrAddCmd(CMD_STATUS, RW_REQUEST, 0, nullptr, main.Handle());
    EXPECT_TRUE(sim->WaitForCommand(CMD_STATUS, std::nullopt, kStandInWait));
    EXPECT_LT(BusyShare(600ms), kIdleShare);
    Disconnect();
    // Once the link is down, discovery starts and finds the receiver.
    ASSERT_EQ(link->BeginBroadCastRxThread(), kQrDone);
    EXPECT_TRUE(Discover());
    link->CloseBroadCastRxThread();
    EXPECT_LT(BusyShare(600ms), kIdleShare);
}

TEST_F(ThreadOrderTest, DiscoveryClosedBeforeConnectingAndStartedAgainAfter) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(link->BeginBroadCastRxThread(), kQrDone);
        ASSERT_TRUE(Discover());
        link->CloseBroadCastRxThread();
        ASSERT_EQ(link->BeginConnectedUDPThread(), kQrDone);
        EXPECT_TRUE(Connect());
        Disconnect();
    }
    EXPECT_LT(BusyShare(600ms), kIdleShare);
}

// A receive call on a socket that is gone says so, so that a loop ends instead of spinning.
TEST(ReceiveOnDeadSocket, BothReceiveCallsReportTheFailure) {
    int fd = QrUdpOpen();
    ASSERT_NE(fd, kNoSocket);
    const int dead = fd;
    QrUdpClose(fd);
    std::array<std::uint8_t, 64> buffer{};
    QrUdpDatagram d;
    bool failed = false;
    EXPECT_FALSE(QrUdpReceive(dead, buffer.data(), buffer.size(), 50ms, d, &failed));
    EXPECT_TRUE(failed);
    CQrUdpBatch batch(4, 64);
    EXPECT_EQ(batch.Receive(dead, 50ms), 0u);
    EXPECT_TRUE(batch.SocketFailed());

    // A live socket that only times out is no failure.
    UdpPeer live("127.0.0.1", 0);
    ASSERT_TRUE(live.Bound());
    EXPECT_FALSE(QrUdpReceive(live.Fd(), buffer.data(), buffer.size(), 20ms, d, &failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(batch.Receive(live.Fd(), 20ms), 0u);
    EXPECT_FALSE(batch.SocketFailed());
}
