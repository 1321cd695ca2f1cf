/*
 * Wraps POSIX IPv4 UDP sockets for the link: open and close, bind, socket options, single and
 * batched sends, a timed receive and the local-port query. Addresses are taken in network byte
 * order and ports in host order, converted with htons and ntohs here. A closed descriptor is
 * marked by kNoSocket; the sends, the receive and the port query check for it and report failure
 * without calling the system.
 */
#include "QuorelMFC/QrUdp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace qr {

int QrUdpOpen() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? kNoSocket : fd;
}

// Takes the descriptor by reference and always resets it, so closing twice calls close only once.
void QrUdpClose(int& fd) {
    if (fd != kNoSocket) ::close(fd);
    fd = kNoSocket;
}

bool QrUdpBind(int fd, std::uint32_t addressNetworkOrder, std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = addressNetworkOrder;
    addr.sin_port = htons(port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

bool QrUdpEnableBroadcast(int fd) {
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool QrUdpSetReceiveBuffer(int fd, int bytes) {
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

bool QrUdpSendTo(int fd, std::uint32_t addressNetworkOrder, std::uint16_t port, const void* data,
                 std::size_t size) {
    if (fd == kNoSocket) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = addressNetworkOrder;
    addr.sin_port = htons(port);
    const ssize_t sent = ::sendto(fd, data, size, MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    return sent == static_cast<ssize_t>(size);
}

// Returns how many datagrams went out, all to one address, in batches of up to 64 through
// sendmmsg. Example: 150 datagrams go as 64, 64 and 22.
std::size_t QrUdpSendMany(int fd, std::uint32_t addressNetworkOrder, std::uint16_t port,
                          std::span<const std::span<const std::uint8_t>> datagrams) {
    if (fd == kNoSocket) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = addressNetworkOrder;
    addr.sin_port = htons(port);
    constexpr std::size_t kBatch = 64;
    std::array<iovec, kBatch> iov{};
    std::array<mmsghdr, kBatch> msgs{};
    std::size_t sent = 0;
    while (sent < datagrams.size()) {
        const std::size_t n = std::min(kBatch, datagrams.size() - sent);
        for (std::size_t i = 0; i < n; ++i) {
            const auto d = datagrams[sent + i];
            // iovec holds a non-const pointer; sendmmsg only reads the bytes.
            iov[i] = {const_cast<std::uint8_t*>(d.data()), d.size()};
            msgs[i] = {};
            // Every message in the batch points at the same address.
            msgs[i].msg_hdr.msg_name = &addr;
            msgs[i].msg_hdr.msg_namelen = sizeof addr;
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        const int done = ::sendmmsg(fd, msgs.data(), static_cast<unsigned>(n), MSG_NOSIGNAL);
        // A short batch is not an error: the next pass starts at the first unsent datagram. Zero
        // or an error ends the loop.
        if (done <= 0) break;
        sent += static_cast<std::size_t>(done);
    }
    return sent;
}

// POLLNVAL means the descriptor is not open and POLLERR that it is in error.
bool QrUdpPollFailed(short revents) { return (revents & (POLLNVAL | POLLERR)) != 0; }

bool QrUdpReceive(int fd, void* buffer, std::size_t capacity, std::chrono::milliseconds timeout,
                  QrUdpDatagram& out, bool* socketFailed) {
    // Set up front, so it reads false on every path where the socket itself is fine.
    if (socketFailed != nullptr) *socketFailed = fd == kNoSocket;
    if (fd == kNoSocket) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    // Checked before POLLIN, so a failed socket is reported even when data is also flagged.
    if (ready > 0 && QrUdpPollFailed(p.revents)) {
        if (socketFailed != nullptr) *socketFailed = true;
        return false;
    }
    // A timeout (0), a poll error (-1) or a wake-up without data returns false and leaves `out`
    // untouched.
    if (ready <= 0 || (p.revents & POLLIN) == 0) return false;
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    // MSG_TRUNC makes the return value the datagram's real length.
    const ssize_t n = ::recvfrom(fd, buffer, capacity, MSG_TRUNC | MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) return false;
    // Example: a 2000-byte datagram into a 1500-byte buffer returns 2000, so size becomes 1500 and
    // truncated is set; UDP drops the rest.
    out.truncated = static_cast<std::size_t>(n) > capacity;
    out.size = out.truncated ? capacity : static_cast<std::size_t>(n);
    out.sourceAddress = from.sin_addr.s_addr;
    out.sourcePort = ntohs(from.sin_port);
    return true;
}

std::uint16_t QrUdpLocalPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (fd == kNoSocket || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    return ntohs(addr.sin_port);
}

}  // namespace qr
