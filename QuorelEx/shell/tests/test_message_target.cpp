// The Qt side of the window messages: posts and sends from other threads run on the
// GUI thread in order; a send waits for its result; a target that goes releases its
// senders; a message without an entry in the map gives 0.
#include <QThread>

#include <atomic>
#include <thread>

#include "CQtMessageTarget.h"
#include "ShellTestSupport.h"

using namespace qrex;
using namespace qrtest;

namespace {

constexpr qrplat::UINT kMsgA = qrplat::WM_USER + 1;
constexpr qrplat::UINT kMsgB = qrplat::WM_USER + 2;

}  // namespace

TEST(QtMessageTarget, PostsFromAnotherThreadRunOnTheGuiThreadInOrder) {
    EnsureQtTestEnvironment();
    CQtMessageTarget target;
    std::vector<qrplat::WPARAM> seen;
    bool allOnGui = true;
    target.On(kMsgA, [&](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
        seen.push_back(w);
        allOnGui = allOnGui && QThread::currentThread() == target.thread();
        return 0;
    });
    target.On(kMsgB, [&](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
        seen.push_back(1000 + w);
        return 0;
    });
    constexpr int kCount = 200;
    std::thread poster([&] {
        for (int i = 0; i < kCount; ++i) EXPECT_TRUE(qrplat::PostMessage(target.Handle(), i % 2 ? kMsgB : kMsgA, i, 0));
    });
    poster.join();
    EXPECT_TRUE(seen.empty());  // nothing runs before the GUI thread gets to it
    ProcessEvents();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(seen[i], static_cast<qrplat::WPARAM>(i % 2 ? 1000 + i : i));
    EXPECT_TRUE(allOnGui);
}

TEST(QtMessageTarget, SendWaitsForTheHandlersResult) {
    EnsureQtTestEnvironment();
    CQtMessageTarget target;
    int record = 7;
    target.On(kMsgA, [&](qrplat::WPARAM w, qrplat::LPARAM l) -> qrplat::LRESULT {
        // The sender's data is still valid while it waits.
        return static_cast<qrplat::LRESULT>(w) + *reinterpret_cast<const int*>(l);
    });
    std::atomic<qrplat::LRESULT> result{-1};
    std::thread sender(
        [&] { result = qrplat::SendMessage(target.Handle(), kMsgA, 35, reinterpret_cast<qrplat::LPARAM>(&record)); });
    while (result.load() == -1) ProcessEvents(1);
    sender.join();
    EXPECT_EQ(result.load(), 42);
    // From its own thread a send runs at once; an unknown number gives 0.
    EXPECT_EQ(qrplat::SendMessage(target.Handle(), kMsgA, 1, reinterpret_cast<qrplat::LPARAM>(&record)), 8);
    EXPECT_EQ(qrplat::SendMessage(target.Handle(), kMsgB, 1, 0), 0);
}

TEST(QtMessageTarget, ATargetThatGoesReleasesItsSendersAndDropsItsPosts) {
    EnsureQtTestEnvironment();
    auto target = std::make_unique<CQtMessageTarget>();
    int handled = 0;
    target->On(kMsgA, [&](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT { return ++handled; });
    const qrplat::WndHandle handle = target->Handle();
    EXPECT_TRUE(qrplat::PostMessage(handle, kMsgA, 0, 0));
    std::atomic<bool> sent{false};
    std::atomic<qrplat::LRESULT> result{-1};
    std::thread sender([&] {
        sent = true;
        result = qrplat::SendMessage(handle, kMsgA, 0, 0);
    });
    while (!sent.load()) std::this_thread::yield();
    target.reset();  // the sender is let go with 0, the post is dropped
    sender.join();
    ProcessEvents();
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(qrplat::PostMessage(handle, kMsgA, 0, 0));
}
