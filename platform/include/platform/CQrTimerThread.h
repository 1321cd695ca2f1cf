// Waitable timers on a thread of their own: each timer has an absolute wall-clock due
// time and a period (0 = one shot), and its callback runs on the owning thread, one at
// a time, in order of due time. Jobs queued with QueueJob run on that thread too, as
// queued routines do. The clock decides what "now" is, so tests drive the timers with
// a clock they step.
//
// A periodic timer that fires late fires once and is then due at its next period
// boundary after the time it fired, so a jump of the clock gives one call, not a burst.
// When the clock is set back, a periodic timer fires at once and goes on from there; a
// one-shot timer waits for the wall clock to reach its due time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/IQrClock.h"

namespace qrplat {

class CQrTimerThread {
public:
    using TimePoint = IQrClock::TimePoint;
    using Callback = std::function<void(TimePoint firedAt)>;
    using TimerId = std::uint32_t;  // 0 is no timer

    explicit CQrTimerThread(IQrClock& clock);
    // Stops and joins the thread.
    ~CQrTimerThread();
    CQrTimerThread(const CQrTimerThread&) = delete;
    CQrTimerThread& operator=(const CQrTimerThread&) = delete;

    // Arms a new timer; 0 once the thread is stopping. Any thread may call.
    TimerId SetTimer(TimePoint due, std::chrono::milliseconds period, Callback callback);
    // Re-arms an existing timer; false when it is gone.
    bool ResetTimer(TimerId id, TimePoint due, std::chrono::milliseconds period);
    // The timer fires no more; a callback already under way finishes.
    bool CancelTimer(TimerId id);
    void CancelAll();
    std::size_t TimerCount() const;

    // Runs `job` on the owning thread, before the next timer callback.
    bool QueueJob(std::function<void()> job);

    // Cancels every timer, wakes the thread and joins it (from the owning thread it only
    // asks it to end; the destructor joins). Nothing is killed: a callback under way
    // finishes first.
    void Stop();
    bool IsOwningThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    struct Timer {
        TimePoint due;
        std::chrono::milliseconds period;
        std::shared_ptr<Callback> callback;
        std::uint64_t order;  // arming order breaks ties of equal due times
        bool fired = false;
        TimePoint lastFired{};
    };

    void Run();

    IQrClock& clock_;
    std::unique_ptr<IQrClock::Waiter> waiter_;
    mutable std::mutex mutex_;
    std::map<TimerId, Timer> timers_;
    std::deque<std::function<void()>> jobs_;
    TimerId nextId_ = 1;
    std::uint64_t nextOrder_ = 0;
    bool stop_ = false;
    std::thread thread_;  // last: started once the members above exist
};

}  // namespace qrplat
