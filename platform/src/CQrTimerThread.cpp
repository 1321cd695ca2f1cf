/*
 * Runs one-shot and periodic timers and queued jobs on one worker thread started at construction,
 * timed by an IQrClock and a waiter the clock creates. Callers on any thread change timers and
 * jobs under one mutex, then wake the waiter so Run looks again. Each pass of Run runs one queued
 * job if any are waiting, and otherwise fires at most one due timer: the earliest due time wins,
 * and arming order breaks ties. The lock is released around every job and callback, so callbacks
 * may rearm or cancel timers. Stop clears all work, sets the stop flag and joins the thread unless
 * it is called from that thread.
 */
#include "platform/CQrTimerThread.h"

#include <optional>

namespace qrplat {

CQrTimerThread::CQrTimerThread(IQrClock& clock) : clock_(clock), waiter_(clock.CreateWaiter()) {
    thread_ = std::thread([this] { Run(); });
}

CQrTimerThread::~CQrTimerThread() {
    Stop();
    // Joining is skipped on the worker thread itself, where it would wait on its own exit.
    if (thread_.joinable() && !IsOwningThread()) thread_.join();
}

CQrTimerThread::TimerId CQrTimerThread::SetTimer(TimePoint due, std::chrono::milliseconds period, Callback callback) {
    TimerId id = 0;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return 0;
        id = nextId_++;
        // On wrap-around the counter skips 0, so 0 stays reserved as the failure value.
        if (nextId_ == 0) nextId_ = 1;
        // A negative period is clamped to zero, which means one-shot. order records arming
        // sequence so timers with equal due times fire first-armed first.
        timers_[id] = Timer{due, period < std::chrono::milliseconds::zero() ? std::chrono::milliseconds::zero() : period,
                            std::make_shared<Callback>(std::move(callback)), nextOrder_++};
    }
    // The wake comes after the lock is released; it cuts short a wait whose deadline may now be
    // later than the new timer.
    waiter_->Wake();
    return id;
}

bool CQrTimerThread::ResetTimer(TimerId id, TimePoint due, std::chrono::milliseconds period) {
    {
        std::lock_guard lock(mutex_);
        auto it = timers_.find(id);
        if (stop_ || it == timers_.end()) return false;
        it->second.due = due;
        it->second.period = period < std::chrono::milliseconds::zero() ? std::chrono::milliseconds::zero() : period;
        // The timer gets a fresh order, so among equal due times it now fires after the others.
        // Clearing fired keeps the clock-set-back check in Run off until it fires again.
        it->second.order = nextOrder_++;
        it->second.fired = false;
    }
    waiter_->Wake();
    return true;
}

bool CQrTimerThread::CancelTimer(TimerId id) {
    std::lock_guard lock(mutex_);
    // A callback already running still completes, because Run holds its own shared_ptr to it.
    return timers_.erase(id) != 0;
}

void CQrTimerThread::CancelAll() {
    std::lock_guard lock(mutex_);
    timers_.clear();
}

std::size_t CQrTimerThread::TimerCount() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

bool CQrTimerThread::QueueJob(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return false;
        jobs_.push_back(std::move(job));
    }
    waiter_->Wake();
    return true;
}

void CQrTimerThread::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        timers_.clear();
        jobs_.clear();
    }
    waiter_->Wake();
    if (thread_.joinable() && !IsOwningThread()) thread_.join();
}

void CQrTimerThread::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // Jobs are handled before timers; after each job the loop restarts and re-reads the clock.
        if (!jobs_.empty()) {
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        const TimePoint now = clock_.Now();
        // A periodic timer whose last firing lies ahead of now saw the clock set back:
        // it fires at once and keeps its period from there, rather than falling silent
        // until the wall clock catches up.
        for (auto& [id, t] : timers_) {
            if (t.period > std::chrono::milliseconds::zero() && t.fired && t.lastFired > now) t.due = now;
        }
        auto due = timers_.end();
        std::optional<TimePoint> earliest;
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            const Timer& t = it->second;
            // Among timers already due, the earliest due time wins; on equal times the lower order
            // value wins.
            if (t.due <= now && (due == timers_.end() || t.due < due->second.due ||
                                 (t.due == due->second.due && t.order < due->second.order))) {
                due = it;
            }
            // earliest spans every timer, due or not, and becomes the wait deadline; with no
            // timers it stays empty.
            if (!earliest || t.due < *earliest) earliest = t.due;
        }
        if (due != timers_.end()) {
            // The callback is copied out so it survives being cancelled or replaced while it runs.
            std::shared_ptr<Callback> callback = due->second.callback;
            Timer& t = due->second;
            t.fired = true;
            t.lastFired = now;
            if (t.period > std::chrono::milliseconds::zero()) {
                const auto late = now - t.due;
                // Missed periods collapse into one firing. Example: period 1000ms, due at 2s, now
                // 62s: late is 60s, periods is 61, and the next due is 63s.
                const auto periods = late / t.period + 1;
                t.due += periods * t.period;
            } else {
                // A one-shot timer is erased before its callback runs, so ResetTimer on its id
                // afterwards returns false.
                timers_.erase(due);
            }
            lock.unlock();
            (*callback)(now);
            lock.lock();
            continue;
        }
        lock.unlock();
        // Sleeps until the earliest due time or until a Wake from SetTimer, ResetTimer, QueueJob
        // or Stop.
        waiter_->Wait(earliest);
        lock.lock();
    }
}

}  // namespace qrplat
