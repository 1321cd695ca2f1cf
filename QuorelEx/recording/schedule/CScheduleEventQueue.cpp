/*
 * Timer threads call PostScheduleEvent, which appends to a first-in, first-out deque under one
 * mutex, wakes any WaitPop caller and then runs the notify hook. Consumers take events in arrival
 * order: one at a time with TryPop or WaitPop, or all at once with Drain.
 */
#include "schedule/CScheduleEventQueue.h"

namespace qrex {

void CScheduleEventQueue::SetNotify(std::function<void()> notify) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

void CScheduleEventQueue::PostScheduleEvent(ScheduleTimerEvent_t event) {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        // The hook is copied under the lock and run after the lock is released. A hook that drains
        // the queue on the posting thread therefore does not block on the non-recursive mutex_,
        // and SetNotify can replace the hook while it runs.
        notify = notify_;
    }
    arrived_.notify_all();
    if (notify) notify();
}

std::optional<ScheduleTimerEvent_t> CScheduleEventQueue::TryPop() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    ScheduleTimerEvent_t e = std::move(events_.front());
    events_.pop_front();
    return e;
}

std::optional<ScheduleTimerEvent_t> CScheduleEventQueue::WaitPop(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate form rechecks the deque after every wakeup, so a spurious wakeup never pops
    // from an empty queue. It gives false only when the timeout passes with nothing queued.
    if (!arrived_.wait_for(lock, timeout, [this] { return !events_.empty(); })) return std::nullopt;
    ScheduleTimerEvent_t e = std::move(events_.front());
    events_.pop_front();
    return e;
}

std::vector<ScheduleTimerEvent_t> CScheduleEventQueue::Drain() {
    std::lock_guard lock(mutex_);
    std::vector<ScheduleTimerEvent_t> out(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

}  // namespace qrex
