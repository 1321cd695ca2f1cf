#include "QuorelMFC/CQrPacketRing.h"

#include <new>

namespace qr {

CQrPacketRing::CQrPacketRing() : slots_(new (std::nothrow) _QrPacket_t[kSlots]) {}

bool CQrPacketRing::Push(const _QrPacket_t& packet) {
    {
        std::lock_guard lock(mutex_);
        if (!slots_ || count_ >= kSlots) return false;
        slots_[(head_ + count_) % kSlots] = packet;
        ++count_;
    }
    arrived_.notify_one();
    return true;
}

bool CQrPacketRing::Pop(_QrPacket_t& out, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, wait, [this] { return count_ > 0; })) return false;
    out = slots_[head_];
    head_ = (head_ + 1) % kSlots;
    --count_;
    return true;
}

std::size_t CQrPacketRing::Size() const {
    std::lock_guard lock(mutex_);
    return count_;
}

void CQrPacketRing::Clear() {
    std::lock_guard lock(mutex_);
    head_ = 0;
    count_ = 0;
}

}  // namespace qr
