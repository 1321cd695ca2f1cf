// A wall clock that moves only when a test moves it. Step() advances it one second at
// a time and, after every second, waits until each waiter on it has fired what was
// due and gone back to sleep, so timers fire in order and a test sees their effects as
// soon as Step() returns. Jump() sets the clock as a user changing the system time would.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_set>

#include "platform/IQrClock.h"

namespace qrplat {

class CQrTestClock : public IQrClock {
public:
    explicit CQrTestClock(TimePoint start);
    ~CQrTestClock() override;
    CQrTestClock(const CQrTestClock&) = delete;
    CQrTestClock& operator=(const CQrTestClock&) = delete;

    TimePoint Now() const override;
    std::unique_ptr<Waiter> CreateWaiter() override;

    // False when a waiter did not settle within `settleTimeout` after some second.
    bool Step(int seconds, std::chrono::milliseconds settleTimeout = std::chrono::seconds(5));
    bool Jump(std::chrono::seconds by, std::chrono::milliseconds settleTimeout = std::chrono::seconds(5));
    // Waits until every waiter sleeps with nothing due; false on time-out.
    bool Settle(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    class TestWaiter;
    struct WaiterState {
        bool sleeping = false;
        bool woken = false;
        bool hasDue = false;
        TimePoint due{};
        unsigned long long jumpsSeen = 0;
    };

    bool SettledLocked() const;
    bool Advance(std::chrono::seconds by, bool jump, std::chrono::milliseconds settleTimeout);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    TimePoint now_;
    unsigned long long jumps_ = 0;
    std::unordered_set<WaiterState*> waiters_;
};

}  // namespace qrplat
