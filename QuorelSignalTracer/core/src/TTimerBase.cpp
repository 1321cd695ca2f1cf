/*
 * Base of the worker-thread timers. Enabling starts a TTimerThread that runs TimerProc, and
 * disabling stops it. DoTimer passes each tick to the event unless the timer is suspended. The
 * event is read and replaced under its own mutex, so a tick and SetOnTimer can run at the same
 * time.
 */
#include "QuorelSignalTracer/TTimerBase.h"

#include <condition_variable>

#include "QuorelSignalTracer/TSteadyTimerClock.h"

namespace qst {

TTimerBase::TTimerBase(QObject* AOwner, std::shared_ptr<TTimerClock> Clock)
    : QObject(AOwner), fClock(Clock ? std::move(Clock) : TSteadyTimerClock::Shared()) {}

TTimerBase::~TTimerBase() { SetEnabled(false); }

void TTimerBase::SetEnabled(bool Value) {
    FEnabled = Value;
    FSuspended.store(!Value);
    if (!Value) {
        StopThread();
        return;
    }
    // A worker that was asked to end, or ended on its own, is replaced.
    if (FThread && (FThread->Terminated() || FThread->Finished()) && !FThread->IsCurrent()) FThread.reset();
    if (!FThread) {
        FThread = std::make_unique<TTimerThread>(*this);
        FThread->Start();
    }
}

void TTimerBase::StopThread() {
    if (!FThread) return;
    // From the worker thread itself, the thread can only be asked to end, since destroying it
    // there would join the current thread.
    if (FThread->IsCurrent()) {
        FThread->Terminate();
        return;
    }
    FThread.reset();
}

// Values below kMinInterval are raised to it.
void TTimerBase::SetInterval(int Value) { FInterval.store(Value < kMinInterval ? kMinInterval : Value); }

TTimerBase::TTimerEvent TTimerBase::OnTimer() const {
    std::lock_guard<std::mutex> hold(fOnTimerLock);
    return FOnTimer;
}

void TTimerBase::SetOnTimer(TTimerEvent Value) {
    std::lock_guard<std::mutex> hold(fOnTimerLock);
    FOnTimer = std::move(Value);
}

void TTimerBase::DoTimer() {
    if (FSuspended.load()) return;
    const TTimerEvent event = OnTimer();
    if (event) event(this, FLapTime.load());
}

void TTimerBase::TimerProc(TTimerThread& Thread) {
    std::mutex lock;
    std::condition_variable_any stopped;
    std::unique_lock<std::mutex> hold(lock);
    // The base loop only waits for the stop request and fires no ticks.
    stopped.wait(hold, Thread.StopToken(), [] { return false; });
}

}  // namespace qst
