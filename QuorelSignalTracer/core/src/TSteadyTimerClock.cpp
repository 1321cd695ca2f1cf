/*
 * Reads the monotonic steady clock in whole milliseconds and sleeps until such a time, ending
 * early on a stop request; one shared instance is the default clock.
 */
#include "QuorelSignalTracer/TSteadyTimerClock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qst {

using SteadyMs = std::chrono::time_point<std::chrono::steady_clock, std::chrono::milliseconds>;

std::int64_t TSteadyTimerClock::NowMs() {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now())
        .time_since_epoch()
        .count();
}

void TSteadyTimerClock::SleepUntil(std::int64_t TargetMs, std::stop_token Stop) {
    // Nothing else notifies this local condition, so only the deadline or the stop token ends the
    // wait.
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock<std::mutex> hold(lock);
    // Wakes early only for a stop request (the predicate is never true).
    wake.wait_until(hold, Stop, SteadyMs(std::chrono::milliseconds(TargetMs)), [] { return false; });
}

std::shared_ptr<TTimerClock> TSteadyTimerClock::Shared() {
    // Created once, on first use, and handed to every caller.
    static const std::shared_ptr<TTimerClock> clock = std::make_shared<TSteadyTimerClock>();
    return clock;
}

}  // namespace qst
