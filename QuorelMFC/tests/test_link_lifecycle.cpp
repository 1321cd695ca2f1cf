#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <type_traits>

#include "LinkTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "platform/RecordingWindow.h"
#include "receiversim/CReceiverSim.h"

using namespace qr;
using namespace qrtest;
using namespace std::chrono_literals;

// The status record is reached outside the link only through its locked accessors: a
// field of it, the record itself or a copy of its place in the context do not compile.
template <class Context>
concept ReachesStatusField = requires(Context& c) { c.DevStatus.RecordFreq; };
template <class Context>
concept ReachesStatusRecord = requires(Context& c) { c.DevStatus.m_Record; };
// The const context is checked too, so read-only access to the fields is also shut out.
static_assert(!ReachesStatusField<_QrCtrlCtx_t> && !ReachesStatusField<const _QrCtrlCtx_t>);
static_assert(!ReachesStatusRecord<_QrCtrlCtx_t>);
static_assert(!std::is_copy_constructible_v<CQrDevStatusSlot> && !std::is_copy_assignable_v<CQrDevStatusSlot>);
static_assert(!std::is_convertible_v<CQrDevStatusSlot&, DeviceStatus_t&>);

// The observer is handed the write itself as a callable and applies it to a copy, which shows
// exactly what was written.
TEST(LinkLifecycle, TheStoreObserverHearsOnlyItsOwnThreadsFieldWrites) {
    CQuorelMFC link(LoopbackConfig());
    DeviceStatus_t copy{};
    int told = 0;
    link.SetStoreObserver([&](const std::function<void(DeviceStatus_t&)>& sameWrite) {
        ++told;
        sameWrite(copy);
    });
    // One field write from the test thread is heard once and changes only RecordRange in the copy.
    link.SetDevStatusField(&DeviceStatus_t::RecordRange, -420);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(copy.RecordRange, -420);
    EXPECT_EQ(copy.RecordFreq, 0u) << "only the field written";
    // The link's own threads (and whole-record edits) are not heard.
    std::thread other([&] { link.SetDevStatusField(&DeviceStatus_t::RunState, 2); });
    other.join();
    link.EditDevStatus([](DeviceStatus_t& s) { s.RecordFreq = 600'000'000; });
    EXPECT_EQ(told, 1);
    // Clearing the observer stops the notices, but writes still reach the record.
    link.SetStoreObserver(nullptr);
    link.SetDevStatusField(&DeviceStatus_t::RecordRange, -100);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(link.CopyDevStatus().RecordRange, -100);
}

// Each of fifty fresh links starts with no command window and no receive thread running.
TEST(LinkLifecycle, ConstructAndDestroyManyTimes) {
    for (int i = 0; i < 50; ++i) {
        auto link = std::make_unique<CQuorelMFC>(LoopbackConfig());
        EXPECT_EQ(link->GetQrCCPtr()->CmdWnd[0].load(), qrplat::kNullWnd);
        EXPECT_FALSE(link->IsBroadCastRxThreadRunning());
        EXPECT_FALSE(link->IsConnectedUDPThreadRunning());
    }
}

// Starting the discovery receiver leaves both context pointers where they were. Destroying the
// link while the receiver runs must return within a second.
TEST(LinkLifecycle, DestructorStopsReceiveThreadsThatAreStillRunning) {
    auto link = std::make_unique<CQuorelMFC>(LoopbackConfig());
    const _QrCtrlCtx_t* before = link->GetQrCCPtr();
    const QrUpdateCtx_t* ubefore = link->GetQrUCPtr();
    ASSERT_EQ(link->BeginBroadCastRxThread(), kQrDone);
    EXPECT_TRUE(link->IsBroadCastRxThreadRunning());
    EXPECT_EQ(link->GetQrCCPtr(), before);
    EXPECT_EQ(link->GetQrUCPtr(), ubefore);
    const auto start = std::chrono::steady_clock::now();
    link.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(LinkLifecycle, DiscoveryReachesTheStandInFromTheDiscoveryPort) {
    qrsim::CReceiverSim sim(SimAt("127.0.0.2", "SIM-A"));
    ASSERT_TRUE(sim.Start());
    CQuorelMFC link(LoopbackConfig());
    qrplat::RecordingWindow window;
    std::string name;
    std::uint32_t source = 0;
    window.SetHook([&](const qrplat::RecordingWindow::Message& m) -> qrplat::LRESULT {
        if (m.msg == WM_DISCOVERY_REPLY) {  // the record lives only during the call
            const auto* status = reinterpret_cast<const DeviceStatus_t*>(m.lParam);
            name = std::string(DeviceStatusName(*status));
            source = status->SourceIP;
        }
        return 0;
    });

    // Without the discovery receiver there is no socket to send from: nothing goes out,
    // but the reply window is recorded.
    EXPECT_EQ(link.QrSendtoBroadCast(CMD_DISCOVER, RW_DISCOVER, 0, nullptr, window.Handle()), kQrDone);
    EXPECT_EQ(link.GetQrCCPtr()->CmdWnd[CMD_DISCOVER].load(), window.Handle());
    EXPECT_FALSE(sim.WaitForCommand(CMD_DISCOVER, std::nullopt, 300ms));

    link.GetQrCCPtr()->LinkState = LINK_CONNECTING;
    ASSERT_EQ(link.BeginBroadCastRxThread(), kQrDone);
    EXPECT_EQ(link.QrSendtoBroadCast(CMD_DISCOVER, RW_DISCOVER, 0, nullptr, window.Handle()), kQrDone);
    auto request = sim.WaitForCommand(CMD_DISCOVER, std::nullopt, kStandInWait);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->subId, static_cast<std::uint32_t>(RW_DISCOVER));
    EXPECT_EQ(request->sourcePort, kQrDiscoveryPort);
    EXPECT_TRUE(request->payload.empty());

    // The reply goes to the window passed to the send and carries the simulator's name and its own
    // address.
    ASSERT_TRUE(window.WaitFor(WM_DISCOVERY_REPLY, kStandInWait));
    EXPECT_EQ(name, "SIM-A");
    EXPECT_EQ(source, Addr("127.0.0.2"));
    link.CloseBroadCastRxThread();
    EXPECT_FALSE(link.IsBroadCastRxThreadRunning());
}

// The connect payload is the link's data port as two little-endian bytes. The simulator keeps that
// port, and the link stores its status and reports the link as connected.
TEST(LinkLifecycle, ConnectIsAnsweredWithTheStandInsStatus) {
    qrsim::CReceiverSim sim(SimAt("127.0.0.2", "SIM-B", 9));
    ASSERT_TRUE(sim.Start());
    CQuorelMFC link(LoopbackConfig());
    qrplat::RecordingWindow main;
    link.SetMainWndHandle(main.Handle());

    _QrCtrlCtx_t* cc = link.GetQrCCPtr();
    // The device address is set before the connected receiver starts, and that start binds the
    // data port read below.
    cc->DeviceIP = Addr("127.0.0.2");
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    cc->LinkState = LINK_CONNECTING;
    const std::uint16_t port = link.GetQrUCPtr()->DataPort.load();
    std::uint8_t payload[2];
    PutLE16(payload, port);
    ASSERT_EQ(link.QrAddCmd(CMD_CONNECT, RW_REQUEST, sizeof payload, payload, main.Handle()), kQrDone);

    auto state = main.WaitFor(WM_LINK_STATE2, kStandInWait);  // model 9 is second generation
    ASSERT_TRUE(state);
    EXPECT_EQ(state->wParam, static_cast<qrplat::WPARAM>(LINK_CONNECTED));
    EXPECT_EQ(sim.HostDataPort(), port);
    EXPECT_EQ(link.CopyDeviceSection(), "SIM-B");
    EXPECT_EQ(link.CopyDevStatus().ProductCatalog, 9u);
    EXPECT_EQ(link.CopyDevStatus().SourceIP, Addr("127.0.0.2"));
    EXPECT_EQ(link.CopyDevStatus().RunState, 0u);

    // The link is switched off before its receiver is closed. Closing puts the data port back to
    // the first one and leaves the ring empty.
    cc->LinkState = LINK_OFF;
    link.CloseConnectedUDPThread();
    EXPECT_EQ(link.GetQrUCPtr()->DataPort.load(), kQrDataPortFirst);
    EXPECT_EQ(link.GetQrUCPtr()->RxRing.Size(), 0u);
}

// A socket bound to the first data port on every interface pushes the link onto the next port.
TEST(LinkLifecycle, BusyDataPortMovesToTheNextOne) {
    UdpPeer squatter("0.0.0.0", kQrDataPortFirst);
    ASSERT_TRUE(squatter.Bound());
    CQuorelMFC link(LoopbackConfig());
    link.GetQrCCPtr()->DeviceIP = Addr("127.0.0.2");
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    EXPECT_EQ(link.GetQrUCPtr()->DataPort.load(), kQrDataPortFirst + 1);
    EXPECT_EQ(link.GetQrUCPtr()->PortBound.load(), 1);
}
