// The worker thread of a timer component. It is owned by its timer, which starts it
// and, by destroying it, asks it to end and joins it; nothing is detached or killed.
#pragma once

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

namespace qst {

class TTimerBase;

class TTimerThread {
public:
    explicit TTimerThread(TTimerBase& Owner) : FOwner(Owner) {}
    // Terminate, then join.
    ~TTimerThread();
    TTimerThread(const TTimerThread&) = delete;
    TTimerThread& operator=(const TTimerThread&) = delete;

    // Starts the thread; call it once the owner holds this object.
    void Start();
    // Asks the thread to end; every wait of the tick loop returns at once.
    void Terminate() { fThread.request_stop(); }
    bool Terminated() const { return fThread.get_stop_token().stop_requested(); }
    std::stop_token StopToken() const { return fThread.get_stop_token(); }
    // The thread's loop has ended (terminated, or ended by an unknown exception).
    bool Finished() const { return fFinished.load(); }
    // The thread waits for an event it handed to the owner's thread.
    bool Synchronizing() const { return fSynchronizing.load(); }
    bool IsCurrent() const { return fThread.get_id() == std::this_thread::get_id(); }

    // Runs Method on the owner's thread (the thread of its event loop) and waits for
    // it. Gives up waiting when the thread is asked to terminate; the queued call is
    // then dropped, so an event never arrives after its timer was disabled or freed.
    // An exception thrown by Method is thrown again here.
    void Synchronize(const std::function<void()>& Method);

private:
    void Execute();

    TTimerBase& FOwner;
    std::jthread fThread;
    std::atomic<bool> fStarted{false};
    std::atomic<bool> fFinished{false};
    std::atomic<bool> fSynchronizing{false};
};

}  // namespace qst
