// Reading datagrams in batches over a real loopback socket: order, sizes, truncation,
// sources, a batch smaller than what is queued, and the wait when nothing is.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "QuorelMFC/CQrUdpBatch.h"
#include "QuorelMFC/LinkConfig.h"

using namespace qr;
using namespace std::chrono_literals;

namespace {

// Turns a dotted IPv4 text into the number QrUdpBind and QrUdpSendTo take; the parse result is not
// checked, so only literal loopback addresses are passed here.
std::uint32_t Addr(const char* text) {
    std::uint32_t a = 0;
    ParseIPv4(text, a);
    return a;
}

// A socket on a loopback port of the system's choosing.
struct UdpPeer {
    // Port 0 lets the system pick a free port. fd is set up before bound because members
    // initialise in declaration order, and the bind uses fd.
    explicit UdpPeer(const char* address) : fd(QrUdpOpen()), bound(QrUdpBind(fd, Addr(address), 0)) {}
    // Copying is deleted so that no two peers ever close the same descriptor.
    ~UdpPeer() { QrUdpClose(fd); }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;
    int Fd() const { return fd; }
    bool Bound() const { return bound; }
    int fd;
    bool bound;
};

TEST(UdpBatch, QueuedDatagramsArriveInOrderWithSizesSourcesAndTruncation) {
    UdpPeer receiver("127.0.0.1"), sender("127.0.0.1");
    ASSERT_TRUE(receiver.Bound() && sender.Bound());
    const std::uint16_t port = QrUdpLocalPort(receiver.Fd());
    constexpr std::size_t kCapacity = 64;
    // The sizes are well under capacity, exactly at it, one byte over and far over. Datagram i is
    // filled with i + 1 so that order shows in the payload.
    const std::size_t sizes[] = {1, 20, kCapacity, kCapacity + 1, 500};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::vector<std::uint8_t> d(sizes[i], static_cast<std::uint8_t>(i + 1));
        ASSERT_TRUE(QrUdpSendTo(sender.Fd(), Addr("127.0.0.1"), port, d.data(), d.size()));
    }
    // Three slots of 64 bytes for five queued datagrams: the first call takes three and the second
    // takes the remaining two.
    CQrUdpBatch batch(3, kCapacity);
    std::vector<std::size_t> seen;
    for (int round = 0; round < 2; ++round) {
        const std::size_t got = batch.Receive(receiver.Fd(), 500ms);
        ASSERT_EQ(got, round == 0 ? 3u : 2u);  // three fit, the rest wait for the next call
        for (std::size_t i = 0; i < got; ++i) {
            // k counts across both rounds, so it still indexes sizes in the second round. There, i
            // = 0 gives k = 3, the 65-byte datagram, which comes back truncated to 64.
            const std::size_t k = seen.size();
            seen.push_back(batch.Info(i).size);
            EXPECT_EQ(batch.Info(i).truncated, sizes[k] > kCapacity) << k;
            EXPECT_EQ(batch.Info(i).size, std::min(sizes[k], kCapacity)) << k;
            EXPECT_EQ(batch.Info(i).sourceAddress, Addr("127.0.0.1"));
            EXPECT_EQ(batch.Info(i).sourcePort, QrUdpLocalPort(sender.Fd()));
            ASSERT_EQ(batch.Data(i).size(), batch.Info(i).size);
            EXPECT_EQ(batch.Data(i).front(), k + 1);
            EXPECT_EQ(batch.Data(i).back(), k + 1);
        }
    }
    EXPECT_EQ(seen.size(), std::size(sizes));

    // With nothing queued, Receive waits out its 30 ms. The 25 ms floor leaves room for a coarse
    // timer.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(batch.Receive(receiver.Fd(), 30ms), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);
    // An unopened socket yields an empty batch rather than a wait or a crash.
    EXPECT_EQ(batch.Receive(kNoSocket, 30ms), 0u);
}

}  // namespace
