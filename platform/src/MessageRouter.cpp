/*
 * Maps integer handles to MessageTarget objects and delivers messages by enqueueing closures on
 * the target's own queue. Posts return at once; sends from another thread block on a shared
 * PendingSend until the handler finishes or Unregister or Shutdown releases the send, and then
 * return 0. A PendingSend moves from Queued to Running to Done, or from Queued to Released; under
 * the send's mutex only one of RunSend and ReleaseSends can leave Queued. The free PostMessage and
 * SendMessage use one process-wide instance.
 */
#include "platform/MessageRouter.h"

#include <condition_variable>

namespace qrplat {

struct MessageRouter::PendingSend {
    enum class State { Queued, Running, Done, Released };

    std::mutex mutex;
    std::condition_variable done;
    WndHandle target = kNullWnd;
    State state = State::Queued;
    LRESULT result = 0;
};

MessageRouter::~MessageRouter() { Shutdown(); }

MessageRouter& MessageRouter::Instance() {
    // A function-local static is initialized once, even when first reached from several threads.
    static MessageRouter router;
    return router;
}

WndHandle MessageRouter::Register(MessageTarget* target) {
    if (target == nullptr) return kNullWnd;
    std::lock_guard lock(mutex_);
    // After Shutdown no window can register; callers get kNullWnd.
    if (shutDown_) return kNullWnd;
    // Handles are never reused, so a stale handle cannot reach a newer window.
    const WndHandle wnd = nextHandle_++;
    targets_[wnd] = target;
    return wnd;
}

void MessageRouter::Unregister(WndHandle wnd) {
    std::lock_guard lock(mutex_);
    // Blocked senders are released only if the handle was live.
    if (targets_.erase(wnd) > 0) ReleaseSends(wnd);
}

bool MessageRouter::IsWindow(WndHandle wnd) const {
    std::lock_guard lock(mutex_);
    return targets_.contains(wnd);
}

bool MessageRouter::PostMessage(WndHandle wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(mutex_);
    if (shutDown_) return false;
    auto it = targets_.find(wnd);
    if (it == targets_.end()) return false;
    // The closure carries the handle, not the target pointer; Deliver looks it up again, so a post
    // queued before Unregister or Shutdown is dropped.
    it->second->Enqueue([this, wnd, msg, wParam, lParam] { Deliver(wnd, msg, wParam, lParam); });
    return true;
}

LRESULT MessageRouter::SendMessage(WndHandle wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<PendingSend> send;
    MessageTarget* direct = nullptr;
    {
        std::lock_guard lock(mutex_);
        // A refused send returns 0, the same as a released one.
        if (shutDown_) return 0;
        auto it = targets_.find(wnd);
        if (it == targets_.end()) return 0;
        if (it->second->IsTargetThread()) {
            // A window sending to itself runs the handler at once; queueing would deadlock.
            direct = it->second;
        } else {
            send = std::make_shared<PendingSend>();
            send->target = wnd;
            // Recorded so ReleaseSends can find and release this send while it waits.
            pendingSends_.insert(send);
            it->second->Enqueue([this, send, wnd, msg, wParam, lParam] {
                RunSend(send, wnd, msg, wParam, lParam);
            });
        }
    }
    // The target only removes itself on its own thread, which is this one.
    if (direct != nullptr) return direct->HandleMessage(msg, wParam, lParam);

    LRESULT result = 0;
    {
        std::unique_lock wait(send->mutex);
        // The predicate guards against spurious wake-ups; there is no timeout, only completion or
        // release ends the wait.
        send->done.wait(wait, [&] {
            return send->state == PendingSend::State::Done ||
                   send->state == PendingSend::State::Released;
        });
        result = send->state == PendingSend::State::Done ? send->result : 0;
    }
    std::lock_guard lock(mutex_);
    // Erasing under mutex_ keeps this set unchanged while ReleaseSends walks it under the same
    // lock.
    pendingSends_.erase(send);
    return result;
}

void MessageRouter::Shutdown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    // kNullWnd releases every pending send, whatever its target.
    ReleaseSends(kNullWnd);
}

bool MessageRouter::IsShutDown() const {
    std::lock_guard lock(mutex_);
    return shutDown_;
}

void MessageRouter::Deliver(WndHandle wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MessageTarget* target = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Posts already queued are dropped once the router is shut down.
        if (shutDown_) return;
        auto it = targets_.find(wnd);
        if (it == targets_.end()) return;
        target = it->second;
    }
    target->HandleMessage(msg, wParam, lParam);
}

void MessageRouter::RunSend(const std::shared_ptr<PendingSend>& send, WndHandle wnd, UINT msg,
                            WPARAM wParam, LPARAM lParam) {
    MessageTarget* target = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto it = targets_.find(wnd);
        if (it == targets_.end()) return;  // already released by Unregister
        // The send's mutex is taken inside mutex_, the same order ReleaseSends uses, so the two
        // cannot deadlock.
        std::lock_guard sendLock(send->mutex);
        // A released sender has gone on; its lParam may point at a stack that is gone.
        if (send->state != PendingSend::State::Queued) return;
        send->state = PendingSend::State::Running;
        target = it->second;
    }
    // The handler runs without the router lock, so it may post or send in turn.
    const LRESULT result = target->HandleMessage(msg, wParam, lParam);
    {
        std::lock_guard sendLock(send->mutex);
        send->result = result;
        send->state = PendingSend::State::Done;
    }
    send->done.notify_all();
}

void MessageRouter::ReleaseSends(WndHandle wnd) {
    for (const auto& send : pendingSends_) {
        // With a real handle only that window's sends are released.
        if (wnd != kNullWnd && send->target != wnd) continue;
        {
            std::lock_guard sendLock(send->mutex);
            // A handler already running finishes normally: its sender's data must stay valid.
            if (send->state != PendingSend::State::Queued) continue;
            send->state = PendingSend::State::Released;
        }
        send->done.notify_all();
    }
}

bool PostMessage(WndHandle wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return MessageRouter::Instance().PostMessage(wnd, msg, wParam, lParam);
}

LRESULT SendMessage(WndHandle wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return MessageRouter::Instance().SendMessage(wnd, msg, wParam, lParam);
}

}  // namespace qrplat
