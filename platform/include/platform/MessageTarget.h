#pragma once

#include <functional>

#include "platform/WindowMessages.h"

namespace qrplat {

// What a window provides to the message router: a handler and a way to run work on
// the window's own thread, in the order it was queued.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;

    // Runs on the target's thread.
    virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

    // Queues a job to run on the target's thread after everything queued before it.
    // Called with the router's table locked: must not call back into the router.
    virtual void Enqueue(std::function<void()> job) = 0;

    // True when the calling thread is the target's thread.
    virtual bool IsTargetThread() const = 0;
};

}  // namespace qrplat
