// A receiver stand-in of the test's own on loopback, a real link connected to it, a
// reply window and a main frame that notes what it is asked to do: what the scheduler's
// steps need, with the stand-in's journal as the record of what went out.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "QrTestKit/QrTestDir.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "platform/RecordingWindow.h"
#include "receiversim/CReceiverSim.h"
#include "schedule/IScheduleMainFrame.h"

namespace schedtest {

using namespace std::chrono_literals;

// How long a test waits for the stand-in or the link: it bounds a hang, not a speed.
inline constexpr auto kStandInWait = 30s;

// A loopback address no other test process takes.
inline std::string LinkTestAddress() {
    const unsigned pid = static_cast<unsigned>(::getpid());
    return "127.62." + std::to_string(pid / 250 % 250 + 1) + "." + std::to_string(pid % 250 + 2);
}

class FakeMainFrame : public qrex::IScheduleMainFrame {
public:
    void SetStatusPane(int pane, int value) override { Note("pane " + std::to_string(pane) + " " + std::to_string(value)); }
    void RunModeCommand(std::uint32_t id) override { Note("mode " + std::to_string(id)); }
    void UpdateLevelText(std::int32_t mode, std::int16_t v) override {
        Note("level " + std::to_string(mode) + " " + std::to_string(v));
    }
    void UpdatePreAmpText(int agc, int preAmp) override { Note("preamp " + std::to_string(agc) + " " + std::to_string(preAmp)); }
    void UpdateIQGraphScale(std::int32_t mode) override { Note("iq " + std::to_string(mode)); }
    void PostResetSpectrumAxis() override { Note("axis"); }
    void RefreshSpectrumViewCopy() override { Note("view"); }
    std::vector<std::string> calls;

private:
    void Note(std::string s) { calls.push_back(std::move(s)); }
};

// One command as the stand-in received it.
struct Sent {
    std::uint32_t cmd = 0;
    std::vector<std::uint8_t> payload;
    bool operator==(const Sent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Sent& s) {
    os << s.cmd << "[";
    for (std::uint8_t b : s.payload) os << ' ' << static_cast<int>(b);
    return os << " ]";
}

inline Sent U32(std::uint32_t cmd, std::uint32_t v) {
    Sent s{cmd, std::vector<std::uint8_t>(4)};
    qr::PutLE32(s.payload.data(), v);
    return s;
}
inline Sent I16(std::uint32_t cmd, std::int16_t v) {
    Sent s{cmd, std::vector<std::uint8_t>(2)};
    qr::PutLE16(s.payload.data(), static_cast<std::uint16_t>(v));
    return s;
}
inline Sent Bare(std::uint32_t cmd) { return Sent{cmd, {}}; }
inline Sent Text(std::uint32_t cmd, const std::string& ascii) {
    Sent s{cmd, {}};
    for (char c : ascii) {
        s.payload.push_back(static_cast<std::uint8_t>(c));
        s.payload.push_back(0);
    }
    return s;
}

class ScheduleLinkTest : public ::testing::Test {
protected:
    void Connect(std::uint32_t productCatalog, std::uint32_t recordIqRate = 8000) {
        qrsim::SimOptions o;
        o.bindAddress = LinkTestAddress();
        o.productCatalog = productCatalog;
        o.fps = 5;
        o.secondMs = 20;
        o.echoIntervalSeconds = 0;
        o.recordIqRate = recordIqRate;
        o.drivesFolder = (dir.Path() / "drives").string();
        o.diskTotalGB = 500;
        o.diskFreeGB = 400;
        sim = std::make_unique<qrsim::CReceiverSim>(o);
        std::string why;
        ASSERT_TRUE(sim->Start(&why)) << why;
        qr::LinkConfig config;
        config.broadcastAddress = "127.255.255.255";
        config.unicastDiscovery = {LinkTestAddress()};
        link = std::make_unique<qr::CQuorelMFC>(config);
        link->SetMainWndHandle(main.Handle());
        qr::_QrCtrlCtx_t* cc = link->GetQrCCPtr();
        cc->DeviceIP = sim->AddressNetworkOrder();
        ASSERT_EQ(link->BeginConnectedUDPThread(), qr::kQrDone);
        cc->LinkState = qr::LINK_CONNECTING;
        std::uint8_t port[2];
        qr::PutLE16(port, link->GetQrUCPtr()->DataPort.load());
        ASSERT_EQ(link->QrAddCmd(qr::CMD_CONNECT, qr::RW_REQUEST, sizeof port, port, main.Handle()), qr::kQrDone);
        ASSERT_TRUE(main.WaitFor(qr::QrIsSecondGeneration(productCatalog) ? qr::WM_LINK_STATE2 : qr::WM_LINK_STATE, kStandInWait));
        cc->LinkState = qr::LINK_CONNECTED;
        sim->SetStreaming(false);
        link->QrAddCmd(qr::CMD_STATUS, qr::RW_REQUEST, 0, nullptr, main.Handle());
        ASSERT_TRUE(main.WaitFor(qr::WM_DISK_INFO, kStandInWait));
        Mark();
    }

    // The live status record, a copy taken under its lock.
    qr::DeviceStatus_t Live() const { return link->CopyDevStatus(); }

    // The stand-in reports this much free space and the link has taken it.
    void FreeSpace(std::uint32_t gigabytes) {
        main.Clear();
        sim->SetDisk(500, gigabytes);
        sim->SendDiskInfo();
        ASSERT_TRUE(main.WaitFor(qr::WM_DISK_INFO, kStandInWait));
        ASSERT_EQ(link->GetQrUCPtr()->DiskFreeGB, gigabytes);
    }

    // From here on: an echo answer goes out and, once the stand-in has it, everything
    // sent before has arrived (commands reach it in the order they were sent, and it
    // answers an echo answer with nothing, so the link's figures stay as they are).
    void Mark() {
        mark = EchoMark(sim->Journal().size());
    }

    // What the stand-in received while `action` ran, between two marks.
    template <typename Action>
    std::vector<Sent> Capture(Action action) {
        Mark();
        action();
        const std::size_t end = EchoMark(mark);
        const auto journal = sim->Journal();
        std::vector<Sent> got;
        for (std::size_t i = mark; i + 1 < end && i < journal.size(); ++i) {
            got.push_back(Sent{journal[i].cmd, journal[i].payload});
        }
        return got;
    }

    qrtest::QrTestDir dir{"schedlink"};
    // Sends an echo answer and waits until the stand-in has journaled it after `from`;
    // the journal's length then.
    std::size_t EchoMark(std::size_t from) {
        link->QrAddCmd(qr::CMD_ECHO, qr::RW_ECHO_ANSWER, 0, nullptr, main.Handle());
        const auto end = std::chrono::steady_clock::now() + kStandInWait;
        for (;;) {
            const auto journal = sim->Journal();
            for (std::size_t i = from; i < journal.size(); ++i) {
                if (journal[i].cmd == qr::CMD_ECHO) return i + 1;
            }
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the stand-in did not see the mark";
                return journal.size();
            }
            std::this_thread::sleep_for(2ms);
        }
    }

    qrplat::RecordingWindow main, reply;
    FakeMainFrame frame;
    std::unique_ptr<qrsim::CReceiverSim> sim;
    std::unique_ptr<qr::CQuorelMFC> link;
    std::size_t mark = 0;

    void TearDown() override {
        link.reset();
        sim.reset();
    }
};

}  // namespace schedtest
