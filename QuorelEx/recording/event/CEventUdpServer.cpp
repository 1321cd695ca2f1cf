/*
 * Receives event commands over UDP on a background thread, which binds to an IPv4 address and the
 * given port. Each datagram is copied into a mutex-guarded queue capped at kQueueLimit, and
 * arrived is called only when the queue turns non-empty. The caller's thread runs Serve, which
 * takes the whole queue, parses each datagram and answers its sender with decide's reply. Stop
 * clears m_Run, joins the thread and only then closes the socket. Overflow drops are counted and
 * published at most once per kDropReportPeriod.
 */
#include "event/CEventUdpServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "event/EventUdpCommand.h"

namespace qrrec {
namespace {

constexpr const char* kBindAddressVariable = "QUOREL_EVENT_UDP_ADDR";

}  // namespace

CEventUdpServer::~CEventUdpServer() { Stop(); }

std::uint32_t CEventUdpServer::BindAddress() {
    const char* text = std::getenv(kBindAddressVariable);
    in_addr addr{};
    if (text != nullptr && inet_pton(AF_INET, text, &addr) == 1) return addr.s_addr;
    return htonl(INADDR_ANY);
}

bool CEventUdpServer::Start(std::uint16_t port, BindResult bound, Notify arrived) {
    // A second Start while the thread exists is refused; the queue and drop counters are reset
    // before the new thread runs.
    if (m_Thread.joinable()) return false;
    {
        std::lock_guard lock(m_Mutex);
        m_Queue.clear();
    }
    m_Dropped.store(0);
    m_DropReport.store(0);
    m_Run.store(true);
    m_Thread = std::thread(&CEventUdpServer::ThreadProc, this, port, std::move(bound), std::move(arrived));
    return true;
}

void CEventUdpServer::Stop() {
    if (!m_Thread.joinable()) return;
    m_Run.store(false);
    // The thread polls with a short timeout, so it sees the flag well within the limit.
    m_Thread.join();
    // The socket is closed only after join, so the thread never polls a closed descriptor, and the
    // -1 makes later Reply calls fail.
    const int fd = m_Socket.exchange(-1);
    if (fd >= 0) ::close(fd);
}

void CEventUdpServer::ThreadProc(std::uint16_t port, BindResult bound, Notify arrived) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (bound) bound(EventUdpBind_e::SocketFailed);
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = BindAddress();
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        if (bound) bound(EventUdpBind_e::BindFailed);
        return;
    }
    // Published only after bind succeeds, so Reply returns false until then.
    m_Socket.store(fd);
    if (bound) bound(EventUdpBind_e::Bound);

    // One byte more than the largest command, so an oversized one shows as truncated.
    std::vector<std::uint8_t> buffer(kEventUdpMaxBytes + 1);
    while (m_Run.load()) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        // A timeout or poll error loops back to recheck m_Run.
        if (ready <= 0 || (p.revents & POLLIN) == 0) continue;
        EventDatagram_t d;
        socklen_t len = sizeof d.sender;
        // With MSG_TRUNC the call returns the datagram's full length even when it exceeds the
        // buffer, which is what the size check below relies on.
        const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&d.sender), &len);
        // A failed receive and a datagram over the limit are skipped unanswered.
        if (n < 0 || static_cast<std::size_t>(n) > kEventUdpMaxBytes) continue;
        d.bytes.assign(buffer.begin(), buffer.begin() + n);
        Enqueue(std::move(d), arrived);
    }
}

void CEventUdpServer::Enqueue(EventDatagram_t d, const Notify& arrived) {
    bool wasEmpty = false;
    {
        std::lock_guard lock(m_Mutex);
        // With the queue full, the datagram is dropped and counted, and the running total is
        // copied to m_DropReport at most once per period.
        if (m_Queue.size() >= kQueueLimit) {
            m_Dropped.fetch_add(1);
            const auto now = std::chrono::steady_clock::now();
            if (now - m_LastDropReport >= kDropReportPeriod) {
                m_LastDropReport = now;
                m_DropReport.store(m_Dropped.load());
            }
            return;
        }
        wasEmpty = m_Queue.empty();
        m_Queue.push_back(std::move(d));
    }
    // One notice per batch: the UI thread takes the whole queue when it runs.
    if (wasEmpty && arrived) arrived();
}

std::vector<EventDatagram_t> CEventUdpServer::Take() {
    std::lock_guard lock(m_Mutex);
    // Empties the queue in one locked step, so datagrams arriving meanwhile start a new batch and
    // a new notice.
    std::vector<EventDatagram_t> out(std::make_move_iterator(m_Queue.begin()), std::make_move_iterator(m_Queue.end()));
    m_Queue.clear();
    return out;
}

std::size_t CEventUdpServer::Serve(const std::function<std::string(const EventUdpRequest_t&)>& decide) {
    const std::vector<EventDatagram_t> batch = Take();
    // decide runs on the caller's thread outside the lock, so the receive thread keeps queueing
    // meanwhile.
    for (const EventDatagram_t& d : batch) {
        const EventUdpRequest_t request = ParseEventCommand(DecodeEventDatagram(d.bytes));
        Reply(EncodeEventReply(decide(request)), d.sender);
    }
    return batch.size();
}

// Returns the last published drop total and resets it to 0, so 0 means nothing new to report.
std::uint64_t CEventUdpServer::TakeDropReport() { return m_DropReport.exchange(0); }

bool CEventUdpServer::Reply(const std::string& bytes, const sockaddr_in& to) {
    const int fd = m_Socket.load();
    if (fd < 0) return false;
    // Up to kReplySends attempts, yielding between them; a partial send counts as a failure.
    for (int i = 0; i < kReplySends; ++i) {
        const ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n == static_cast<ssize_t>(bytes.size())) return true;
        std::this_thread::yield();
    }
    return false;
}

}  // namespace qrrec
