// Waitable timers on a thread of their own, driven by the stepped test clock (order,
// periods, jumps, re-arming from a callback) and once by the real clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CQrSystemClock.h"
#include "platform/CQrTestClock.h"
#include "platform/CQrTimerThread.h"

using namespace std::chrono_literals;
using qrplat::CQrSystemClock;
using qrplat::CQrTestClock;
using qrplat::CQrTimerThread;
using TimePoint = qrplat::IQrClock::TimePoint;

namespace {

const TimePoint kStart = TimePoint{} + std::chrono::seconds(1'800'000'000);

// What the callbacks saw, in the order they ran, with the second each fired at.
class Trace {
public:
    CQrTimerThread::Callback Note(std::string name) {
        return [this, name](TimePoint at) {
            std::lock_guard lock(mutex_);
            events_.push_back(name + "@" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(at - kStart).count()));
            threads_.push_back(std::this_thread::get_id());
        };
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<std::thread::id> threads_;
};

using Events = std::vector<std::string>;

}  // namespace

TEST(TimerThread, SteppedClockFiresDueTimersInOrderOnTheOwningThread) {
    CQrTestClock clock(kStart);
    Trace trace;
    CQrTimerThread timers(clock);
    timers.SetTimer(kStart + 3s, 0ms, trace.Note("c"));
    timers.SetTimer(kStart + 1s, 0ms, trace.Note("a"));
    timers.SetTimer(kStart + 3s, 0ms, trace.Note("d"));  // same second as c, armed later
    timers.SetTimer(kStart + 2500ms, 0ms, trace.Note("b"));
    ASSERT_TRUE(clock.Step(1));
    EXPECT_EQ(trace.Events(), (Events{"a@1"}));
    ASSERT_TRUE(clock.Step(2));
    EXPECT_EQ(trace.Events(), (Events{"a@1", "b@3", "c@3", "d@3"}));
    EXPECT_EQ(timers.TimerCount(), 0u);

    std::thread::id owner;
    timers.QueueJob([&] { owner = std::this_thread::get_id(); });
    ASSERT_TRUE(clock.Settle());
    EXPECT_NE(owner, std::this_thread::get_id());
    for (const auto& id : trace.Threads()) EXPECT_EQ(id, owner);
}

TEST(TimerThread, PeriodicTimersTickEverySecondAndOnceAfterAJump) {
    CQrTestClock clock(kStart);
    Trace trace;
    CQrTimerThread timers(clock);
    timers.SetTimer(kStart, 1000ms, trace.Note("tick"));
    ASSERT_TRUE(clock.Settle());
    ASSERT_TRUE(clock.Step(2));
    EXPECT_EQ(trace.Events(), (Events{"tick@0", "tick@1", "tick@2"}));

    // Forward by a minute: one late tick, then the period goes on from there.
    ASSERT_TRUE(clock.Jump(60s));
    ASSERT_TRUE(clock.Step(1));
    EXPECT_EQ(trace.Events(), (Events{"tick@0", "tick@1", "tick@2", "tick@62", "tick@63"}));

    // Backwards: the periodic timer fires at once and goes on from the new time; a
    // one-shot timer waits for the wall clock to reach it again.
    timers.SetTimer(kStart + 70s, 0ms, trace.Note("once"));
    ASSERT_TRUE(clock.Jump(-30s));
    EXPECT_EQ(trace.Events().back(), "tick@33");
    ASSERT_TRUE(clock.Step(36));
    EXPECT_EQ(trace.Events().back(), "tick@69");
    ASSERT_TRUE(clock.Step(1));
    const auto events = trace.Events();
    EXPECT_EQ((Events{events.end() - 2, events.end()}), (Events{"tick@70", "once@70"}));
}

TEST(TimerThread, CallbacksRearmAndCancelOtherTimers) {
    CQrTestClock clock(kStart);
    Trace trace;
    CQrTimerThread timers(clock);
    const auto later = timers.SetTimer(kStart + 5s, 0ms, trace.Note("cancelled"));
    auto again = trace.Note("again");
    CQrTimerThread::TimerId first = 0;
    first = timers.SetTimer(kStart + 1s, 0ms, [&](TimePoint at) {
        trace.Note("first")(at);
        timers.CancelTimer(later);
        timers.SetTimer(at + 2s, 0ms, again);
    });
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(clock.Step(6));
    EXPECT_EQ(trace.Events(), (Events{"first@1", "again@3"}));
    EXPECT_FALSE(timers.ResetTimer(first, kStart + 9s, 0ms));  // one-shot timers are gone once fired
}

TEST(TimerThread, StopJoinsAndRefusesNewWork) {
    CQrTestClock clock(kStart);
    std::atomic<int> calls{0};
    auto timers = std::make_unique<CQrTimerThread>(clock);
    timers->SetTimer(kStart + 1s, 1000ms, [&](TimePoint) { ++calls; });
    ASSERT_TRUE(clock.Step(2));
    EXPECT_EQ(calls.load(), 2);
    timers->Stop();
    EXPECT_EQ(timers->SetTimer(kStart + 3s, 0ms, [&](TimePoint) { ++calls; }), 0u);
    EXPECT_FALSE(timers->QueueJob([] {}));
    timers.reset();
    ASSERT_TRUE(clock.Step(3));  // no waiter is left to settle
    EXPECT_EQ(calls.load(), 2);
}

TEST(TimerThread, RealClockFiresAnAbsoluteTimerNotBeforeItsDueTime) {
    CQrSystemClock& clock = CQrSystemClock::Instance();
    CQrTimerThread timers(clock);
    std::mutex mutex;
    std::condition_variable fired;
    std::vector<TimePoint> at;
    const TimePoint due = clock.Now() + 150ms;
    timers.SetTimer(due, 50ms, [&](TimePoint when) {
        std::lock_guard lock(mutex);
        at.push_back(when);
        fired.notify_all();
    });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(fired.wait_for(lock, 10s, [&] { return at.size() >= 3; }));
    EXPECT_GE(at[0], due);
    EXPECT_GT(at[1], at[0]);
    lock.unlock();
    timers.Stop();  // wakes the sleeping thread at once and joins it
    EXPECT_EQ(timers.TimerCount(), 0u);
}
