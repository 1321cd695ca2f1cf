#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/MessageRouter.h"
#include "platform/MessageTarget.h"

namespace qrplat {

// A window without a GUI: its own thread runs its queue and the handler it was given.
// Code without Qt (tests, the receiver stand-in's observers) uses it wherever a
// window handle is needed.
class ThreadWindow : public MessageTarget {
public:
    using Handler = std::function<LRESULT(UINT, WPARAM, LPARAM)>;

    explicit ThreadWindow(Handler handler, MessageRouter& router = MessageRouter::Instance());
    ~ThreadWindow() override;
    ThreadWindow(const ThreadWindow&) = delete;
    ThreadWindow& operator=(const ThreadWindow&) = delete;

    WndHandle Handle() const { return handle_; }
    // Removes the handle from the router, then ends the thread; queued work is dropped.
    void Destroy();

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Enqueue(std::function<void()> job) override;
    bool IsTargetThread() const override;

private:
    void Run();

    MessageRouter& router_;
    Handler handler_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stop_ = false;
    std::thread thread_;
    WndHandle handle_ = kNullWnd;
};

}  // namespace qrplat
