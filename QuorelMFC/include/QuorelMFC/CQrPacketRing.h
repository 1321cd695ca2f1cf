#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "QuorelMFC/QrProtocol.h"

namespace qr {

// The fixed ring of received packets between the receive threads and the processing
// thread. One write position; the reader copies packets out under the lock, so a
// slot is never overwritten while it is being dispatched. Nothing is allocated per
// packet. Batches take the lock once for many packets, which a busy stream needs.
class CQrPacketRing {
public:
    static constexpr std::size_t kSlots = 5000;

    CQrPacketRing();
    CQrPacketRing(const CQrPacketRing&) = delete;
    CQrPacketRing& operator=(const CQrPacketRing&) = delete;

    bool IsAllocated() const { return slots_ != nullptr; }
    // False (and the packet dropped) when the ring is full or was never allocated.
    bool Push(const _QrPacket_t& packet);
    // The packets in order, as many as fit; the rest are dropped. Returns how many went in.
    std::size_t PushBatch(std::span<const _QrPacket_t> packets);
    // Takes up to out.size() of the oldest packets, waiting up to `wait` for the first;
    // returns how many. `clears` receives Clears() as it stood when they were taken.
    std::size_t PopBatch(std::span<_QrPacket_t> out, std::chrono::milliseconds wait, std::uint64_t& clears);
    // How often the ring was cleared: a reader still holding packets from before a
    // clear drops them.
    std::uint64_t Clears() const { return clears_.load(); }
    std::size_t Size() const;
    // Free slots; only a push makes it smaller.
    std::size_t Room() const;
    void Clear();

    // What the ring has seen since it was made or the counts were reset: packets taken
    // in, packets dropped because it was full, and the most it held at once.
    struct Counts {
        std::uint64_t pushed = 0;
        std::uint64_t dropped = 0;
        std::size_t highWater = 0;
    };
    Counts GetCounts() const;
    void ResetCounts();

private:
    std::unique_ptr<_QrPacket_t[]> slots_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::size_t head_ = 0;  // oldest packet
    std::size_t count_ = 0;
    Counts counts_;
    std::atomic<std::uint64_t> clears_{0};
};

}  // namespace qr
