// The packet ring's batches: order across the wrap, what a full ring keeps and drops,
// the counts a benchmark reads, and the clear marker that stale batches are checked by.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "QuorelMFC/CQrPacketRing.h"

using namespace qr;
using namespace std::chrono_literals;

namespace {

std::vector<_QrPacket_t> Numbered(std::uint32_t first, std::size_t count) {
    std::vector<_QrPacket_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i].SubId = first + static_cast<std::uint32_t>(i);
    return out;
}

TEST(PacketRing, BatchesKeepOrderAcrossTheWrapAndAFullRingDropsTheRest) {
    CQrPacketRing ring;
    ASSERT_TRUE(ring.IsAllocated());
    constexpr std::size_t kSlots = CQrPacketRing::kSlots;
    std::vector<_QrPacket_t> out(kSlots);
    std::uint64_t clears = 0;

    // Move the read position near the end of the slots, so the next batch wraps.
    ASSERT_EQ(ring.PushBatch(Numbered(0, kSlots - 3)), kSlots - 3);
    ASSERT_EQ(ring.PopBatch(out, 0ms, clears), kSlots - 3);
    EXPECT_EQ(ring.Room(), kSlots);

    ASSERT_EQ(ring.PushBatch(Numbered(100, 10)), 10u);
    EXPECT_EQ(ring.PushBatch(Numbered(110, kSlots)), kSlots - 10);  // only what fits
    EXPECT_FALSE(ring.Push(Numbered(999, 1)[0]));
    EXPECT_EQ(ring.Room(), 0u);
    const auto counts = ring.GetCounts();
    EXPECT_EQ(counts.pushed, (kSlots - 3) + kSlots);
    EXPECT_EQ(counts.dropped, 10u + 1u);
    EXPECT_EQ(counts.highWater, kSlots);

    std::vector<_QrPacket_t> some(7);
    ASSERT_EQ(ring.PopBatch(some, 0ms, clears), 7u);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(some[i].SubId, 100 + i);
    ASSERT_EQ(ring.PopBatch(out, 0ms, clears), kSlots - 7);
    for (std::size_t i = 0; i < kSlots - 7; ++i) ASSERT_EQ(out[i].SubId, 107 + i) << i;

    ring.ResetCounts();
    EXPECT_EQ(ring.GetCounts().pushed, 0u);
    EXPECT_EQ(ring.GetCounts().highWater, 0u);
}

TEST(PacketRing, AnEmptyRingWaitsThenGivesNothingAndAClearIsCounted) {
    CQrPacketRing ring;
    std::vector<_QrPacket_t> out(4);
    std::uint64_t clears = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ring.PopBatch(out, 30ms, clears), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);
    EXPECT_EQ(clears, ring.Clears());

    ring.PushBatch(Numbered(1, 3));
    ring.Clear();
    EXPECT_EQ(ring.Size(), 0u);
    EXPECT_EQ(ring.Clears(), clears + 1);
    ring.PushBatch(Numbered(5, 2));
    ASSERT_EQ(ring.PopBatch(out, 0ms, clears), 2u);
    EXPECT_EQ(out[0].SubId, 5u);
    EXPECT_EQ(clears, ring.Clears());
}

}  // namespace
