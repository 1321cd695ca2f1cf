#include "QuorelMFC/CQrUdpBatch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>

namespace qr {
namespace {

// Headers for one call live on the stack; a batch larger than this is read in parts.
constexpr std::size_t kMaxPerCall = 64;

}  // namespace

CQrUdpBatch::CQrUdpBatch(std::size_t datagrams, std::size_t capacity)
    : m_Capacity(capacity), m_Bytes(std::max<std::size_t>(datagrams, 1) * capacity),
      m_Info(std::max<std::size_t>(datagrams, 1)) {}

std::span<const std::uint8_t> CQrUdpBatch::Data(std::size_t i) const {
    return {m_Bytes.data() + i * m_Capacity, m_Info[i].size};
}

std::size_t CQrUdpBatch::Receive(int fd, std::chrono::milliseconds timeout) {
    m_bSocketFailed = fd == kNoSocket;
    if (fd == kNoSocket) return 0;
    const std::size_t wanted = std::min(m_Info.size(), kMaxPerCall);
    mmsghdr headers[kMaxPerCall] = {};
    iovec parts[kMaxPerCall] = {};
    sockaddr_in from[kMaxPerCall] = {};
    for (std::size_t i = 0; i < wanted; ++i) {
        parts[i].iov_base = m_Bytes.data() + i * m_Capacity;
        parts[i].iov_len = m_Capacity;
        headers[i].msg_hdr.msg_iov = &parts[i];
        headers[i].msg_hdr.msg_iovlen = 1;
        headers[i].msg_hdr.msg_name = &from[i];
        headers[i].msg_hdr.msg_namelen = sizeof from[i];
    }
    // Under load something is always queued: read first, wait only when nothing was.
    int got = ::recvmmsg(fd, headers, static_cast<unsigned>(wanted), MSG_DONTWAIT | MSG_TRUNC, nullptr);
    if (got <= 0) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
        if (ready > 0 && QrUdpPollFailed(p.revents)) {
            m_bSocketFailed = true;
            return 0;
        }
        if (ready <= 0 || (p.revents & POLLIN) == 0) return 0;
        got = ::recvmmsg(fd, headers, static_cast<unsigned>(wanted), MSG_DONTWAIT | MSG_TRUNC, nullptr);
        if (got <= 0) return 0;
    }
    const auto count = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < count; ++i) {
        // With MSG_TRUNC the length is the datagram's own, which may exceed the buffer.
        const std::size_t length = headers[i].msg_len;
        QrUdpDatagram& d = m_Info[i];
        d.truncated = length > m_Capacity || (headers[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
        d.size = std::min(length, m_Capacity);
        d.sourceAddress = from[i].sin_addr.s_addr;
        d.sourcePort = ntohs(from[i].sin_port);
    }
    return count;
}

}  // namespace qr
