// The receive threads over real sockets: what they accept, how the ring behaves under
// load, and how they stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "LinkTestSupport.h"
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

// Fragments in the largest stream frame: the receive thread's margin for a whole frame.
constexpr std::size_t kMaxFrameFragmentsForTest = 120;
// How far a sender may run ahead of the receive thread: far less than the socket's
// receive buffer holds, so the kernel drops nothing while the thread waits for a turn.
constexpr std::uint32_t kDatagramsInFlight = 64;

std::vector<std::uint8_t> Datagram(std::uint32_t cmd, std::uint32_t sub, std::size_t size, bool magic = true) {
    std::vector<std::uint8_t> d(size, 0);
    if (size >= 4) PutLE32(d.data(), magic ? kQrMagic : 0x12345678u);
    if (size >= 20) {
        PutLE32(d.data() + 4, cmd);
        PutLE32(d.data() + 8, sub);
        PutLE32(d.data() + 12, static_cast<std::uint32_t>(std::min<std::size_t>(size - 20, 1024)));
    }
    return d;
}

void SendFrom(UdpPeer& peer, std::uint16_t port, const std::vector<std::uint8_t>& d) {
    QrUdpSendTo(peer.Fd(), Addr("127.0.0.1"), port, d.data(), d.size());
}

}  // namespace

// Whether a datagram reaches the dispatcher, over the connected receiver's socket.
TEST(LinkThreads, ConnectedReceiverAcceptanceMatrix) {
    CQuorelMFC link(LoopbackConfig());
    RecordingWindow main, discovery;
    link.SetMainWndHandle(main.Handle());
    _QrCtrlCtx_t* cc = link.GetQrCCPtr();
    cc->CmdWnd[CMD_DISCOVER] = discovery.Handle();
    cc->DeviceIP = Addr("127.0.0.2");
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    const std::uint16_t port = link.GetQrUCPtr()->DataPort.load();
    UdpPeer device("127.0.0.2", 0), stranger("127.0.0.9", 0);

    struct Case {
        std::int32_t state;
        std::uint32_t cmd;  // 57: echo request, 0: discovery reply (sub-id 2)
        bool fromDevice;
        std::size_t size;
        bool magic;
        bool accepted;
    } cases[] = {
        {LINK_OFF, 57, true, 20, true, false},       {LINK_OFF, 0, true, 236, true, false},
        {LINK_CONNECTING, 57, true, 20, true, false}, {LINK_CONNECTING, 0, true, 236, true, true},
        {LINK_CONNECTED, 57, true, 20, true, true},   {LINK_CONNECTED, 0, true, 236, true, true},
        {LINK_LOST, 57, true, 20, true, true},        {LINK_CONNECTED, 57, false, 20, true, false},
        {LINK_CONNECTED, 57, true, 20, false, false}, {LINK_CONNECTED, 57, true, 19, true, false},
        {LINK_CONNECTED, 57, true, 1044, true, true}, {LINK_CONNECTED, 57, true, 1045, true, false},
        {LINK_CONNECTED, 0, false, 236, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << " cmd " << c.cmd << " device " << c.fromDevice
                                          << " size " << c.size << " magic " << c.magic);
        cc->LinkState = c.state;
        main.Clear();
        discovery.Clear();
        SendFrom(c.fromDevice ? device : stranger, port, Datagram(c.cmd, c.cmd == 0 ? 2 : 1, c.size, c.magic));
        RecordingWindow& target = c.cmd == 0 ? discovery : main;
        const qrplat::UINT msg = c.cmd == 0 ? WM_DISCOVERY_REPLY : WM_ECHO_REQUEST;
        EXPECT_EQ(target.WaitFor(msg, c.accepted ? std::chrono::milliseconds(kStandInWait) : 150ms).has_value(), c.accepted);
    }
    cc->LinkState = LINK_OFF;
    link.CloseConnectedUDPThread();
}

TEST(LinkThreads, DiscoveryReceiverCutsLongDatagramsToOneSlot) {
    CQuorelMFC link(LoopbackConfig());
    RecordingWindow discovery;
    link.GetQrCCPtr()->LinkState = LINK_CONNECTING;
    ASSERT_EQ(link.BeginBroadCastRxThread(), kQrDone);
    link.GetQrCCPtr()->CmdWnd[CMD_DISCOVER] = discovery.Handle();
    UdpPeer stranger("127.0.0.9", 0);
    std::size_t seenLength = 0;
    discovery.SetHook([&](const RecordingWindow::Message& m) -> qrplat::LRESULT {
        seenLength = reinterpret_cast<const DeviceStatus_t*>(m.lParam)->DataRate;
        return 0;
    });
    auto d = Datagram(0, 2, 1500);
    PutLE32(d.data() + 12, 1480);
    PutLE32(d.data() + 20 + 108, 77);  // DataRate field of the record
    SendFrom(stranger, kQrDiscoveryPort, d);
    ASSERT_TRUE(discovery.WaitFor(WM_DISCOVERY_REPLY, kStandInWait));
    EXPECT_EQ(seenLength, 77u);
}

TEST(LinkThreads, DataPortFailureIsReportedWhenEveryPortIsTaken) {
    LinkConfig config = LoopbackConfig();
    config.dataPortTries = 3;
    UdpPeer a("0.0.0.0", config.dataPortFirst), b("0.0.0.0", config.dataPortFirst + 1),
        c("0.0.0.0", config.dataPortFirst + 2);
    ASSERT_TRUE(a.Bound() && b.Bound() && c.Bound());
    CQuorelMFC link(config);
    std::vector<std::string> texts;
    link.SetErrorSink([&](const std::string& t) { texts.push_back(t); });
    link.GetQrCCPtr()->DeviceIP = Addr("127.0.0.2");
    EXPECT_EQ(link.BeginConnectedUDPThread(), kQrRefused);
    EXPECT_FALSE(link.IsConnectedUDPThreadRunning());
    EXPECT_EQ(texts, (std::vector<std::string>{"bind() Error", "Connect Port Fail"}));
    EXPECT_EQ(link.GetQrUCPtr()->DataPort.load(), config.dataPortFirst);
}

// While the dispatcher waits inside a sent message, packets pile up in the ring:
// none is overwritten, their order is kept and what does not fit is dropped.
TEST(LinkThreads, RingUnderLoadKeepsOrderAndDropsTheExcess) {
    CQuorelMFC link(LoopbackConfig());
    RecordingWindow main;
    link.SetMainWndHandle(main.Handle());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blocked{false};
    main.SetHook([&](const RecordingWindow::Message& m) -> qrplat::LRESULT {
        if (m.msg == WM_DATA_RATE && m.wParam == 0) {
            blocked = true;
            released.wait();
        }
        return 0;
    });
    _QrCtrlCtx_t* cc = link.GetQrCCPtr();
    cc->DeviceIP = Addr("127.0.0.2");
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    cc->LinkState = LINK_CONNECTED;
    const std::uint16_t port = link.GetQrUCPtr()->DataPort.load();
    UdpPeer device("127.0.0.2", 0);
    auto rate = [&](std::uint32_t value) {
        auto d = Datagram(CMD_DATA_RATE, 1, 24);
        PutLE32(d.data() + 20, value);
        SendFrom(device, port, d);
    };
    rate(0);
    ASSERT_TRUE(WaitUntil([&] { return blocked.load(); }));

    const CQrPacketRing& ring = link.GetQrUCPtr()->RxRing;
    // Datagrams the receive thread has taken in or turned away, the held one included.
    const auto seen = [&] {
        const auto c = ring.GetCounts();
        return c.pushed + c.dropped;
    };
    constexpr std::uint32_t kSent = 6000;
    for (std::uint32_t v = 1; v <= kSent; ++v) {
        rate(v);
        // What waits in the socket stays well inside its buffer, however seldom the
        // receive thread gets a processor.
        if (v % kDatagramsInFlight == 0) {
            ASSERT_TRUE(WaitUntil([&] { return seen() + kDatagramsInFlight > v; }));
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return seen() == kSent + 1; })) << "the receive thread saw " << seen();
    EXPECT_EQ(ring.Size(), CQrPacketRing::kSlots);
    // The counts: the packet being handled and a full ring taken in, the rest dropped.
    const auto counts = ring.GetCounts();
    EXPECT_EQ(counts.highWater, CQrPacketRing::kSlots);
    EXPECT_EQ(counts.pushed, CQrPacketRing::kSlots + 1);
    EXPECT_EQ(counts.dropped, kSent - CQrPacketRing::kSlots);
    release.set_value();
    // The processing thread takes packets out in batches before it dispatches them: an
    // empty ring does not mean they were handled. Wait for the reports themselves.
    const auto reported = [&] {
        std::vector<std::uint32_t> values;
        for (const auto& m : main.Messages()) {
            if (m.msg == WM_DATA_RATE && m.wParam != 0) values.push_back(static_cast<std::uint32_t>(m.wParam));
        }
        return values;
    };
    EXPECT_TRUE(WaitUntil([&] { return reported().size() >= CQrPacketRing::kSlots; }));
    const std::vector<std::uint32_t> values = reported();
    EXPECT_EQ(values.size(), CQrPacketRing::kSlots);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
    EXPECT_EQ(values.front(), 1u);
    cc->LinkState = LINK_OFF;
    link.CloseConnectedUDPThread();
}

// When the processing thread falls behind a stream, the receive thread lets in only
// stream frames that fit the ring whole: nothing is dropped inside the ring, and every
// frame that reached the processing thread becomes a spectrum.
TEST(LinkThreads, AnOverloadedLinkTakesWholeStreamFramesOnly) {
    CQuorelMFC link(LoopbackConfig());
    RecordingWindow main;
    link.SetMainWndHandle(main.Handle());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blocked{false};
    main.SetHook([&](const RecordingWindow::Message& m) -> qrplat::LRESULT {
        if (m.msg == WM_DATA_RATE) {
            blocked = true;
            released.wait();
        }
        return 0;
    });
    _QrCtrlCtx_t* cc = link.GetQrCCPtr();
    cc->DeviceIP = Addr("127.0.0.2");
    link.SetDevStatusField(&DeviceStatus_t::RunState, 5);
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    cc->LinkState = LINK_CONNECTED;
    const std::uint16_t port = link.GetQrUCPtr()->DataPort.load();
    UdpPeer device("127.0.0.2", 0);
    SendFrom(device, port, Datagram(CMD_DATA_RATE, 1, 24));
    ASSERT_TRUE(WaitUntil([&] { return blocked.load(); }));

    // Frames of the default plan, 2000 points in 8 fragments, far more than the ring holds.
    constexpr int kFragments = 8;
    constexpr int kFrames = 1000;
    const CQrPacketRing& ring = link.GetQrUCPtr()->RxRing;
    // Fragments the receive thread has taken in or turned away (a frame turned away
    // counts whole from its first fragment), the rate report left out.
    const auto seen = [&] { return ring.GetCounts().pushed - 1 + kFragments * link.FramesTurnedAway(); };
    for (int f = 0; f < kFrames; ++f) {
        for (int s = 0; s < kFragments; ++s) SendFrom(device, port, Datagram(CMD_STREAM_CAPTURE, 5 + s, 1044));
        // What waits in the socket stays well inside its buffer, however seldom the
        // receive thread gets a processor.
        const std::uint64_t sent = static_cast<std::uint64_t>(f + 1) * kFragments;
        if (sent % kDatagramsInFlight == 0) {
            ASSERT_TRUE(WaitUntil([&] { return seen() + kDatagramsInFlight >= sent; }));
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return seen() == std::uint64_t{kFrames} * kFragments; }))
        << "the receive thread saw " << seen() << " fragments";
    const auto counts = ring.GetCounts();
    EXPECT_EQ(counts.dropped, 0u);
    EXPECT_GT(counts.pushed, CQrPacketRing::kSlots - 2 * kMaxFrameFragmentsForTest);  // it did fill up
    EXPECT_EQ((counts.pushed - 1) % kFragments, 0u);  // the rate report, then whole frames
    const std::size_t frames = (counts.pushed - 1) / kFragments;

    release.set_value();
    // The processing thread takes packets out in batches before it dispatches them: an
    // empty ring does not mean they were handled. Wait for what is counted.
    const auto count = [&](qrplat::UINT msg) { return main.Count(msg); };
    EXPECT_TRUE(WaitUntil([&] { return count(WM_SETTINGS_APPLIED) + count(WM_SPECTRUM_DATA) >= frames; }));
    // The first whole frame applies the pending settings instead of making a spectrum.
    EXPECT_EQ(count(WM_SETTINGS_APPLIED) + count(WM_SPECTRUM_DATA), frames);
    EXPECT_EQ(count(WM_SETTINGS_APPLIED), 1u);
    cc->LinkState = LINK_OFF;
    link.CloseConnectedUDPThread();
}

TEST(LinkThreads, CloseReturnsPromptlyWhileTheThreadWaitsForData) {
    CQuorelMFC link(LoopbackConfig());
    link.GetQrCCPtr()->DeviceIP = Addr("127.0.0.2");
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    std::this_thread::sleep_for(100ms);  // the thread is inside its wait
    const auto start = std::chrono::steady_clock::now();
    link.CloseConnectedUDPThread();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(link.IsConnectedUDPThreadRunning());
}

// Discover, connect, live lines, echo and link drop against the stand-in.
TEST(LinkThreads, EndToEndWithTheStandIn) {
    qrsim::SimOptions o = SimAt("127.0.0.2", "SIM-E2E", 9);
    o.secondMs = 50;
    o.echoIntervalSeconds = 2;
    o.fps = 10;
    qrsim::CReceiverSim sim(o);
    ASSERT_TRUE(sim.Start());
    CQuorelMFC link(LoopbackConfig());
    RecordingWindow main;
    link.SetMainWndHandle(main.Handle());
    std::atomic<std::uint32_t> discovered{0};
    main.SetHook([&](const RecordingWindow::Message& m) -> qrplat::LRESULT {
        if (m.msg == WM_DISCOVERY_REPLY) {
            discovered = reinterpret_cast<const DeviceStatus_t*>(m.lParam)->SourceIP;
        } else if (m.msg == WM_ECHO_REQUEST) {  // as the main frame does
            link.QrAddCmd(CMD_ECHO, RW_ECHO_ANSWER, 0, nullptr, qrplat::kNullWnd);
        }
        return 0;
    });
    _QrCtrlCtx_t* cc = link.GetQrCCPtr();
    cc->LinkState = LINK_CONNECTING;
    ASSERT_EQ(link.BeginBroadCastRxThread(), kQrDone);
    link.QrSendtoBroadCast(CMD_DISCOVER, RW_DISCOVER, 0, nullptr, main.Handle());
    ASSERT_TRUE(main.WaitFor(WM_DISCOVERY_REPLY, kStandInWait));
    link.CloseBroadCastRxThread();

    cc->DeviceIP = discovered.load();
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    std::uint8_t port[2];
    PutLE16(port, link.GetQrUCPtr()->DataPort.load());
    ASSERT_EQ(link.QrAddCmd(CMD_CONNECT, RW_REQUEST, 2, port, main.Handle()), kQrDone);
    ASSERT_TRUE(main.WaitFor(WM_LINK_STATE2, kStandInWait));
    cc->LinkState = LINK_CONNECTED;
    ASSERT_EQ(link.QrAddCmd(CMD_STATUS, RW_REQUEST, 0, nullptr, main.Handle()), kQrDone);
    EXPECT_TRUE(sim.WaitForCommand(CMD_STATUS, std::nullopt, kStandInWait));

    auto power = main.WaitFor(WM_POWER_DATA, kStandInWait);
    ASSERT_TRUE(power);
    EXPECT_EQ(power->wParam, static_cast<qrplat::WPARAM>(RW_POWER_LIVE));
    ASSERT_TRUE(main.WaitFor(WM_GPS_DATA, kStandInWait));
    EXPECT_EQ(link.GetQrUCPtr()->GpsInfo.Valid, 1);
    EXPECT_NEAR(link.GetQrUCPtr()->GpsInfo.Latitude, o.track.startLatitude, 0.01);

    // The stand-in asks every two of its seconds; the answer goes back as sub-id 156.
    ASSERT_TRUE(main.WaitFor(WM_ECHO_REQUEST, kStandInWait));
    EXPECT_TRUE(sim.WaitForCommand(CMD_ECHO, RW_ECHO_ANSWER, kStandInWait));
    EXPECT_GE(sim.EchoAnswers(), 1);

    sim.DropLink(CMD_DISCONNECT);
    auto lost = main.WaitFor(WM_LINK_STATE2, kStandInWait);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->wParam, static_cast<qrplat::WPARAM>(LINK_LOST));
    cc->LinkState = LINK_OFF;
    link.CloseConnectedUDPThread();
}

// A receiver that stops sending anything (no drop message) is reported lost once the
// silence passes the limit, once only, while one that keeps talking never is.
TEST(LinkThreads, ASilentReceiverIsReportedLostOnceAfterTheLimit) {
    // Long enough that a loaded machine's scheduling never looks like silence.
    constexpr auto kLimit = 1000ms;
    qrsim::SimOptions o = SimAt("127.0.0.2", "SIM-Q", 0);
    o.secondMs = 50;
    o.fps = 10;
    o.echoIntervalSeconds = 0;
    qrsim::CReceiverSim sim(o);
    ASSERT_TRUE(sim.Start());
    CQuorelMFC link(LoopbackConfig());
    EXPECT_EQ(link.SilenceLimit().count(), kLinkSilenceLimitMs);
    link.SetSilenceLimit(kLimit);
    RecordingWindow main;
    link.SetMainWndHandle(main.Handle());
    _QrCtrlCtx_t* cc = link.GetQrCCPtr();
    cc->DeviceIP = Addr("127.0.0.2");
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    cc->LinkState = LINK_CONNECTING;
    std::uint8_t port[2];
    PutLE16(port, link.GetQrUCPtr()->DataPort.load());
    ASSERT_EQ(link.QrAddCmd(CMD_CONNECT, RW_REQUEST, 2, port, main.Handle()), kQrDone);
    ASSERT_TRUE(main.WaitFor(WM_LINK_STATE, kStandInWait));
    cc->LinkState = LINK_CONNECTED;

    // Frames and power lines keep coming: no report, however long.
    std::this_thread::sleep_for(3 * kLimit);
    EXPECT_EQ(main.Count(WM_LINK_STATE), 1u);
    EXPECT_LT(link.SinceLastHeard(), kLimit);

    sim.SetSilent(true);
    const auto lost = main.WaitFor(WM_LINK_STATE, kStandInWait);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->wParam, static_cast<qrplat::WPARAM>(LINK_LOST));
    EXPECT_GE(link.SinceLastHeard(), kLimit);  // counted from its last datagram
    // Still state 2 until the application takes the report: it is not repeated.
    std::this_thread::sleep_for(3 * kLimit);
    EXPECT_EQ(main.Count(WM_LINK_STATE), 2u);
    EXPECT_EQ(main.Count(WM_LINK_STATE2), 0u);  // first generation

    // A new connection is watched afresh.
    cc->LinkState = LINK_OFF;
    link.CloseConnectedUDPThread();
    sim.SetSilent(false);
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    cc->LinkState = LINK_CONNECTING;
    PutLE16(port, link.GetQrUCPtr()->DataPort.load());
    ASSERT_EQ(link.QrAddCmd(CMD_CONNECT, RW_REQUEST, 2, port, main.Handle()), kQrDone);
    ASSERT_TRUE(main.WaitFor(WM_LINK_STATE, kStandInWait));
    cc->LinkState = LINK_CONNECTED;
    sim.SetSilent(true);
    const auto lostAgain = main.WaitFor(WM_LINK_STATE, kStandInWait);
    ASSERT_TRUE(lostAgain);
    EXPECT_EQ(lostAgain->wParam, static_cast<qrplat::WPARAM>(LINK_LOST));
    cc->LinkState = LINK_OFF;
    link.CloseConnectedUDPThread();
}
