#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"

namespace qrplat {

// The table of live windows and the PostMessage / SendMessage calls over it.
//
// Post queues the message on the target and returns. Send runs the target's handler
// on the target's thread and waits for its result (directly when the caller is on
// that thread). One target's messages run in the order they were posted or sent.
// Messages to a null, unknown or removed handle are dropped and the call says so.
// Shutdown releases every blocked sender with 0, so a thread that sends can always
// be joined; after it, every call is dropped.
class MessageRouter {
public:
    MessageRouter() = default;
    ~MessageRouter();
    MessageRouter(const MessageRouter&) = delete;
    MessageRouter& operator=(const MessageRouter&) = delete;

    // The process-wide router that the application and the link library share.
    static MessageRouter& Instance();

    WndHandle Register(MessageTarget* target);
    // Removes the handle; senders still waiting on it are released with 0 and its
    // queued messages are dropped when they come up.
    void Unregister(WndHandle wnd);
    bool IsWindow(WndHandle wnd) const;

    bool PostMessage(WndHandle wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT SendMessage(WndHandle wnd, UINT msg, WPARAM wParam, LPARAM lParam);

    void Shutdown();
    bool IsShutDown() const;

private:
    struct PendingSend;

    void Deliver(WndHandle wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void RunSend(const std::shared_ptr<PendingSend>& send, WndHandle wnd, UINT msg,
                 WPARAM wParam, LPARAM lParam);
    void ReleaseSends(WndHandle wnd);  // 0 = every target; caller holds mutex_

    mutable std::mutex mutex_;
    std::unordered_map<WndHandle, MessageTarget*> targets_;
    std::unordered_set<std::shared_ptr<PendingSend>> pendingSends_;
    WndHandle nextHandle_ = 1;
    bool shutDown_ = false;
};

// Shorthands on the process-wide router, named as the window calls they stand for.
bool PostMessage(WndHandle wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(WndHandle wnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace qrplat
