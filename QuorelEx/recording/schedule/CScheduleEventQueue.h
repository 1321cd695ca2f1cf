// A queue of timer events between the timer threads and the UI thread. The scheduler
// dialog drains it on its own thread when the notify hook tells it something arrived;
// tests take events from it directly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "schedule/ScheduleTimerEvent.h"

namespace qrex {

class CScheduleEventQueue : public IScheduleEventSink {
public:
    // Runs on the posting thread after each event is queued (for example to post a
    // window message that makes the UI thread drain the queue).
    void SetNotify(std::function<void()> notify);

    void PostScheduleEvent(ScheduleTimerEvent_t event) override;
    std::optional<ScheduleTimerEvent_t> TryPop();
    std::optional<ScheduleTimerEvent_t> WaitPop(std::chrono::milliseconds timeout);
    std::vector<ScheduleTimerEvent_t> Drain();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<ScheduleTimerEvent_t> events_;
    std::function<void()> notify_;
};

}  // namespace qrex
