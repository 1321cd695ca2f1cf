// Shared pieces of the link tests: a loopback configuration and a UDP peer that
// captures what the link sends.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrUdp.h"
#include "receiversim/SimOptions.h"

namespace qrtest {

inline qr::LinkConfig LoopbackConfig() {
    qr::LinkConfig config;
    config.broadcastAddress = "127.255.255.255";
    config.unicastDiscovery = {"127.0.0.2", "127.0.0.3"};
    return config;
}

// Options for a receiver stand-in on a loopback address of its own.
inline qrsim::SimOptions SimAt(const char* address, const char* name, std::uint32_t model = 9) {
    qrsim::SimOptions o;
    o.bindAddress = address;
    o.deviceName = name;
    o.productCatalog = model;
    return o;
}

// How long a test waits for the stand-in or the link's threads before it gives up: it
// bounds a hang, not a speed.
inline constexpr std::chrono::seconds kStandInWait{30};

// Waits until `done` holds; false when `limit` ran out first. The limit bounds a hang,
// not a speed: on a loaded machine the link's threads may wait long for a processor.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kStandInWait) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::uint32_t Addr(const char* text) {
    std::uint32_t a = 0;
    qr::ParseIPv4(text, a);
    return a;
}

// A socket bound to a loopback address that stands where a receiver would.
class UdpPeer {
public:
    UdpPeer(const char* address, std::uint16_t port) {
        fd_ = qr::QrUdpOpen();
        bound_ = qr::QrUdpBind(fd_, Addr(address), port);
    }
    ~UdpPeer() { qr::QrUdpClose(fd_); }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool Bound() const { return bound_; }
    int Fd() const { return fd_; }

    struct Datagram {
        std::vector<std::uint8_t> bytes;
        qr::QrUdpDatagram info;
    };
    std::optional<Datagram> Receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(500)) {
        Datagram d;
        d.bytes.resize(4096);
        if (!qr::QrUdpReceive(fd_, d.bytes.data(), d.bytes.size(), timeout, d.info)) return std::nullopt;
        d.bytes.resize(d.info.size);
        return d;
    }

private:
    int fd_ = qr::kNoSocket;
    bool bound_ = false;
};

}  // namespace qrtest
