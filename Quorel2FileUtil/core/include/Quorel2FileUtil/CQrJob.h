// A file job that runs on a worker thread of its own, or on the caller's thread:
// progress in atomics that a UI timer may read at any moment, a cooperative stop
// that the work sees between steps, and a result. The thread is owned and joined;
// destroying the job requests a stop and waits for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "Quorel2FileUtil/QrJobResult.h"

namespace qr {

class CQrJob {
public:
    using Work = std::function<QrJobResult(CQrJob&)>;
    // Worker thread, after every step, with the bytes written so far.
    using ProgressFn = std::function<void(std::uint64_t bytesWritten)>;
    // Worker thread, once, when the work has returned. It must not wait for the job.
    using DoneFn = std::function<void(const QrJobResult&)>;

    explicit CQrJob(Work work);
    ~CQrJob();
    CQrJob(const CQrJob&) = delete;
    CQrJob& operator=(const CQrJob&) = delete;

    void SetProgressCallback(ProgressFn fn) { progress_ = std::move(fn); }
    void SetDoneCallback(DoneFn fn) { done_ = std::move(fn); }

    // Starts the worker thread; false while a previous run has not been waited for.
    bool Start();
    // Runs the work on the calling thread.
    QrJobResult Run();
    // Asks the work to stop after its current step; returns at once.
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    // Waits for the worker thread and gives its result.
    QrJobResult Wait();
    // RequestStop, then Wait.
    QrJobResult Stop();

    bool IsRunning() const { return running_.load(std::memory_order_acquire); }
    bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }
    const std::atomic<bool>& StopFlag() const { return stop_; }
    std::uint64_t BytesWritten() const { return written_.load(std::memory_order_relaxed); }
    std::uint64_t ByteCount() const { return count_.load(std::memory_order_relaxed); }
    int Percent() const { return percent_.load(std::memory_order_relaxed); }

    // For the work function.
    void SetByteCount(std::uint64_t count) { count_.store(count, std::memory_order_relaxed); }
    void ReportProgress(std::uint64_t written);
    void SetPercent(int percent) { percent_.store(percent, std::memory_order_relaxed); }

private:
    QrJobResult Execute();

    Work work_;
    ProgressFn progress_;
    DoneFn done_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> count_{0};
    std::atomic<int> percent_{0};
    QrJobResult result_;
    std::thread thread_;  // last: its worker uses everything above
};

}  // namespace qr
