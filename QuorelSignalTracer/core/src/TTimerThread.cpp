#include "QuorelSignalTracer/TTimerThread.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include <QMetaObject>
#include <QtGlobal>

#include "QuorelSignalTracer/TTimerBase.h"

namespace qst {

namespace {

// One call handed to the owner's thread. Shared, because either side may be the last
// to let go of it.
struct TSyncCall {
    std::mutex lock;
    std::condition_variable_any done;
    bool finished = false;
    bool abandoned = false;
    std::exception_ptr error;
};

}  // namespace

TTimerThread::~TTimerThread() {
    Terminate();
    if (fThread.joinable()) fThread.join();
}

void TTimerThread::Start() {
    fThread = std::jthread([this] {
        // An event may reach back into the timer (disable it from the worker); by then
        // the thread object and the owner's pointer to it must be in place.
        fStarted.wait(false);
        Execute();
    });
    fStarted.store(true);
    fStarted.notify_all();
}

void TTimerThread::Execute() {
    while (!Terminated()) {
        try {
            FOwner.TimerProc(*this);
        } catch (const std::exception& e) {
            qWarning("Timer event failed: %s", e.what());
            // The loop goes on, one interval later, so that a failing event cannot
            // spin the thread.
            FOwner.Clock().SleepUntil(FOwner.Clock().NowMs() + FOwner.Interval(), StopToken());
        } catch (...) {
            qWarning("Timer event failed with an unknown exception; the timer thread ends.");
            break;
        }
    }
    fFinished.store(true);
}

void TTimerThread::Synchronize(const std::function<void()>& Method) {
    auto call = std::make_shared<TSyncCall>();
    // Queued to the owner: if the owner is destroyed first, Qt drops the call.
    QMetaObject::invokeMethod(
        &FOwner,
        [call, Method] {
            {
                std::lock_guard<std::mutex> hold(call->lock);
                if (call->abandoned) return;
            }
            std::exception_ptr error;
            try {
                Method();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard<std::mutex> hold(call->lock);
            call->error = error;
            call->finished = true;
            call->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> hold(call->lock);
    fSynchronizing.store(true);
    const bool finished = call->done.wait(hold, StopToken(), [&] { return call->finished; });
    fSynchronizing.store(false);
    if (!finished) {
        call->abandoned = true;
        return;
    }
    if (call->error) std::rethrow_exception(call->error);
}

}  // namespace qst
