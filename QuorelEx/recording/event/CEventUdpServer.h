// The event server's socket and receive thread. The thread only receives: each
// datagram goes, with its sender, into a bounded queue and the owner is told through
// a callback (which posts to the UI thread). The UI thread takes the datagrams,
// evaluates them and answers with Reply() on the same socket.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qrrec {

struct EventUdpRequest_t;

struct EventDatagram_t {
    std::vector<std::uint8_t> bytes;
    sockaddr_in sender{};
};

enum class EventUdpBind_e { Bound, SocketFailed, BindFailed };

class CEventUdpServer {
public:
    using Notify = std::function<void()>;
    using BindResult = std::function<void(EventUdpBind_e)>;

    static constexpr std::size_t kQueueLimit = 64;
    static constexpr int kPollMs = 50;
    static constexpr int kReplySends = 6;
    static constexpr auto kJoinLimit = std::chrono::milliseconds(1000);
    static constexpr auto kDropReportPeriod = std::chrono::seconds(1);

    CEventUdpServer() = default;
    ~CEventUdpServer();
    CEventUdpServer(const CEventUdpServer&) = delete;
    CEventUdpServer& operator=(const CEventUdpServer&) = delete;

    // The address the socket binds: QUOREL_EVENT_UDP_ADDR when it names an IPv4
    // address, else any local address. Network byte order.
    static std::uint32_t BindAddress();

    // Starts the thread, which makes and binds the socket and reports the outcome
    // through `bound` (from the thread); `arrived` is called when a datagram finds the queue empty, once per
    // batch of datagrams. False when a thread already runs.
    bool Start(std::uint16_t port, BindResult bound, Notify arrived);
    // Stops and joins the thread and closes the socket. Nothing when none runs.
    void Stop();
    bool IsRunning() const { return m_Thread.joinable(); }
    // The socket is bound and datagrams are taken.
    bool IsBound() const { return m_Socket.load() >= 0; }

    // Datagrams received since the last call, oldest first.
    std::vector<EventDatagram_t> Take();
    // Takes the queued datagrams and answers each with what `decide` makes of its
    // request (on the caller's thread, the UI thread). Returns how many were served.
    std::size_t Serve(const std::function<std::string(const EventUdpRequest_t&)>& decide);
    // Sends the reply bytes to the sender, up to six tries; false when all failed.
    bool Reply(const std::string& bytes, const sockaddr_in& to);
    // Datagrams dropped because the queue was full, since the start.
    std::uint64_t Dropped() const { return m_Dropped.load(); }
    // Set by the thread when drops occurred and a second has passed since the last
    // report; the owner logs it once and clears it with TakeDropReport().
    std::uint64_t TakeDropReport();

private:
    void ThreadProc(std::uint16_t port, BindResult bound, Notify arrived);
    void Enqueue(EventDatagram_t d, const Notify& arrived);

    std::thread m_Thread;
    std::atomic<bool> m_Run{false};
    std::atomic<int> m_Socket{-1};
    mutable std::mutex m_Mutex;
    std::deque<EventDatagram_t> m_Queue;
    std::atomic<std::uint64_t> m_Dropped{0};
    std::atomic<std::uint64_t> m_DropReport{0};
    std::chrono::steady_clock::time_point m_LastDropReport{};
};

}  // namespace qrrec
