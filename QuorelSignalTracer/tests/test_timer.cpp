// The timer component under a clock the test moves: tick times, lags, the late-tick
// rule, delivery on the owner's thread, and stopping without deadlock or late events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include "QuorelSignalTracer/TManualTimerClock.h"
#include "QuorelSignalTracer/TTimer2.h"
#include "TracerTestSupport.h"

namespace {

using namespace qst;
using namespace std::chrono_literals;

constexpr auto kGuard = 30s;  // only against a hang; no test waits for it
// This is the same guard in milliseconds, for QTest::qWaitFor.
constexpr int kGuardMs = 30000;

// Every tick is recorded under the mutex with its clock time, lag and thread, and the condition
// variable wakes WaitFor when a tick arrives.
struct TickLog {
    struct Tick {
        std::int64_t at;
        int lag;
        std::thread::id thread;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Tick> ticks;

    void Add(std::int64_t at, int lag) {
        std::lock_guard<std::mutex> hold(lock);
        ticks.push_back({at, lag, std::this_thread::get_id()});
        changed.notify_all();
    }
    // WaitFor returns false only if the guard runs out before n ticks arrive.
    bool WaitFor(std::size_t n) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, kGuard, [&] { return ticks.size() >= n; });
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> hold(lock);
        return ticks.size();
    }
    std::vector<std::int64_t> Times() {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::int64_t> v;
        for (const Tick& t : ticks) v.push_back(t.at);
        return v;
    }
    std::vector<int> Lags() {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<int> v;
        for (const Tick& t : ticks) v.push_back(t.lag);
        return v;
    }
};

// SpinUntil polls conditions that signal nothing, such as the state of a worker thread, and gives
// up after the guard.
template <typename Pred>
bool SpinUntil(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + kGuard;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { qsttest::EnsureApp(); }

    // A timer on the test clock whose event records the tick and then "works" for
    // the given milliseconds of that clock (the n-th entry for the n-th tick, the
    // last one thereafter).
    std::unique_ptr<TTimer2> MakeTimer(int interval, std::vector<int> workMs, bool synchronise) {
        auto timer = std::make_unique<TTimer2>(nullptr, clock);
        timer->SetInterval(interval);
        timer->SetUseSynchronize(synchronise);
        // n is read before Add, so tick n picks workMs[n]. The min clamps later ticks to the last
        // entry: with {120, 10} the first tick works 120 ms and every later one 10.
        timer->SetOnTimer([this, workMs](TTimerBase*, int lag) {
            const std::size_t n = log.Count();
            log.Add(clock->NowMs(), lag);
            // Moving the shared clock here is what the next tick reports as its lag.
            clock->Advance(workMs[std::min(n, workMs.size() - 1)]);
        });
        return timer;
    }

    // The timer and the test share this clock. Time moves only when the test or an event advances
    // it.
    std::shared_ptr<TManualTimerClock> clock = std::make_shared<TManualTimerClock>();
    TickLog log;
};

TEST_F(TimerTest, Defaults) {
    TTimer2 timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_TRUE(timer.UseSynchronize());
    EXPECT_EQ(timer.Priority(), TTimerPriority::Normal);
    EXPECT_EQ(timer.FrameRate(), 0);
    EXPECT_EQ(timer.Thread(), nullptr);
    // An interval below 1 is clamped to 1.
    timer.SetInterval(0);
    EXPECT_EQ(timer.Interval(), 1);
    timer.SetInterval(-5);
    EXPECT_EQ(timer.Interval(), 1);
    timer.SetInterval(62);
    EXPECT_EQ(timer.Interval(), 62);
}

// The first tick fires at 0 and its work moves the clock to 10. The worker then sleeps until 50,
// and AdvanceToNextWake jumps there. Each lag is the previous tick's work, with 0 for the first.
TEST_F(TimerTest, TicksKeepToTheIntervalAndReportThePreviousLap) {
    auto timer = MakeTimer(50, {10}, false);
    timer->SetEnabled(true);
    for (std::size_t i = 1; i < 4; ++i) {
        ASSERT_TRUE(log.WaitFor(i));
        ASSERT_TRUE(clock->AdvanceToNextWake());
    }
    ASSERT_TRUE(log.WaitFor(4));
    timer->SetEnabled(false);
    EXPECT_EQ(timer->Thread(), nullptr);
    EXPECT_EQ(log.Times(), (std::vector<std::int64_t>{0, 50, 100, 150}));
    EXPECT_EQ(log.Lags(), (std::vector<int>{0, 10, 10, 10}));
}

// The first tick works until 120, already past its 50 due time. The second fires at once at 120
// and the next ones are due at 170 and 220, not at 100 and 150.
TEST_F(TimerTest, ALateTickMovesTheScheduleInsteadOfCatchingUp) {
    auto timer = MakeTimer(50, {120, 10}, false);
    timer->SetEnabled(true);
    ASSERT_TRUE(log.WaitFor(2));  // the second follows the slow first one at once
    for (std::size_t i = 3; i <= 4; ++i) {
        ASSERT_TRUE(clock->AdvanceToNextWake());
        ASSERT_TRUE(log.WaitFor(i));
    }
    timer->SetEnabled(false);
    EXPECT_EQ(log.Times(), (std::vector<std::int64_t>{0, 120, 170, 220}));
    EXPECT_EQ(log.Lags(), (std::vector<int>{0, 120, 10, 10}));
}

// The worker is already asleep towards 50 when the interval changes. That wait still ends at 50,
// and the next tick is due at 50 + 200 = 250.
TEST_F(TimerTest, ANewIntervalTakesEffectFromTheNextWait) {
    auto timer = MakeTimer(50, {0}, false);
    timer->SetEnabled(true);
    ASSERT_TRUE(log.WaitFor(1));
    std::int64_t target = 0;
    ASSERT_TRUE(clock->WaitForPendingWake(target));
    EXPECT_EQ(target, 50);
    timer->SetInterval(200);
    ASSERT_TRUE(clock->AdvanceToNextWake());
    ASSERT_TRUE(log.WaitFor(2));
    ASSERT_TRUE(clock->AdvanceToNextWake());
    ASSERT_TRUE(log.WaitFor(3));
    timer->SetEnabled(false);
    EXPECT_EQ(log.Times(), (std::vector<std::int64_t>{0, 50, 250}));
}

// Synchronised ticks run on this thread, so the test pumps events with qWaitFor. Blocking in
// log.WaitFor would stop the very ticks it waits for.
TEST_F(TimerTest, SynchronisedTicksRunOnTheOwnersThread) {
    auto timer = MakeTimer(50, {10}, true);
    timer->SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Count() >= 1; }, kGuardMs));
    ASSERT_TRUE(clock->AdvanceToNextWake());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Count() >= 2; }, kGuardMs));
    timer->SetEnabled(false);
    EXPECT_EQ(log.Times(), (std::vector<std::int64_t>{0, 50}));
    EXPECT_EQ(log.Lags(), (std::vector<int>{0, 10}));
    for (const auto& tick : log.ticks) EXPECT_EQ(tick.thread, std::this_thread::get_id());
}

// Synchronizing shows the worker blocked on a delivery to this thread. Destroying or disabling the
// timer must release it. The two processEvents calls then flush anything queued, and no tick may
// arrive.
TEST_F(TimerTest, StoppingWithATickQueuedNeitherBlocksNorDeliversLate) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disabled");
        auto timer = MakeTimer(50, {0}, true);
        timer->SetEnabled(true);
        // The first tick waits for this thread, which is not running its events.
        ASSERT_TRUE(SpinUntil([&] { return timer->Thread()->Synchronizing(); }));
        if (destroy) {
            timer.reset();
        } else {
            timer->SetEnabled(false);
            EXPECT_EQ(timer->Thread(), nullptr);
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(log.Count(), 0u);
    }
}

// With a 10000 ms interval the worker sleeps towards a tick the clock never reaches. Disabling
// must wake it so that no sleeper is left.
TEST_F(TimerTest, DisablingWakesAWorkerThatSleepsTowardsAFarTick) {
    auto timer = MakeTimer(10000, {0}, false);
    timer->SetEnabled(true);
    ASSERT_TRUE(log.WaitFor(1));
    std::int64_t target = 0;
    ASSERT_TRUE(clock->WaitForPendingWake(target));
    timer->SetEnabled(false);  // the clock never reaches the tick: only the stop wakes it
    EXPECT_EQ(clock->Sleepers(), 0);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(TimerTest, AnEventMayDisableItsOwnTimer) {
    for (const bool synchronise : {false, true}) {
        SCOPED_TRACE(synchronise ? "synchronised" : "on the worker");
        auto timer = MakeTimer(50, {0}, synchronise);
        // The current handler is wrapped, so the tick is still logged before the timer disables
        // itself.
        auto inner = timer->OnTimer();
        timer->SetOnTimer([inner](TTimerBase* sender, int lag) {
            inner(sender, lag);
            sender->SetEnabled(false);
        });
        const std::size_t before = log.Count();
        timer->SetEnabled(true);
        if (synchronise) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return log.Count() > before; }, kGuardMs));
        } else {
            // On the worker the test can only poll until the thread is gone or finished.
            ASSERT_TRUE(SpinUntil([&] { return timer->Thread() == nullptr || timer->Thread()->Finished(); }));
        }
        EXPECT_FALSE(timer->Enabled());
        timer.reset();  // joins whatever is left
        // Exactly one tick runs before the self-disable takes effect.
        EXPECT_EQ(log.Count(), before + 1);
    }
}

// The first advance releases the second tick, which now has no handler. The second advance returns
// only once the worker sleeps again, which shows that the tick ran without logging anything.
TEST_F(TimerTest, ClearingTheEventStopsDeliveriesButNotTheThread) {
    auto timer = MakeTimer(50, {0}, false);
    timer->SetEnabled(true);
    ASSERT_TRUE(log.WaitFor(1));
    timer->SetOnTimer(nullptr);
    ASSERT_TRUE(clock->AdvanceToNextWake());
    ASSERT_TRUE(clock->AdvanceToNextWake());  // a third wait: the second tick has run
    EXPECT_EQ(log.Count(), 1u);
    ASSERT_NE(timer->Thread(), nullptr);
    EXPECT_FALSE(timer->Thread()->Finished());
}

// The first call throws a std::runtime_error and ticking still goes on. The third call throws an
// int, which ends the worker thread.
TEST_F(TimerTest, AFailingEventIsReportedAndTheTicksGoOnAnUnknownOneEndsTheThread) {
    std::atomic<int> calls{0};
    TTimer2 timer(nullptr, clock);
    timer.SetUseSynchronize(false);
    timer.SetInterval(50);
    timer.SetOnTimer([&](TTimerBase*, int) {
        const int n = ++calls;
        if (n == 1) throw std::runtime_error("event failed");
        if (n == 3) throw 42;
    });
    timer.SetEnabled(true);
    ASSERT_TRUE(SpinUntil([&] { return calls.load() == 1; }));
    ASSERT_TRUE(clock->AdvanceToNextWake());  // one interval after the failure
    ASSERT_TRUE(SpinUntil([&] { return calls.load() == 2; }));
    ASSERT_TRUE(clock->AdvanceToNextWake());
    // Thread() still exists after the int ends the loop, and it reports Finished.
    ASSERT_TRUE(SpinUntil([&] { return timer.Thread()->Finished(); }));
    EXPECT_EQ(calls.load(), 3);
    EXPECT_EQ(clock->Sleepers(), 0);
    timer.SetEnabled(false);
}

}  // namespace
