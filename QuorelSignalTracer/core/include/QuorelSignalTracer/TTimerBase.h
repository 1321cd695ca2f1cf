// A timer component whose ticks come from a worker thread of its own rather than
// from the event loop, so that they keep to their interval while the main thread is
// busy. With UseSynchronize (the default) each event runs on the thread that owns the
// timer while the worker waits, so event handlers need no locks against that thread.
//
// Enabled, Interval and the other settings are set from the owner's thread. The event
// may also be set and cleared while the timer runs; clearing it stops the deliveries
// without stopping the thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <QObject>

#include "QuorelSignalTracer/TTimerClock.h"
#include "QuorelSignalTracer/TTimerThread.h"

namespace qst {

// Kept for the owner's settings; Linux gives ordinary threads no priorities to choose
// from, so the worker runs at the normal one.
enum class TTimerPriority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

class TTimerBase : public QObject {
public:
    // Sender and the lap time of the previous tick in ms (0 for the first).
    using TTimerEvent = std::function<void(TTimerBase* Sender, int LagCount)>;

    static constexpr int kDefaultInterval = 1000;
    static constexpr int kMinInterval = 1;

    // Disabled, interval 1000 ms, synchronised, normal priority. Clock: the steady
    // clock unless one is given.
    explicit TTimerBase(QObject* AOwner = nullptr, std::shared_ptr<TTimerClock> Clock = nullptr);
    // Disables first, which ends and joins the thread.
    ~TTimerBase() override;

    bool Enabled() const { return FEnabled; }
    // Enabling starts the worker when there is none; disabling ends and joins it.
    virtual void SetEnabled(bool Value);
    int Interval() const { return FInterval.load(); }
    // Values below 1 ms are stored as 1. Takes effect from the next wait.
    virtual void SetInterval(int Value);
    bool UseSynchronize() const { return FUseSynchronize.load(); }
    void SetUseSynchronize(bool Value) { FUseSynchronize.store(Value); }
    TTimerPriority Priority() const { return FPriority; }
    void SetPriority(TTimerPriority Value) { FPriority = Value; }
    virtual double GetFrameRate() const { return 0; }
    double FrameRate() const { return GetFrameRate(); }
    TTimerThread* Thread() const { return FThread.get(); }
    TTimerEvent OnTimer() const;
    void SetOnTimer(TTimerEvent Value);
    int LapTime() const { return FLapTime.load(); }
    TTimerClock& Clock() const { return *fClock; }

    // Calls the event with the last lap time, unless the timer is disabled.
    virtual void DoTimer();
    // The worker's tick loop; returns when the thread is asked to terminate. The base
    // ticks nothing: it only waits for that.
    virtual void TimerProc(TTimerThread& Thread);

protected:
    // Ends and joins the worker. From the worker itself (an event that disables its
    // own timer) it only asks it to end; the owner joins it later.
    void StopThread();

    std::atomic<bool> FSuspended{true};
    std::unique_ptr<TTimerThread> FThread;
    TTimerPriority FPriority = TTimerPriority::Normal;
    bool FEnabled = false;
    std::atomic<int> FInterval{kDefaultInterval};
    mutable std::mutex fOnTimerLock;
    TTimerEvent FOnTimer;
    std::atomic<bool> FUseSynchronize{true};
    std::atomic<int> FLapTime{0};
    std::shared_ptr<TTimerClock> fClock;
};

}  // namespace qst
