/*
 * Runs the ticking loop on the worker thread. Each tick fires the event, either directly or
 * through the owner's thread, records the lap time since the last tick, and waits for the next
 * tick on a fixed schedule.
 */
#include "QuorelSignalTracer/TTimer2.h"

#include <algorithm>
#include <limits>

namespace qst {

namespace {
int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

TTimer2::~TTimer2() { SetEnabled(false); }

void TTimer2::TimerProc(TTimerThread& Thread) {
    TTimerClock& clock = Clock();
    std::int64_t t = clock.NowMs();
    FLapTime.store(0);
    while (!Thread.Terminated()) {
        if (FUseSynchronize.load()) {
            Thread.Synchronize([this] { DoTimer(); });
        } else {
            DoTimer();
        }
        const std::int64_t now = clock.NowMs();
        // Clamped so that a very long lap cannot overflow int.
        FLapTime.store(ClampToInt(now - t));
        const std::int64_t interval = FInterval.load();
        // Ticks are scheduled from t rather than from now, so a slow event causes no drift. With
        // an interval of 100 and an event taking 30 ms, the loop sleeps only until t + 100.
        if (interval + t - now <= 0) {
            t = now;  // late by a whole interval or more: the next tick follows at once
        } else {
            clock.SleepUntil(t + interval, Thread.StopToken());
            t += interval;
        }
    }
}

}  // namespace qst
