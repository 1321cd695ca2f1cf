// Thin POSIX UDP helpers shared by the link and the receiver stand-in.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qr {

inline constexpr int kNoSocket = -1;

// An IPv4 UDP socket (close-on-exec), or kNoSocket.
int QrUdpOpen();
void QrUdpClose(int& fd);  // closes and sets kNoSocket
// Binds to an address in network byte order (0 = any) and a port; SO_REUSEADDR is not set,
// so a port that is in use is reported as in use.
bool QrUdpBind(int fd, std::uint32_t addressNetworkOrder, std::uint16_t port);
bool QrUdpEnableBroadcast(int fd);
// Asks for a receive buffer of `bytes`; the system caps it at its own limit.
bool QrUdpSetReceiveBuffer(int fd, int bytes);
// One datagram; true when the whole datagram went out.
bool QrUdpSendTo(int fd, std::uint32_t addressNetworkOrder, std::uint16_t port, const void* data,
                 std::size_t size);

// Several datagrams to one address with one system call; returns how many went out.
std::size_t QrUdpSendMany(int fd, std::uint32_t addressNetworkOrder, std::uint16_t port,
                          std::span<const std::span<const std::uint8_t>> datagrams);

struct QrUdpDatagram {
    std::size_t size = 0;  // bytes received (at most the buffer's capacity)
    bool truncated = false;
    std::uint32_t sourceAddress = 0;  // network byte order
    std::uint16_t sourcePort = 0;
};

// Waits up to `timeout` for a datagram. Returns false on timeout or error, so a
// receive loop can look at its stop flag between calls. `socketFailed`, when given, is
// set when the socket can no longer deliver anything (closed, or in error): a loop
// that went on polling it would spin.
bool QrUdpReceive(int fd, void* buffer, std::size_t capacity, std::chrono::milliseconds timeout,
                  QrUdpDatagram& out, bool* socketFailed = nullptr);

// True when poll's events say the socket is gone or broken.
bool QrUdpPollFailed(short revents);

// The port a socket is bound to, 0 when unknown.
std::uint16_t QrUdpLocalPort(int fd);

}  // namespace qr
