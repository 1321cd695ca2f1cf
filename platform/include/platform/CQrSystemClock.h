// The real wall clock. Its waiters sleep on an absolute realtime timer that the kernel
// cancels when the clock is set, so a jump of the system time wakes them at once and
// timers due by the new time fire without waiting out a stale interval.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/IQrClock.h"

namespace qrplat {

class CQrSystemClock : public IQrClock {
public:
    // The process-wide real clock.
    static CQrSystemClock& Instance();

    TimePoint Now() const override { return std::chrono::system_clock::now(); }
    std::unique_ptr<Waiter> CreateWaiter() override;

    // How many times a waiter saw the clock being set.
    std::uint64_t JumpsNoticed() const { return jumps_.load(); }
    void NoteJump() { jumps_.fetch_add(1); }

private:
    std::atomic<std::uint64_t> jumps_{0};
};

}  // namespace qrplat
