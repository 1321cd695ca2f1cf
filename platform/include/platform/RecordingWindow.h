#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ThreadWindow.h"

namespace qrplat {

// A ThreadWindow that keeps every message it receives, for tests and tools that
// wait for the link's messages. An optional hook runs inside the handler, where
// pointers passed in lParam are still valid, and gives the handler's result.
class RecordingWindow {
public:
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    using Hook = std::function<LRESULT(const Message&)>;

    explicit RecordingWindow(MessageRouter& router = MessageRouter::Instance());

    WndHandle Handle() const { return window_.Handle(); }
    void SetHook(Hook hook);

    // Waits until a message with this number has arrived (counting from the first
    // one not yet taken by an earlier wait for the same number).
    std::optional<Message> WaitFor(UINT msg, std::chrono::milliseconds timeout);
    std::vector<Message> Messages() const;
    std::size_t Count(UINT msg) const;
    void Clear();

private:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Message> messages_;
    std::vector<std::size_t> taken_;  // indexes already returned by WaitFor
    Hook hook_;
    ThreadWindow window_;  // last: its thread must stop before the members above go
};

}  // namespace qrplat
