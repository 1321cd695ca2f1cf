// A stand-in on drive folders of a test's own, connected to a fake host, with the
// exchange helpers the service tests share.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "QrTestKit/QrTestDir.h"
#include "SimTestHost.h"
#include "receiversim/CReceiverSim.h"
#include "receiversim/SimRecords.h"

namespace simtest {

using Key = std::pair<std::uint32_t, std::uint32_t>;  // command id, sub-id
using Keys = std::vector<Key>;

// Reduces each packet to its command and sub-id, so a test can compare a whole exchange in order
// with one EXPECT_EQ against a Keys list, whatever the payloads hold.
inline Keys KeysOf(const std::vector<Packet>& packets) {
    Keys keys;
    for (const Packet& p : packets) keys.emplace_back(p.cmd, p.sub);
    return keys;
}

// Builds a zero-filled request of kListRequestSize bytes: the tree item as a little-endian word at
// offset 0, and the path as UTF-16LE with no terminator at kListRequestPathOffset, so the bytes
// after the path stay zero. The path must fit between that offset and the end, because std::copy
// does not check.
inline std::vector<std::uint8_t> ListRequest(std::uint32_t item, const std::string& path) {
    std::vector<std::uint8_t> r(qrsim::kListRequestSize, 0);
    qr::PutLE32(r.data(), item);
    const auto units = qr::QrUtf8ToUtf16Le(path, false);
    std::copy(units.begin(), units.end(), r.begin() + qrsim::kListRequestPathOffset);
    return r;
}

class SimService : public ::testing::Test {
protected:
    // Takes Quiet() and shortens the simulated second to 10 ms, so per-second work arrives
    // quickly. It also sets a record IQ rate of 8000.
    static qrsim::SimOptions Options() {
        qrsim::SimOptions o = Quiet();
        o.secondMs = 10;
        o.recordIqRate = 8000;
        return o;
    }

    void Start(qrsim::SimOptions o = Options()) {
        o.drivesFolder = drives.string();
        o.log = [this](std::string_view line) {
            std::lock_guard lock(logMutex);
            log.emplace_back(line);
        };
        sim = std::make_unique<qrsim::CReceiverSim>(o);
        ASSERT_TRUE(sim->Start());
        ASSERT_TRUE(host.Bound());
        host.Connect();
        ASSERT_TRUE(host.Expect(qr::CMD_CONNECT));
        sim->SetStreaming(false);
        // The host's first command: the idle-capture report follows.
        host.Send(qr::CMD_STATUS, qr::RW_REQUEST);
        ASSERT_TRUE(host.Expect(qr::CMD2_RECORD_END, qr::RW_REQUEST));
        // The result is dropped: whatever else arrives just after setup is swallowed, so it cannot
        // appear in the test's first Until.
        Quietly(20ms);
    }

    // For example, drive 'D' gives drives/D/QuorelData/Record.
    std::filesystem::path Record(char drive = 'D') const {
        return drives / std::string(1, drive) / "QuorelData" / "Record";
    }

    // What the receiver sends on its own every second, which an exchange leaves out.
    bool Background(const Packet& p) const {
        return (p.cmd == qr::CMD_POWER_LOG && p.sub == qr::RW_POWER_LIVE) ||
               (p.cmd == qr::CMD_GPS_LOG && p.sub == qr::RW_GPS_LIVE) || p.cmd == qr::CMD_ECHO ||
               p.cmd == qr::CMD_STREAM_CAPTURE || p.cmd == qr::CMD_STREAM_PLAY ||
               (p.cmd == qr::CMD_BBREC_STATUS && p.sub == qr::RW_BB_FRAME_TIME) ||
               (p.cmd == qr::CMD_EVTREC_TEXT && p.sub == qr::RW_EVT_STATUS_WORD) ||
               (p.cmd == qr::CMD_DISK_INFO && !keepDiskInfo);
    }

    // Packets until one with `last` arrived (included); empty when it never came.
    std::vector<Packet> Until(Key last, std::chrono::milliseconds timeout = kSimWait) {
        std::vector<Packet> got;
        const auto end = std::chrono::steady_clock::now() + timeout;
        // Receives in 20 ms slices until the deadline. When the key never comes, it records a
        // non-fatal failure with the key and the packet count, and returns what it gathered.
        while (std::chrono::steady_clock::now() < end) {
            auto p = host.Receive(20ms);
            if (!p || Background(*p)) continue;
            got.push_back(*p);
            if (p->cmd == last.first && p->sub == last.second) return got;
        }
        ADD_FAILURE() << "no " << last.first << "/" << last.second << " after " << got.size() << " packets";
        return got;
    }

    std::vector<Packet> Exchange(std::uint32_t cmd, std::vector<std::uint8_t> payload, Key last,
                                 std::chrono::milliseconds timeout = kSimWait) {
        host.Send(cmd, qr::RW_REQUEST, std::move(payload));
        return Until(last, timeout);
    }

    // Nothing but background for a while.
    std::vector<Packet> Quietly(std::chrono::milliseconds span) {
        std::vector<Packet> got;
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            auto p = host.Receive(10ms);
            if (p && !Background(*p)) got.push_back(*p);
        }
        return got;
    }

    bool Logged(const std::string& text) {
        std::lock_guard lock(logMutex);
        for (const std::string& line : log) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    qrtest::QrTestDir dir{"simservice"};
    std::filesystem::path drives = dir.Path() / "drives";
    bool keepDiskInfo = false;
    std::mutex logMutex;
    std::vector<std::string> log;
    FakeHost host;
    std::unique_ptr<qrsim::CReceiverSim> sim;  // last: it logs into the members above until it stops
};

}  // namespace simtest
