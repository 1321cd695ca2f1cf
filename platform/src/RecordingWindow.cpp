/*
 * A test window that records every message its ThreadWindow handles, answering through an optional
 * hook. Each message is appended after the hook returns and waiters are notified. WaitFor marks
 * claimed indices in taken_, so repeated waits return successive matches.
 */
#include "platform/RecordingWindow.h"

#include <algorithm>

namespace qrplat {

RecordingWindow::RecordingWindow(MessageRouter& router)
    : window_([this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }, router) {}

void RecordingWindow::SetHook(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

LRESULT RecordingWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const Message m{msg, wParam, lParam};
    Hook hook;
    {
        std::lock_guard lock(mutex_);
        // The hook is copied under the lock and called outside it, so the hook may call SetHook or
        // Messages without deadlock.
        hook = hook_;
    }
    const LRESULT result = hook ? hook(m) : 0;
    {
        std::lock_guard lock(mutex_);
        // Recorded only after the hook returns, so a waiter never sees a message whose result is
        // still pending.
        messages_.push_back(m);
    }
    arrived_.notify_all();
    return result;
}

std::optional<RecordingWindow::Message> RecordingWindow::WaitFor(UINT msg,
                                                                 std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<Message> found;
    // The predicate runs under the lock and claims the first unclaimed match; on timeout found
    // stays empty.
    arrived_.wait_for(lock, timeout, [&] {
        for (std::size_t i = 0; i < messages_.size(); ++i) {
            if (messages_[i].msg != msg) continue;
            if (std::find(taken_.begin(), taken_.end(), i) != taken_.end()) continue;
            taken_.push_back(i);
            found = messages_[i];
            return true;
        }
        return false;
    });
    return found;
}

std::vector<RecordingWindow::Message> RecordingWindow::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::size_t RecordingWindow::Count(UINT msg) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(messages_.begin(), messages_.end(),
                                                  [msg](const Message& m) { return m.msg == msg; }));
}

void RecordingWindow::Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    // taken_ holds indices into messages_, so it must be cleared together with it.
    taken_.clear();
}

}  // namespace qrplat
