// A plain UDP socket that plays the host, for tests that look at the stand-in from the wire.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrProtocol.h"
#include "QuorelMFC/QrText.h"
#include "QuorelMFC/QrUdp.h"
#include "receiversim/SimOptions.h"

namespace simtest {

using namespace std::chrono_literals;

// How long a test waits for the stand-in's answer before it gives up: it bounds a hang,
// not a speed.
inline constexpr std::chrono::milliseconds kSimWait = 30s;

// A loopback address of this test process's own, so that stand-ins of other tests (and
// of other runs of these ones) never answer here or take the address.
inline const std::string& SimAddress() {
    static const std::string address = [] {
        const unsigned pid = static_cast<unsigned>(::getpid());
        return "127.61." + std::to_string(pid / 250 % 250 + 1) + "." + std::to_string(pid % 250 + 2);
    }();
    return address;
}

struct Packet {
    std::uint32_t cmd = 0, sub = 0, length = 0;
    std::vector<std::uint8_t> payload;
    std::string Text() const { return qr::QrUtf16LeToUtf8(payload); }
    std::uint32_t Word(std::size_t i = 0) const {
        return payload.size() >= 4 * (i + 1) ? qr::GetLE32(payload.data() + 4 * i) : 0;
    }
};

class FakeHost {
public:
    explicit FakeHost(const std::string& sim = SimAddress(), std::uint16_t simPort = qr::kQrCommandPort)
        : simPort_(simPort) {
        qr::ParseIPv4("127.0.0.1", address_);
        qr::ParseIPv4(sim, sim_);
        fd_ = qr::QrUdpOpen();
        bound_ = qr::QrUdpBind(fd_, address_, 0);
        port_ = qr::QrUdpLocalPort(fd_);
        // The stand-in's logs and frames keep coming while a test thread waits for a
        // turn on a loaded machine; a full buffer would drop the answer it waits for.
        qr::QrUdpSetReceiveBuffer(fd_, kReceiveBufferBytes);  // best effort: the system caps it
    }
    ~FakeHost() { qr::QrUdpClose(fd_); }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;
    bool Bound() const { return bound_ && port_ != 0; }
    std::uint16_t Port() const { return port_; }

    void Send(std::uint32_t cmd, std::uint32_t sub, std::vector<std::uint8_t> payload = {}) {
        std::array<std::uint8_t, qr::kQrPacketSize> d{};
        const std::size_t n = qr::QrEncodePacket(cmd, sub, payload.size(), payload.data(), d);
        qr::QrUdpSendTo(fd_, sim_, simPort_, d.data(), n);
    }
    void Connect() {
        std::vector<std::uint8_t> port(2);
        qr::PutLE16(port.data(), port_);
        Send(qr::CMD_CONNECT, qr::RW_REQUEST, port);
    }
    // The next packet of the stand-in; like the link, it takes nothing from other
    // addresses (other stand-ins on this machine may still send to this port).
    std::optional<Packet> Receive(std::chrono::milliseconds timeout = 1000ms) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            std::array<std::uint8_t, 2048> buf{};
            qr::QrUdpDatagram d;
            if (!qr::QrUdpReceive(fd_, buf.data(), buf.size(), std::max(left, 0ms), d)) return std::nullopt;
            qr::_QrPacket_t p;
            if (d.sourceAddress != sim_ || !qr::QrDecodePacket({buf.data(), d.size}, p)) continue;
            return Packet{p.CmdId, p.SubId, p.Length, {p.Payload.begin(), p.Payload.begin() + p.Length}};
        }
    }
    // The next packet of one command, skipping the stream and the logs.
    std::optional<Packet> Expect(std::uint32_t cmd, std::chrono::milliseconds timeout = kSimWait) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            auto p = Receive(50ms);
            if (p && p->cmd == cmd) return p;
        }
        return std::nullopt;
    }
    // The next packet with this command and sub-id.
    std::optional<Packet> Expect(std::uint32_t cmd, std::uint32_t sub, std::chrono::milliseconds timeout = kSimWait) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            auto p = Receive(50ms);
            if (p && p->cmd == cmd && p->sub == sub) return p;
        }
        return std::nullopt;
    }
    void Drain(std::chrono::milliseconds quiet = 100ms) {
        while (Receive(quiet)) {}
    }

private:
    static constexpr int kReceiveBufferBytes = 8 * 1024 * 1024;
    std::uint32_t address_ = 0, sim_ = 0;
    int fd_ = qr::kNoSocket;
    bool bound_ = false;
    std::uint16_t port_ = 0;
    std::uint16_t simPort_;
};

inline std::vector<std::uint8_t> U32(std::uint32_t v) {
    std::vector<std::uint8_t> b(4);
    qr::PutLE32(b.data(), v);
    return b;
}

inline std::vector<std::uint8_t> Text(const std::string& s, bool terminator = false) {
    return qr::QrUtf8ToUtf16Le(s, terminator);
}

inline qrsim::SimOptions Quiet() {
    qrsim::SimOptions o;
    o.bindAddress = SimAddress();
    o.fps = 50;
    o.secondMs = 20;
    o.echoIntervalSeconds = 0;
    return o;
}

}  // namespace simtest
