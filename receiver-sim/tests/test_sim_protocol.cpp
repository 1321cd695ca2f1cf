// The stand-in seen from the wire: a plain UDP socket plays the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrProtocol.h"
#include "QuorelMFC/QrText.h"
#include "QuorelMFC/QrUdp.h"
#include "SimTestHost.h"
#include "receiversim/CReceiverSim.h"

using namespace qrsim;
using namespace std::chrono_literals;

using namespace simtest;

TEST(SimProtocol, ConnectReportsStatusDiskAndIdleCapture) {
    CReceiverSim sim(Quiet());
    ASSERT_TRUE(sim.Start());
    FakeHost host;
    ASSERT_TRUE(host.Bound());
    host.Connect();
    auto status = host.Expect(qr::CMD_CONNECT);
    ASSERT_TRUE(status);
    ASSERT_EQ(status->payload.size(), qr::kDeviceStatusSize);
    EXPECT_EQ(qr::GetLE32(status->payload.data() + 168), 9u);
    // The host takes nothing but the connect reply until it has handled it; its first
    // command (the status request) brings the disk sizes and the idle-capture report.
    host.Send(qr::CMD_STATUS, qr::RW_REQUEST);
    EXPECT_TRUE(host.Expect(qr::CMD2_RECORD_END));  // host run state becomes idle capture
    EXPECT_TRUE(host.Expect(qr::CMD_DISK_INFO));
    EXPECT_EQ(sim.HostDataPort(), host.Port());
}

TEST(SimProtocol, AnswersOnlyWhatHasAnAnswer) {
    SimOptions o = Quiet();
    o.secondMs = 1e6;  // no log lines in the way
    CReceiverSim sim(o);
    ASSERT_TRUE(sim.Start());
    FakeHost host;
    host.Connect();
    ASSERT_TRUE(host.Expect(qr::CMD_CONNECT));
    sim.SetStreaming(false);
    host.Send(qr::CMD_STATUS, qr::RW_REQUEST);  // the host's first command: the disk sizes follow
    while (host.Receive(100ms)) {}  // what the connect brought along

    struct Case {
        std::uint32_t cmd, sub;
        std::vector<std::uint8_t> payload;
        std::optional<std::uint32_t> replyCmd, replySub;
    } cases[] = {
        {qr::CMD2_IQ_RATE + 1, 1, U32(10'000'000), qr::CMD2_IQ_RATE + 1, 1},
        {qr::CMD_RECORD_BW, 1, U32(1), qr::CMD_RECORD_BW, 1},
        {qr::CMD2_RECORD_START, 1, {}, qr::CMD2_RECORD_START, 1},
        {qr::CMD2_FILE_OPEN, 1, qr::QrUtf8ToUtf16Le("D:\\a.qpj", true), qr::CMD_DEVICE_ERROR, 1},  // no such file
        {qr::CMD_RECORD_NAME, 1, qr::QrUtf8ToUtf16Le("a", true), qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT},
        {qr::CMD_COPY_TO_DRIVE, 1, U32(3), qr::CMD_COPY_TO_DRIVE, 1},
        {qr::CMD_RENAME_TO, 1, {}, qr::CMD_RENAME_TO, 1},  // no rename-from before it: not done
        {qr::CMD_EVTREC_READY, 1, {}, qr::CMD_EVTREC_READY, 1},
        {qr::CMD_FILE_LIST, 1, std::vector<std::uint8_t>(524), qr::CMD_FILE_LIST, qr::RW_LIST_RESET},
        {qr::CMD_DISK_RESCAN, 1, {}, qr::CMD_DISK_INFO, 1},
        {qr::CMD_ECHO, qr::RW_ECHO_ANSWER, {}, std::nullopt, std::nullopt},  // never echoed back
        {qr::CMD_STATUS, 1, {}, qr::CMD_DISK_INFO, 1},
        {qr::CMD_RECORD_FREQ, 1, U32(100'000'000), std::nullopt, std::nullopt},
        {qr::CMD_CONSOLE, 1, qr::QrUtf8ToUtf16Le("ls", true), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        host.Send(c.cmd, c.sub, c.payload);
        ASSERT_TRUE(sim.WaitForCommand(c.cmd, c.sub, kSimWait));
        auto background = [](const Packet& p) {
            return p.cmd == qr::CMD_POWER_LOG || p.cmd == qr::CMD_GPS_LOG || p.cmd == qr::CMD_STREAM_CAPTURE;
        };
        auto reply = host.Receive(c.replyCmd ? kSimWait : 100ms);
        while (reply && background(*reply)) reply = host.Receive(100ms);
        ASSERT_EQ(reply.has_value(), c.replyCmd.has_value());
        if (!reply) continue;
        EXPECT_EQ(reply->cmd, *c.replyCmd);
        EXPECT_EQ(reply->sub, *c.replySub);
        if (c.cmd == qr::CMD_EVTREC_READY) {
            EXPECT_EQ(reply->length, 72u);
        }
        while (host.Receive(100ms)) {}  // the rest of a multi-packet answer
    }
    EXPECT_EQ(sim.EchoAnswers(), 1);
    EXPECT_EQ(sim.Status().RecordFreq, 100'000'000u);
    EXPECT_EQ(sim.Status().IQRate, 10'000'000u);

    // Calibration values are kept and read back by index.
    host.Send(qr::CMD_MODULE_CAL, qr::RW_CAL_SET1, U32(777));
    host.Send(qr::CMD_MODULE_CAL, qr::RW_CAL_GET1);
    auto cal = host.Expect(qr::CMD_MODULE_CAL);
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->sub, static_cast<std::uint32_t>(qr::RW_CAL_VALUE1));
    EXPECT_EQ(qr::GetLE32(cal->payload.data()), 777u);
}

TEST(SimProtocol, StreamsFramesSizedByTheHostsRateAndResolution) {
    CReceiverSim sim(Quiet());
    ASSERT_TRUE(sim.Start());
    FakeHost host;
    host.Send(qr::CMD2_IQ_RATE, 1, U32(10'000'000));  // before connect: still stored
    host.Connect();
    ASSERT_TRUE(host.Expect(qr::CMD_CONNECT));
    ASSERT_EQ(sim.PointCount(), 2000);  // 10 MHz at RBW index 1

    // Fragments 5..12 of one frame, each 1024 bytes; a frame is read from its first
    // fragment to its last one.
    auto collect = [&](std::uint32_t cmd) {
        std::vector<std::uint32_t> subs;
        while (auto p = host.Expect(cmd)) {
            if (p->sub == qr::RW_FRAGMENT_FIRST) subs.clear();
            subs.push_back(p->sub);
            EXPECT_EQ(p->length, 1024u);
            if (p->sub == 12) {
                // 8000 frame bytes: the last fragment carries 832 of them, then zeros.
                EXPECT_TRUE(std::all_of(p->payload.begin() + 832, p->payload.end(), [](auto b) { return b == 0; }));
                EXPECT_FALSE(std::all_of(p->payload.begin(), p->payload.begin() + 832, [](auto b) { return b == 0; }));
            }
            if (p->sub == 12 && subs.front() == qr::RW_FRAGMENT_FIRST) break;
        }
        return subs;
    };
    EXPECT_EQ(collect(qr::CMD_STREAM_CAPTURE), (std::vector<std::uint32_t>{5, 6, 7, 8, 9, 10, 11, 12}));

    sim.InjectFragmentFault({SimFragmentFault::SwapWithNext, 2});
    // The fault applies to the next whole frame; the frames sent before it may still
    // wait in the host's buffer, however many a slow host has left there.
    const std::vector<std::uint32_t> swapped{5, 6, 8, 7, 9, 10, 11, 12};
    std::vector<std::uint32_t> faulty;
    const auto end = std::chrono::steady_clock::now() + kSimWait;
    while (faulty != swapped && std::chrono::steady_clock::now() < end) faulty = collect(qr::CMD_STREAM_CAPTURE);
    EXPECT_EQ(faulty, swapped);

    // Full band: each step's index comes before its frame.
    host.Send(qr::CMD_SYSTEM_MODE, 1, U32(5));
    auto step = host.Expect(qr::CMD2_FULLBAND_STEP);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->sub, static_cast<std::uint32_t>(qr::RW_FULLBAND_STEP));
    auto fragment = host.Expect(qr::CMD_STREAM_FULLBAND);
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment->sub, 5u);
}

TEST(SimProtocol, SendsLogLinesEverySecondAndDropsTheLinkOnRequest) {
    SimOptions o = Quiet();
    o.echoIntervalSeconds = 2;
    CReceiverSim sim(o);
    ASSERT_TRUE(sim.Start());
    FakeHost host;
    host.Connect();
    sim.SetStreaming(false);
    // Frames sent before the stream stopped may come first, as many as the buffer held:
    // the wait is for five lines, not for a number of datagrams.
    std::vector<std::uint32_t> seen;
    const auto end = std::chrono::steady_clock::now() + kSimWait;
    while (seen.size() < 5 && std::chrono::steady_clock::now() < end) {
        auto p = host.Receive(200ms);
        if (p && (p->cmd == qr::CMD_POWER_LOG || p->cmd == qr::CMD_GPS_LOG || p->cmd == qr::CMD_ECHO)) {
            seen.push_back(p->cmd);
            if (p->cmd == qr::CMD_POWER_LOG) {
                EXPECT_EQ(p->sub, static_cast<std::uint32_t>(qr::RW_POWER_LIVE));
                EXPECT_EQ(qr::QrUtf16LeToUtf8(p->payload).rfind("$GAIN,", 0), 0u);
            }
        }
    }
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen[0], static_cast<std::uint32_t>(qr::CMD_POWER_LOG));  // a power line, then its sentence
    EXPECT_EQ(seen[1], static_cast<std::uint32_t>(qr::CMD_GPS_LOG));
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<std::uint32_t>(qr::CMD_ECHO)), seen.end());

    sim.DropLink(qr::CMD_LINK_CLOSED);
    EXPECT_TRUE(host.Expect(qr::CMD_LINK_CLOSED));
    EXPECT_FALSE(sim.IsConnected());
}

// The step the stand-in reports next, answering each with `answer` (none: silence).
namespace {

std::optional<std::uint32_t> NextStep(FakeHost& host) {
    auto p = host.Expect(qr::CMD2_FULLBAND_STEP, qr::RW_FULLBAND_STEP);
    if (!p) return std::nullopt;
    return p->Word();
}

}  // namespace

TEST(SimProtocol, FullBandGoesOnAtTheHostsWordAndWrapsAfterTheLastStep) {
    CReceiverSim sim(Quiet());
    ASSERT_TRUE(sim.Start());
    FakeHost host;
    host.Connect();
    ASSERT_TRUE(host.Expect(qr::CMD_CONNECT));
    std::vector<std::uint8_t> range = U32(48'000'000);
    const auto end = U32(240'000'000);  // four 48 MHz tiles
    range.insert(range.end(), end.begin(), end.end());
    host.Send(qr::CMD_FULLBAND_RANGE, qr::RW_REQUEST, range);
    host.Send(qr::CMD_SYSTEM_MODE, qr::RW_REQUEST, U32(5));

    // 1 goes on with the next step, the first again after the last.
    std::vector<std::uint32_t> steps;
    for (int i = 0; i < 6; ++i) {
        const auto k = NextStep(host);
        ASSERT_TRUE(k) << "step " << i;
        steps.push_back(*k);
        host.Send(qr::CMD2_FULLBAND_STEP, qr::RW_REQUEST, U32(1));
    }
    EXPECT_EQ(steps, (std::vector<std::uint32_t>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(sim.FullBandStepCount(), 4);

    // 0 starts the sweep again, wherever it stands.
    ASSERT_EQ(NextStep(host), 2u);
    host.Send(qr::CMD2_FULLBAND_STEP, qr::RW_REQUEST, U32(0));
    ASSERT_EQ(NextStep(host), 0u);

    // Without the host's word the step stays: no next step, only the receiver's query,
    // and the link's own answer (1) goes on.
    const auto query = host.Expect(qr::CMD2_FULLBAND_STEP, kSimWait);
    ASSERT_TRUE(query);
    EXPECT_EQ(query->sub, static_cast<std::uint32_t>(qr::RW_FULLBAND_QUERY));
    host.Send(qr::CMD2_FULLBAND_STEP, qr::RW_REQUEST, U32(1));
    EXPECT_EQ(NextStep(host), 1u);
}

TEST(SimProtocol, ASilentReceiverSendsNothingMoreButStillListens) {
    SimOptions o = Quiet();
    o.echoIntervalSeconds = 1;
    CReceiverSim sim(o);
    ASSERT_TRUE(sim.Start());
    FakeHost host;
    host.Connect();
    ASSERT_TRUE(host.Expect(qr::CMD_CONNECT));
    ASSERT_TRUE(host.Expect(qr::CMD_STREAM_CAPTURE));
    sim.SetSilent(true);
    host.Drain();
    host.Send(qr::CMD_STATUS, qr::RW_REQUEST);
    EXPECT_FALSE(host.Receive(500ms)) << "a silent receiver sent something";
    EXPECT_TRUE(sim.WaitForCommand(qr::CMD_STATUS, std::nullopt, kSimWait));
    EXPECT_TRUE(sim.IsConnected());
    sim.SetSilent(false);
    EXPECT_TRUE(host.Expect(qr::CMD_STREAM_CAPTURE));
}

TEST(SimProtocol, HeldCommandsWaitUnansweredAndGoInTheirOrderWhenLetGo) {
    SimOptions o = Quiet();
    o.secondMs = 1e6;  // no log lines in the way
    CReceiverSim sim(o);
    ASSERT_TRUE(sim.Start());
    FakeHost host;
    host.Connect();
    ASSERT_TRUE(host.Expect(qr::CMD_CONNECT));
    sim.SetStreaming(false);
    host.Send(qr::CMD_STATUS, qr::RW_REQUEST);
    host.Drain();
    sim.HoldCommands(true);
    host.Send(qr::CMD_RECORD_BW, 1, U32(1));
    host.Send(qr::CMD2_FILE_OPEN, 1, qr::QrUtf8ToUtf16Le("D:\\a.qpj", true));  // no such file
    EXPECT_FALSE(host.Receive(300ms)) << "a held command was answered";
    EXPECT_TRUE(sim.Journal().empty() || sim.Journal().back().cmd == qr::CMD_STATUS);
    sim.HoldCommands(false);
    auto first = host.Receive(kSimWait);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->cmd, qr::CMD_RECORD_BW);
    auto second = host.Receive(kSimWait);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->cmd, qr::CMD_DEVICE_ERROR);
}
