// A main window for throughput runs: sent messages are handled on the sending thread
// itself, so that a spectrum costs the link no hop to a GUI thread, and only what the
// run needs is kept (the spectra's count and time, the link-state report). Posted
// messages wait until the owner calls RunPosted.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "QuorelMFC/QrMessages.h"
#include "platform/MessageRouter.h"
#include "platform/MessageTarget.h"

namespace qrbench {

class BenchCountingWindow final : public qrplat::MessageTarget {
public:
    using Clock = std::chrono::steady_clock;

    explicit BenchCountingWindow(qrplat::MessageRouter& router = qrplat::MessageRouter::Instance())
        : router_(router), handle_(router.Register(this)) {}
    ~BenchCountingWindow() override { router_.Unregister(handle_); }
    BenchCountingWindow(const BenchCountingWindow&) = delete;
    BenchCountingWindow& operator=(const BenchCountingWindow&) = delete;

    qrplat::WndHandle Handle() const { return handle_; }
    std::uint64_t Spectra() const { return spectra_.load(); }
    Clock::time_point LastSpectrum() const { return Clock::time_point(Clock::duration(lastSpectrum_.load())); }
    bool LinkStateSeen() const { return linkState_.load(); }

    qrplat::LRESULT HandleMessage(qrplat::UINT msg, qrplat::WPARAM, qrplat::LPARAM) override {
        if (msg == qr::WM_SPECTRUM_DATA) {
            lastSpectrum_.store(Clock::now().time_since_epoch().count());
            spectra_.fetch_add(1);
        } else if (msg == qr::WM_LINK_STATE || msg == qr::WM_LINK_STATE2) {
            linkState_.store(true);
        }
        return 0;
    }
    void Enqueue(std::function<void()> job) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(job));
    }
    bool IsTargetThread() const override { return true; }

    // Delivers the posted messages; on the owner's thread, never inside a handler.
    void RunPosted() {
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard lock(mutex_);
            jobs.swap(posted_);
        }
        for (auto& job : jobs) job();
    }

private:
    qrplat::MessageRouter& router_;
    qrplat::WndHandle handle_;
    std::atomic<std::uint64_t> spectra_{0};
    std::atomic<Clock::rep> lastSpectrum_{0};
    std::atomic<bool> linkState_{false};
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};

}  // namespace qrbench
