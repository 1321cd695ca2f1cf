/*
 * Each waiter puts its WaiterState into the clock's set under the shared mutex. Wait records the
 * due time, marks the waiter sleeping and blocks on the shared condition variable until it is
 * woken, its due time is reached or the jump count changes. Step and Jump first settle, then move
 * now_ and wait until every waiter sleeps again with nothing due.
 */
#include "platform/CQrTestClock.h"

namespace qrplat {

class CQrTestClock::TestWaiter : public IQrClock::Waiter {
public:
    explicit TestWaiter(CQrTestClock& clock) : clock_(clock) {
        std::lock_guard lock(clock_.mutex_);
        // Starts from the current jump count, so jumps made before this waiter existed do not end
        // its first Wait.
        state_.jumpsSeen = clock_.jumps_;
        clock_.waiters_.insert(&state_);
    }
    ~TestWaiter() override {
        std::lock_guard lock(clock_.mutex_);
        clock_.waiters_.erase(&state_);
        clock_.changed_.notify_all();
    }
    TestWaiter(const TestWaiter&) = delete;
    TestWaiter& operator=(const TestWaiter&) = delete;

    void Wait(std::optional<TimePoint> due) override {
        std::unique_lock lock(clock_.mutex_);
        state_.hasDue = due.has_value();
        state_.due = due.value_or(TimePoint{});
        state_.sleeping = true;
        // The notify lets a pending Settle see that this waiter is asleep again.
        clock_.changed_.notify_all();
        clock_.changed_.wait(lock, [&] {
            return state_.woken || (state_.hasDue && clock_.now_ >= state_.due) || state_.jumpsSeen != clock_.jumps_;
        });
        state_.sleeping = false;
        state_.woken = false;
        // Catching up on the jump count makes one jump end exactly one Wait.
        state_.jumpsSeen = clock_.jumps_;
    }

    void Wake() override {
        std::lock_guard lock(clock_.mutex_);
        state_.woken = true;
        clock_.changed_.notify_all();
    }

private:
    CQrTestClock& clock_;
    WaiterState state_;
};

CQrTestClock::CQrTestClock(TimePoint start) : now_(start) {}

CQrTestClock::~CQrTestClock() = default;

IQrClock::TimePoint CQrTestClock::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::unique_ptr<IQrClock::Waiter> CQrTestClock::CreateWaiter() { return std::make_unique<TestWaiter>(*this); }

bool CQrTestClock::SettledLocked() const {
    for (const WaiterState* w : waiters_) {
        // A waiter that is running, or has a wake or jump it has not consumed, is not settled.
        if (!w->sleeping || w->woken || w->jumpsSeen != jumps_) return false;
        // Due at 10:00:05 with now_ at 10:00:05 counts as still due, until the waiter waits again
        // with a later time.
        if (w->hasDue && now_ >= w->due) return false;
    }
    return true;
}

bool CQrTestClock::Settle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return SettledLocked(); });
}

bool CQrTestClock::Advance(std::chrono::seconds by, bool jump, std::chrono::milliseconds settleTimeout) {
    {
        std::lock_guard lock(mutex_);
        now_ += by;
        if (jump) ++jumps_;
    }
    changed_.notify_all();
    return Settle(settleTimeout);
}

bool CQrTestClock::Step(int seconds, std::chrono::milliseconds settleTimeout) {
    // Earlier work finishes before the clock moves, so each second's timers fire in order.
    if (!Settle(settleTimeout)) return false;
    for (int i = 0; i < seconds; ++i) {
        if (!Advance(std::chrono::seconds(1), false, settleTimeout)) return false;
    }
    return true;
}

bool CQrTestClock::Jump(std::chrono::seconds by, std::chrono::milliseconds settleTimeout) {
    if (!Settle(settleTimeout)) return false;
    return Advance(by, true, settleTimeout);
}

}  // namespace qrplat
