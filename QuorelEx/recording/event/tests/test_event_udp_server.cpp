/*
 * Tests a UDP event command server over loopback. A Client sends UTF-16LE datagrams and decodes
 * the replies. The fixture starts the server with two callbacks, one for the bind result and one
 * for each arrival notice. It then plays the UI thread: it waits for notices and calls Serve with
 * a handler that stores the name, applies DecideEventCommand to the shared state and returns the
 * reply. The mutex and condition variable guard bound and the notice counters, which the server's
 * callbacks and the test thread share.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "event/CEventUdpServer.h"
#include "event/EventUdpCommand.h"
#include "platform/QrUnicode.h"

namespace qrrec {
namespace {

// Port shared by the server and every Client; the tests assert Bound, so it must be free on the
// host.
constexpr std::uint16_t kPort = 50400;
constexpr int kReplyWaitMs = 1000;
// Answer makes kReplyWaitMs / kServeStepMs = 20 rounds before giving up.
constexpr int kServeStepMs = 50;

// A loopback client of the event server.
class Client {
public:
    // The socket is not bound explicitly, so the kernel gives it a local port on the first sendto,
    // and replies come back to that port.
    Client() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        to.sin_family = AF_INET;
        to.sin_port = htons(kPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Client() { ::close(fd); }
    void SendBytes(const std::string& bytes) {
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    void Send(const std::string& utf8) { SendBytes(qrplat::QrEncodeUtf16Le(utf8)); }
    // The reply as UTF-8, or nullopt-like "<none>" when nothing came in time.
    std::string Receive(int waitMs = kReplyWaitMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return "<none>";
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0) return "<error>";
        std::u16string text;
        // Byte pairs are read little-endian; the i + 1 < n bound drops an odd trailing byte, and
        // the 0xFF masks stop a signed char from sign-extending into the other half.
        for (ssize_t i = 0; i + 1 < n; i += 2) text.push_back(static_cast<char16_t>((buf[i] & 0xFF) | ((buf[i + 1] & 0xFF) << 8)));
        return qrplat::QrUtf16ToUtf8(text);
    }
    int fd = -1;
    sockaddr_in to{};
};

// Plays the UI thread: serves the queue when the server says datagrams arrived, with
// the dialog's rules for state and stored name.
class EventUdpServerTest : public ::testing::Test {
protected:
    // Matches the loopback case checked in FromEnvironment.
    void SetUp() override { ::setenv("QUOREL_EVENT_UDP_ADDR", "127.0.0.1", 1); }
    void TearDown() override { server.Stop(); }

    // The lock is held from reset until cv.wait releases it, so the bind callback, which locks the
    // same mutex, cannot set bound before the reset.
    EventUdpBind_e StartServer() {
        std::unique_lock lock(mutex);
        bound.reset();
        // The second callback is the arrival notice; each call bumps notices, which WaitForQueue
        // compares with served.
        server.Start(kPort, [this](EventUdpBind_e r) {
            std::lock_guard l(mutex);
            bound = r;
            cv.notify_all();
        }, [this] {
            std::lock_guard l(mutex);
            ++notices;
            cv.notify_all();
        });
        cv.wait(lock, [this] { return bound.has_value(); });
        return *bound;
    }
    // Serves whatever has arrived, as the UI thread does on its notice.
    void ServeOnce() {
        server.Serve([this](const EventUdpRequest_t& r) {
            // The name is stored before the decision, so it changes even when the command is
            // refused, as the overlap and invalid-state cases check.
            if (r.command == EventUdpCommand_e::SetEventFile) storedName = r.name;
            EventUdpDecision_t d = DecideEventCommand(r, state);
            // A raise marks processing as started, so the next SetEventFile gets "event overlap"
            // until the test clears eventProcessing.
            if (d.raise) {
                state.eventProcessing = true;
                raised.push_back(d.reason);
            }
            return d.reply;
        });
    }
    std::string Ask(Client& c, const std::string& text) {
        c.Send(text);
        return Answer(c);
    }
    // Serves until a reply reaches the client, as a UI thread woken by each notice.
    std::string Answer(Client& c) {
        // Each round waits up to 50 ms for a notice and serves the queue even without one, then
        // polls the client for up to 50 ms, so the whole loop takes about two seconds at most.
        for (int i = 0; i < kReplyWaitMs / kServeStepMs; ++i) {
            WaitForQueue(kServeStepMs);
            ServeOnce();
            const std::string r = c.Receive(kServeStepMs);
            if (r != "<none>") return r;
        }
        return "<none>";
    }
    void WaitForQueue(int ms) {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return notices > served; });
        // Every notice so far counts as handled, whether or not the wait timed out.
        served = notices;
    }

    CEventUdpServer server;
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<EventUdpBind_e> bound;
    int notices = 0, served = 0;
    EventUdpState_t state;
    std::string storedName;
    std::vector<std::string> raised;
};

TEST_F(EventUdpServerTest, CommandTableOnLoopback) {
    ASSERT_EQ(StartServer(), EventUdpBind_e::Bound);
    Client c;
    state.recording = true;
    // The comma comes back as a space, both in the stored name and in the reply.
    EXPECT_EQ(Ask(c, "SET_EVENTFILE my,event"), "ok(my event)");
    EXPECT_EQ(storedName, "my event");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], "my event");

    EXPECT_EQ(Ask(c, "set_eventfile x"), "fail(event overlap)");
    EXPECT_EQ(storedName, "x");
    state.eventProcessing = false;
    state.recording = false;
    EXPECT_EQ(Ask(c, "set_eventfile y"), "fail(invalid state)");
    EXPECT_EQ(storedName, "y");
    state.recording = true;
    // With no name given, "event_is_udp:packet" is used both as the raised reason and in the
    // reply.
    EXPECT_EQ(Ask(c, "set_eventfile"), "ok(event_is_udp:packet)");
    EXPECT_EQ(raised.back(), "event_is_udp:packet");

    EXPECT_EQ(Ask(c, "get_eventfile"), "fail(invalid file)");
    state.currentEventFile = "evt_event_0000.qev";
    EXPECT_EQ(Ask(c, "get_eventfile"), "ok(evt_event_0000.qev)");
    EXPECT_EQ(Ask(c, "hello"), "fail(invalid command)");
    EXPECT_EQ(Ask(c, ""), "fail(invalid command)");

    state.eventProcessing = false;
    // A 120-character name comes back cut to 99 characters.
    EXPECT_EQ(Ask(c, "set_eventfile " + std::string(120, 'n')), "ok(" + std::string(99, 'n') + ")");
    state.eventProcessing = false;
    // CR and LF each come back as a space.
    EXPECT_EQ(Ask(c, "set_eventfile a\r\n[2026-01-01 00:00:00]forged"), "ok(a  [2026-01-01 00:00:00]forged)");
}

TEST_F(EventUdpServerTest, HostileDatagrams) {
    ASSERT_EQ(StartServer(), EventUdpBind_e::Bound);
    Client c;
    // 2048 bytes without NUL: read whole as one unknown command.
    c.SendBytes(std::string(kEventUdpMaxBytes, 'a'));
    EXPECT_EQ(Answer(c), "fail(invalid command)");
    // 2049 bytes: skipped unanswered.
    c.SendBytes(std::string(kEventUdpMaxBytes + 1, 'a'));
    // The oversized datagram got no reply, so the reply received here answers "hello"; the next
    // Receive shows nothing else is pending.
    EXPECT_EQ(Ask(c, "hello"), "fail(invalid command)");  // only the reply to this one
    EXPECT_EQ(c.Receive(200), "<none>");
    // An odd length: the last byte is ignored.
    c.SendBytes(qrplat::QrEncodeUtf16Le("get_eventfile") + "g");
    EXPECT_EQ(Answer(c), "fail(invalid file)");
}

TEST_F(EventUdpServerTest, FloodIsBoundedAndAnswersAfterwards) {
    ASSERT_EQ(StartServer(), EventUdpBind_e::Bound);
    Client c;
    const std::string hello = qrplat::QrEncodeUtf16Le("hello");
    constexpr int kFlood = 10'000;
    // The UI thread is "busy": nothing is served while the flood arrives.
    for (int i = 0; i < kFlood; ++i) c.SendBytes(hello);
    ::usleep(200'000);
    // Take empties the queue without serving it; after 200 ms with nothing served, at most
    // kQueueLimit entries remain and the rest count as dropped.
    const std::vector<EventDatagram_t> queued = server.Take();
    EXPECT_LE(queued.size(), CEventUdpServer::kQueueLimit);
    EXPECT_GT(server.Dropped(), 0u);
    // TakeDropReport returns the drop count once, and returns zero on the next call.
    EXPECT_GT(server.TakeDropReport(), 0u);
    EXPECT_EQ(server.TakeDropReport(), 0u);  // reported once
    // Drain what the kernel may still hold, then the server answers again.
    while (c.Receive(50) != "<none>") {}
    ::usleep(100'000);
    // Discards anything queued during the drain, so the next Ask is answered on its own.
    server.Take();
    EXPECT_EQ(Ask(c, "get_eventfile"), "fail(invalid file)");
}

TEST_F(EventUdpServerTest, BusyPortAndRestart) {
    const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Another socket holds the port, so the bind callback reports BindFailed, and Stop must leave
    // the server not running.
    EXPECT_EQ(StartServer(), EventUdpBind_e::BindFailed);
    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    ::close(other);

    ASSERT_EQ(StartServer(), EventUdpBind_e::Bound);
    server.Stop();
    // Binding right after Stop shows that the port was released.
    ASSERT_EQ(StartServer(), EventUdpBind_e::Bound);  // the same port again
    Client c;
    EXPECT_EQ(Ask(c, "hello"), "fail(invalid command)");
    const auto t0 = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, CEventUdpServer::kJoinLimit);
}

TEST(EventUdpServerAddress, FromEnvironment) {
    ::setenv("QUOREL_EVENT_UDP_ADDR", "127.0.0.1", 1);
    // A parsable address is used as given; text that does not parse, or a missing variable, falls
    // back to INADDR_ANY.
    EXPECT_EQ(CEventUdpServer::BindAddress(), htonl(INADDR_LOOPBACK));
    ::setenv("QUOREL_EVENT_UDP_ADDR", "not an address", 1);
    EXPECT_EQ(CEventUdpServer::BindAddress(), htonl(INADDR_ANY));
    ::unsetenv("QUOREL_EVENT_UDP_ADDR");
    EXPECT_EQ(CEventUdpServer::BindAddress(), htonl(INADDR_ANY));
}

}  // namespace
}  // namespace qrrec
