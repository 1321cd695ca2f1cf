// Receives the datagrams already queued on a socket with one system call, so that a
// receive loop under a full stream does not pay two calls (wait, read) per datagram.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "QuorelMFC/QrUdp.h"

namespace qr {

class CQrUdpBatch {
public:
    // Room for `datagrams` datagrams of up to `capacity` bytes each, made once.
    CQrUdpBatch(std::size_t datagrams, std::size_t capacity);

    // Takes what is queued, up to the batch's size; when nothing is, waits up to
    // `timeout` for a datagram first. Returns how many arrived (0 on timeout or error).
    std::size_t Receive(int fd, std::chrono::milliseconds timeout);
    // True when the last Receive found the socket closed or in error: nothing more
    // will arrive on it.
    bool SocketFailed() const { return m_bSocketFailed; }

    // The i-th datagram of the last Receive: its bytes (at most the capacity) and its
    // size, truncation and source.
    std::span<const std::uint8_t> Data(std::size_t i) const;
    const QrUdpDatagram& Info(std::size_t i) const { return m_Info[i]; }

private:
    std::size_t m_Capacity;
    std::vector<std::uint8_t> m_Bytes;
    std::vector<QrUdpDatagram> m_Info;
    bool m_bSocketFailed = false;
};

}  // namespace qr
