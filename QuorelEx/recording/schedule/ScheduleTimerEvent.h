// What the scheduler's timer threads hand to the UI thread. The threads decide nothing:
// they post what fired (kind, schedule index, run, time fired) and their log lines, by
// value, and the UI thread applies the rules. Events of an earlier run are dropped there.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace qrex {

struct ScheduleTimerEvent_t {
    enum Kind {
        ThreadStarted,  // the schedule thread runs: Start becomes Stop
        ThreadStopped,  // it has ended
        Log,            // `text` for the log list
        Ready,          // a ready timer fired, 30 s before its start
        Start,          // a start timer fired
        ClockTick,      // the once-a-second clock
    } kind = Log;
    std::int32_t index = -1;   // 0-based schedule, for Ready and Start
    std::uint32_t runId = 0;   // the run that armed it (0 for the clock)
    std::time_t firedAt = 0;   // the clock's time when it fired, whole seconds
    std::string text;
};

class IScheduleEventSink {
public:
    virtual ~IScheduleEventSink() = default;
    // Called from the timer threads; must not wait for the UI thread.
    virtual void PostScheduleEvent(ScheduleTimerEvent_t event) = 0;
};

}  // namespace qrex
