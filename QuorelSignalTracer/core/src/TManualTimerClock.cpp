/*
 * A hand-moved clock for tests: sleepers register a target time and block until the test moves
 * time to it or their stop is requested; the test can wait for a sleeper and jump straight to its
 * wake time. One mutex guards the time and targets, and one condition variable signals every
 * change to both.
 */
#include "QuorelSignalTracer/TManualTimerClock.h"

namespace qst {

std::int64_t TManualTimerClock::NowMs() {
    std::lock_guard<std::mutex> hold(fLock);
    return fNow;
}

void TManualTimerClock::SleepUntil(std::int64_t TargetMs, std::stop_token Stop) {
    std::unique_lock<std::mutex> hold(fLock);
    // An ordered multiset keeps equal targets of several threads apart, so each erases only its
    // own entry; the notify lets a waiting test see the new sleeper.
    const auto it = fTargets.insert(TargetMs);
    fChanged.notify_all();
    fChanged.wait(hold, Stop, [&] { return fNow >= TargetMs; });
    fTargets.erase(it);
    fChanged.notify_all();
}

void TManualTimerClock::Advance(std::int64_t Ms) {
    std::lock_guard<std::mutex> hold(fLock);
    fNow += Ms;
    fChanged.notify_all();
}

// Called with fLock held by the waits below; only the largest target matters, since a reached
// target belongs to a sleeper about to erase itself.
bool TManualTimerClock::HasPendingSleeper() const { return !fTargets.empty() && *fTargets.rbegin() > fNow; }

bool TManualTimerClock::AdvanceToNextWake(std::chrono::milliseconds Guard) {
    std::unique_lock<std::mutex> hold(fLock);
    // False when no sleeper appears within Guard, so a test fails instead of hanging.
    if (!fChanged.wait_for(hold, Guard, [&] { return HasPendingSleeper(); })) return false;
    // Jumps to the smallest target above now, waking only those sleepers: now 100 with targets
    // {100, 150, 250} becomes 150.
    fNow = *fTargets.upper_bound(fNow);
    fChanged.notify_all();
    return true;
}

bool TManualTimerClock::WaitForPendingWake(std::int64_t& Target, std::chrono::milliseconds Guard) {
    std::unique_lock<std::mutex> hold(fLock);
    if (!fChanged.wait_for(hold, Guard, [&] { return HasPendingSleeper(); })) return false;
    Target = *fTargets.upper_bound(fNow);
    return true;
}

int TManualTimerClock::Sleepers() {
    std::lock_guard<std::mutex> hold(fLock);
    return static_cast<int>(fTargets.size());
}

}  // namespace qst
