#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "QuorelMFC/QrProtocol.h"

namespace qr {

// The fixed ring of received packets between the receive threads and the processing
// thread. One write position; the reader copies a packet out under the lock, so a
// slot is never overwritten while it is being dispatched. Nothing is allocated per
// packet.
class CQrPacketRing {
public:
    static constexpr std::size_t kSlots = 5000;

    CQrPacketRing();
    CQrPacketRing(const CQrPacketRing&) = delete;
    CQrPacketRing& operator=(const CQrPacketRing&) = delete;

    bool IsAllocated() const { return slots_ != nullptr; }
    // False (and the packet dropped) when the ring is full or was never allocated.
    bool Push(const _QrPacket_t& packet);
    // Takes the oldest packet; waits up to `wait` for one to arrive.
    bool Pop(_QrPacket_t& out, std::chrono::milliseconds wait);
    std::size_t Size() const;
    void Clear();

private:
    std::unique_ptr<_QrPacket_t[]> slots_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::size_t head_ = 0;  // oldest packet
    std::size_t count_ = 0;
};

}  // namespace qr
