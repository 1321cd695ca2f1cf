/*
 * Tests MessageRouter with ThreadWindow and RecordingWindow targets: order of mixed posts and
 * sends, send results with a pointer lParam, sends to self, dead handles, and release of blocked
 * senders on Shutdown and Unregister. Each test uses its own router rather than the process-wide
 * one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/MessageRouter.h"
#include "platform/RecordingWindow.h"
#include "platform/ThreadWindow.h"

using namespace qrplat;
using namespace std::chrono_literals;

TEST(MessageRouter, PostsAndSendsArriveInOrderOnTheTargetThread) {
    MessageRouter router;
    std::mutex m;
    std::vector<UINT> seen;
    std::thread::id handlerThread;
    ThreadWindow window(
        [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
            std::lock_guard lock(m);
            seen.push_back(msg);
            handlerThread = std::this_thread::get_id();
            return 0;
        },
        router);

    for (UINT i = 0; i < 200; ++i) {
        // Every tenth message (i = 9, 19, ...) is a send, so 20 sends and 180 posts share one
        // ordered queue.
        if (i % 10 == 9) {
            router.SendMessage(window.Handle(), WM_USER + i, 0, 0);
        } else {
            ASSERT_TRUE(router.PostMessage(window.Handle(), WM_USER + i, 0, 0));
        }
    }
    // This final send blocks until everything queued before it has run, so seen can be checked
    // without further waiting.
    router.SendMessage(window.Handle(), WM_USER + 999, 0, 0);  // everything before it has run

    std::lock_guard lock(m);
    // 200 messages plus the final marker.
    ASSERT_EQ(seen.size(), 201u);
    for (UINT i = 0; i < 200; ++i) EXPECT_EQ(seen[i], WM_USER + i);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
}

TEST(MessageRouter, SendReturnsTheHandlerResultAndSeesTheSendersData) {
    MessageRouter router;
    ThreadWindow window(
        [](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            const int* value = reinterpret_cast<const int*>(l);
            // With msg 1000, wParam 2 and the pointed-to 40 this returns 1042.
            return static_cast<LRESULT>(msg + w + static_cast<WPARAM>(*value));
        },
        router);
    int onStack = 40;
    // The sender blocks until the handler finishes, so the pointer to the local stays valid while
    // the handler reads it.
    EXPECT_EQ(router.SendMessage(window.Handle(), 1000, 2, reinterpret_cast<LPARAM>(&onStack)), 1042);
}

TEST(MessageRouter, SendFromTheTargetsOwnThreadRunsDirectly) {
    MessageRouter router;
    std::promise<LRESULT> inner;
    WndHandle self = kNullWnd;
    ThreadWindow window(
        [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg == 1) {
                // Would deadlock if it were queued behind the running handler.
                inner.set_value(router.SendMessage(self, 2, 0, 0));
                return 0;
            }
            return 77;
        },
        router);
    self = window.Handle();
    // A post makes the first handler call happen on the window's thread.
    router.PostMessage(self, 1, 0, 0);
    auto result = inner.get_future();
    ASSERT_EQ(result.wait_for(2s), std::future_status::ready);
    // 77 comes from message 2, handled directly inside the handler for message 1.
    EXPECT_EQ(result.get(), 77);
}

TEST(MessageRouter, NullUnknownAndDestroyedHandlesAreDropped) {
    MessageRouter router;
    std::atomic<int> calls{0};
    auto window = std::make_unique<ThreadWindow>(
        [&](UINT, WPARAM, LPARAM) -> LRESULT { return ++calls; }, router);
    const WndHandle handle = window->Handle();
    ASSERT_NE(handle, kNullWnd);
    EXPECT_TRUE(router.IsWindow(handle));

    EXPECT_FALSE(router.PostMessage(kNullWnd, 1, 0, 0));
    EXPECT_EQ(router.SendMessage(kNullWnd, 1, 0, 0), 0);
    // A handle that was never registered is refused.
    EXPECT_FALSE(router.PostMessage(handle + 1000, 1, 0, 0));

    window.reset();
    EXPECT_FALSE(router.IsWindow(handle));
    EXPECT_FALSE(router.PostMessage(handle, 1, 0, 0));
    EXPECT_EQ(router.SendMessage(handle, 1, 0, 0), 0);
    // No message reached the handler, through either live or dead handles.
    EXPECT_EQ(calls.load(), 0);

    // A new window never gets the old handle back.
    ThreadWindow next([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, router);
    EXPECT_NE(next.Handle(), handle);
}

// A window whose thread is stuck (as a GUI thread is while it shuts down) must not keep
// a link thread that sends to it from being joined.
TEST(MessageRouter, ShutdownReleasesBlockedSendersWithZero) {
    MessageRouter router;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ThreadWindow window(
        [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
            // Message 1 holds the window's thread until release is set.
            if (msg == 1) released.wait();
            return 5;
        },
        router);
    router.PostMessage(window.Handle(), 1, 0, 0);  // occupies the window's thread

    std::vector<std::future<LRESULT>> senders;
    for (int i = 0; i < 3; ++i) {
        senders.push_back(std::async(std::launch::async,
                                     [&] { return router.SendMessage(window.Handle(), 2, 0, 0); }));
    }
    // Gives the senders time to queue; the timeouts below confirm they are blocked.
    std::this_thread::sleep_for(50ms);
    for (auto& s : senders) EXPECT_EQ(s.wait_for(0ms), std::future_status::timeout);

    router.Shutdown();
    for (auto& s : senders) {
        ASSERT_EQ(s.wait_for(2s), std::future_status::ready);
        // Released sends return 0 instead of the handler's 5.
        EXPECT_EQ(s.get(), 0);
    }
    EXPECT_FALSE(router.PostMessage(window.Handle(), 1, 0, 0));
    // Lets the window's thread finish its handler, so the window's destructor can join it.
    release.set_value();
}

TEST(MessageRouter, DestroyingTheTargetReleasesItsBlockedSenders) {
    MessageRouter router;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto window = std::make_unique<ThreadWindow>(
        [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg == 1) released.wait();
            return 5;
        },
        router);
    const WndHandle handle = window->Handle();
    router.PostMessage(handle, 1, 0, 0);
    auto sender = std::async(std::launch::async, [&] { return router.SendMessage(handle, 2, 0, 0); });
    std::this_thread::sleep_for(20ms);

    // Unregister is called directly, ahead of destruction, while the window's thread is still
    // blocked.
    router.Unregister(handle);  // the window is being destroyed
    ASSERT_EQ(sender.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(sender.get(), 0);
    release.set_value();
    // The window is destroyed only after its thread is released.
    window.reset();
}

TEST(RecordingWindow, WaitsForEachMessageOnce) {
    MessageRouter router;
    RecordingWindow window(router);
    router.PostMessage(window.Handle(), 7, 1, 0);
    router.PostMessage(window.Handle(), 7, 2, 0);
    auto first = window.WaitFor(7, 1s);
    auto second = window.WaitFor(7, 1s);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->wParam, 1u);
    EXPECT_EQ(second->wParam, 2u);
    // Both messages with id 7 are already claimed, so the third wait times out.
    EXPECT_FALSE(window.WaitFor(7, 20ms));
    // Count sees every recorded message, claimed or not.
    EXPECT_EQ(window.Count(7), 2u);
}
