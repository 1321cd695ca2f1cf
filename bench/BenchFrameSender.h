// A sender of stream frames that is not the bottleneck: one frame's fragments are
// built once and sent with one sendmmsg call per frame, unpaced or at a frame rate,
// from a loopback address that the link takes for its receiver.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrProtocol.h"
#include "QuorelMFC/QrUdp.h"

namespace qrbench {

class BenchFrameSender {
public:
    // From `fromAddress` (network order, port chosen by the system) to the link's data
    // port on 127.0.0.1.
    BenchFrameSender(std::uint32_t fromAddress, std::uint16_t toPort, std::int32_t n)
        : m_Fd(qr::QrUdpOpen()), m_Bound(qr::QrUdpBind(m_Fd, fromAddress, 0)) {
        constexpr std::size_t kPayload = qr::kQrMaxPayload;
        const std::size_t bytes = 4 * static_cast<std::size_t>(n);
        const std::size_t count = (bytes + kPayload - 1) / kPayload;
        m_Datagrams.assign(count * qr::kQrPacketSize, 0);
        for (std::size_t f = 0; f < count; ++f) {
            std::uint8_t* d = m_Datagrams.data() + f * qr::kQrPacketSize;
            qr::PutLE32(d, qr::kQrMagic);
            qr::PutLE32(d + 4, qr::CMD_STREAM_CAPTURE);
            qr::PutLE32(d + 8, static_cast<std::uint32_t>(qr::RW_FRAGMENT_FIRST + f));
            qr::PutLE32(d + 12, static_cast<std::uint32_t>(kPayload));
            // A tone with a little of everything else, as 16-bit samples.
            for (std::size_t at = 0; at < kPayload && f * kPayload + at < bytes; at += 2) {
                const double phase = 0.3 * static_cast<double>((f * kPayload + at) / 4);
                const double v = 8000 * ((at / 2) % 2 == 0 ? std::cos(phase) : std::sin(phase));
                qr::PutLE16(d + qr::kQrHeaderSize + at, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
            }
        }
        m_To.sin_family = AF_INET;
        m_To.sin_port = htons(toPort);
        m_To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Parts.resize(count);
        m_Headers.resize(count);
        for (std::size_t f = 0; f < count; ++f) {
            m_Parts[f] = {m_Datagrams.data() + f * qr::kQrPacketSize, qr::kQrPacketSize};
            m_Headers[f] = {};
            m_Headers[f].msg_hdr.msg_iov = &m_Parts[f];
            m_Headers[f].msg_hdr.msg_iovlen = 1;
            m_Headers[f].msg_hdr.msg_name = &m_To;
            m_Headers[f].msg_hdr.msg_namelen = sizeof m_To;
        }
    }
    ~BenchFrameSender() {
        Stop();
        qr::QrUdpClose(m_Fd);
    }
    BenchFrameSender(const BenchFrameSender&) = delete;
    BenchFrameSender& operator=(const BenchFrameSender&) = delete;

    bool Usable() const { return m_Fd != qr::kNoSocket && m_Bound; }
    std::uint64_t FramesSent() const { return m_Frames.load(); }

    // Sends frames on a thread of its own until Stop; fps 0 sends them back to back.
    void Start(double fps) {
        Stop();
        m_Stop.store(false);
        m_Thread = std::thread([this, fps] { Run(fps); });
    }
    void Stop() {
        m_Stop.store(true);
        if (m_Thread.joinable()) m_Thread.join();
    }

private:
    void Run(double fps) {
        using Clock = std::chrono::steady_clock;
        const auto period = fps > 0 ? std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / fps))
                                    : std::chrono::nanoseconds(0);
        auto next = Clock::now();
        while (!m_Stop.load()) {
            if (period.count() > 0) {
                while (Clock::now() < next) {
                    if (m_Stop.load()) return;
                }
                next += period;
            }
            SendFrame();
            m_Frames.fetch_add(1);
        }
    }
    void SendFrame() {
        std::size_t done = 0;
        while (done < m_Headers.size()) {
            const int sent = ::sendmmsg(m_Fd, m_Headers.data() + done, static_cast<unsigned>(m_Headers.size() - done), 0);
            if (sent <= 0) return;
            done += static_cast<std::size_t>(sent);
        }
    }

    int m_Fd;
    bool m_Bound;
    std::vector<std::uint8_t> m_Datagrams;
    sockaddr_in m_To{};
    std::vector<iovec> m_Parts;
    std::vector<mmsghdr> m_Headers;
    std::atomic<bool> m_Stop{true};
    std::atomic<std::uint64_t> m_Frames{0};
    std::thread m_Thread;
};

}  // namespace qrbench
