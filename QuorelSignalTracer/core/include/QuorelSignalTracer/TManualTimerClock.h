// A clock that only moves when told, for tests: a sleeper wakes when the time is
// moved to or past its target (or when its stop is requested).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

#include "QuorelSignalTracer/TTimerClock.h"

namespace qst {

class TManualTimerClock : public TTimerClock {
public:
    explicit TManualTimerClock(std::int64_t StartMs = 0) : fNow(StartMs) {}

    std::int64_t NowMs() override;
    void SleepUntil(std::int64_t TargetMs, std::stop_token Stop) override;

    void Advance(std::int64_t Ms);
    // Waits (at most Guard, against a hang) until a thread sleeps towards a time still
    // ahead, then moves the clock to the earliest such target. False when none came.
    bool AdvanceToNextWake(std::chrono::milliseconds Guard = std::chrono::seconds(30));
    // Waits the same way, but only tells the earliest target still ahead.
    bool WaitForPendingWake(std::int64_t& Target, std::chrono::milliseconds Guard = std::chrono::seconds(30));
    // Threads sleeping now, woken or not.
    int Sleepers();

private:
    bool HasPendingSleeper() const;

    std::mutex fLock;
    std::condition_variable_any fChanged;
    std::int64_t fNow;
    std::multiset<std::int64_t> fTargets;  // of the threads in SleepUntil
};

}  // namespace qst
