// The wall clock that waitable timers run on. The system clock is the real one; tests
// use a clock they step by hand. A waiter belongs to one thread: it sleeps until a
// wall-clock time, and wakes early when another thread calls Wake() or the clock is set.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace qrplat {

class IQrClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    class Waiter {
    public:
        virtual ~Waiter() = default;
        // Returns once the clock has reached `due`, once Wake() was called since the
        // last return, or once the clock was set; without `due` only on the last two.
        // May also return early: the caller checks what it waits for again.
        virtual void Wait(std::optional<TimePoint> due) = 0;
        // From any thread; a Wake() before the next Wait() makes that Wait return at once.
        virtual void Wake() = 0;
    };

    virtual ~IQrClock() = default;
    virtual TimePoint Now() const = 0;
    virtual std::unique_ptr<Waiter> CreateWaiter() = 0;
};

}  // namespace qrplat
