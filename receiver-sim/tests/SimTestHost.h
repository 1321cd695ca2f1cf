// A plain UDP socket that plays the host, for tests that look at the stand-in from the wire.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrProtocol.h"
#include "QuorelMFC/QrText.h"
#include "QuorelMFC/QrUdp.h"
#include "receiversim/SimOptions.h"

namespace simtest {

using namespace std::chrono_literals;

inline constexpr std::uint16_t kHostPort = 50611;
// A loopback address of these tests' own, apart from the stand-ins of other tests.
inline constexpr const char* kSimAddress = "127.0.0.61";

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
    explicit FakeHost(const char* sim = kSimAddress) {
        qr::ParseIPv4("127.0.0.1", address_);
        qr::ParseIPv4(sim, sim_);
        fd_ = qr::QrUdpOpen();
        bound_ = qr::QrUdpBind(fd_, address_, kHostPort);
    }
    ~FakeHost() { qr::QrUdpClose(fd_); }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;
    bool Bound() const { return bound_; }

    void Send(std::uint32_t cmd, std::uint32_t sub, std::vector<std::uint8_t> payload = {}) {
        std::array<std::uint8_t, qr::kQrPacketSize> d{};
        const std::size_t n = qr::QrEncodePacket(cmd, sub, payload.size(), payload.data(), d);
        qr::QrUdpSendTo(fd_, sim_, qr::kQrCommandPort, d.data(), n);
    }
    void Connect() {
        std::vector<std::uint8_t> port(2);
        qr::PutLE16(port.data(), kHostPort);
        Send(qr::CMD_CONNECT, qr::RW_REQUEST, port);
    }
    std::optional<Packet> Receive(std::chrono::milliseconds timeout = 1000ms) {
        std::array<std::uint8_t, 2048> buf{};
        qr::QrUdpDatagram d;
        if (!qr::QrUdpReceive(fd_, buf.data(), buf.size(), timeout, d)) return std::nullopt;
        qr::_QrPacket_t p;
        if (!qr::QrDecodePacket({buf.data(), d.size}, p)) return std::nullopt;
        return Packet{p.CmdId, p.SubId, p.Length, {p.Payload.begin(), p.Payload.begin() + p.Length}};
    }
    // The next packet of one command, skipping the stream and the logs.
    std::optional<Packet> Expect(std::uint32_t cmd, std::chrono::milliseconds timeout = 1000ms) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            auto p = Receive(50ms);
            if (p && p->cmd == cmd) return p;
        }
        return std::nullopt;
    }
    // The next packet with this command and sub-id.
    std::optional<Packet> Expect(std::uint32_t cmd, std::uint32_t sub, std::chrono::milliseconds timeout = 2000ms) {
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
    std::uint32_t address_ = 0, sim_ = 0;
    int fd_ = qr::kNoSocket;
    bool bound_ = false;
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
    o.bindAddress = kSimAddress;
    o.fps = 50;
    o.secondMs = 20;
    o.echoIntervalSeconds = 0;
    return o;
}

}  // namespace simtest
