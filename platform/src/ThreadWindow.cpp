/*
 * A message target with its own worker thread that runs enqueued jobs one at a time in arrival
 * order. It registers with the router at construction and unregisters in Destroy, before stopping
 * and joining the thread.
 */
#include "platform/ThreadWindow.h"

namespace qrplat {

ThreadWindow::ThreadWindow(Handler handler, MessageRouter& router)
    : router_(router), handler_(std::move(handler)) {
    // thread_ is assigned before Register, so IsTargetThread can compare against it once messages
    // arrive.
    thread_ = std::thread([this] { Run(); });
    handle_ = router_.Register(this);
}

ThreadWindow::~ThreadWindow() { Destroy(); }

void ThreadWindow::Destroy() {
    if (handle_ != kNullWnd) {
        // Unregister comes first, so the router releases blocked senders and stops routing here
        // before the queue is cleared.
        router_.Unregister(handle_);
        handle_ = kNullWnd;
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Queued jobs that have not run are discarded.
        queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

LRESULT ThreadWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return handler_ ? handler_(msg, wParam, lParam) : 0;
}

void ThreadWindow::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

// True only on the worker thread, which the router uses to run self-sends directly.
bool ThreadWindow::IsTargetThread() const { return std::this_thread::get_id() == thread_.get_id(); }

void ThreadWindow::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // stop_ is checked first, so jobs still queued at stop never run.
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}

}  // namespace qrplat
