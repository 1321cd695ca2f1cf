/*
 * A bounded queue of packets held in one fixed array and shared between threads. Pushes drop and
 * count whatever does not fit, and PopBatch waits on a condition variable for data. A clear
 * counter lets the consumer tell that the queue was emptied under it.
 */
#include "QuorelMFC/CQrPacketRing.h"

#include <algorithm>
#include <new>

namespace qr {

// Allocated without throwing. If that fails, slots_ is null, every push counts as dropped and Room
// is 0.
CQrPacketRing::CQrPacketRing() : slots_(new (std::nothrow) _QrPacket_t[kSlots]) {}

bool CQrPacketRing::Push(const _QrPacket_t& packet) {
    {
        std::lock_guard lock(mutex_);
        if (!slots_ || count_ >= kSlots) {
            ++counts_.dropped;
            return false;
        }
        // The tail slot is head_ + count_ modulo kSlots, so writing wraps to the start of the
        // array.
        slots_[(head_ + count_) % kSlots] = packet;
        ++count_;
        ++counts_.pushed;
        if (count_ > counts_.highWater) counts_.highWater = count_;
    }
    // Notified after the lock is released, so the woken consumer does not block on the mutex.
    arrived_.notify_one();
    return true;
}

std::size_t CQrPacketRing::PushBatch(std::span<const _QrPacket_t> packets) {
    std::size_t taken = 0;
    {
        std::lock_guard lock(mutex_);
        if (slots_) {
            // Takes only what fits and counts the rest as dropped; with no array, nothing is
            // taken.
            taken = std::min(packets.size(), kSlots - count_);
            for (std::size_t i = 0; i < taken; ++i) slots_[(head_ + count_ + i) % kSlots] = packets[i];
            count_ += taken;
            counts_.highWater = std::max(counts_.highWater, count_);
        }
        counts_.pushed += taken;
        counts_.dropped += packets.size() - taken;
    }
    if (taken > 0) arrived_.notify_one();
    return taken;
}

std::size_t CQrPacketRing::PopBatch(std::span<_QrPacket_t> out, std::chrono::milliseconds wait,
                                    std::uint64_t& clears) {
    std::unique_lock lock(mutex_);
    // Read before the wait so that a timeout still reports the current count, and read again after
    // waking so that it matches the packets taken.
    clears = clears_.load();
    if (out.empty() || !arrived_.wait_for(lock, wait, [this] { return count_ > 0; })) return 0;
    clears = clears_.load();
    const std::size_t taken = std::min(out.size(), count_);
    for (std::size_t i = 0; i < taken; ++i) {
        // The slots were written on another core: ask for the next one while this one is copied.
        if (i + 1 < taken) {
            const auto* next = reinterpret_cast<const char*>(&slots_[(head_ + i + 1) % kSlots]);
            for (std::size_t line = 0; line < sizeof(_QrPacket_t); line += 64) __builtin_prefetch(next + line);
        }
        out[i] = slots_[(head_ + i) % kSlots];
    }
    head_ = (head_ + taken) % kSlots;
    count_ -= taken;
    return taken;
}

std::size_t CQrPacketRing::Size() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::size_t CQrPacketRing::Room() const {
    std::lock_guard lock(mutex_);
    return slots_ ? kSlots - count_ : 0;
}

CQrPacketRing::Counts CQrPacketRing::GetCounts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void CQrPacketRing::ResetCounts() {
    std::lock_guard lock(mutex_);
    counts_ = Counts{};
}

void CQrPacketRing::Clear() {
    std::lock_guard lock(mutex_);
    // Empties the queue without counting packets as dropped and leaves every counter as it is.
    head_ = 0;
    count_ = 0;
    ++clears_;
}

}  // namespace qr
