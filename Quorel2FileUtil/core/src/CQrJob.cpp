/*
 * Runs a work function once, on its own thread through Start or on the caller's thread through
 * Run, keeping progress and result in shared fields. The work gets the job itself to report bytes
 * written; Wait joins and returns the stored result, and the destructor stops and joins so the
 * thread never outlives the object.
 */
#include "Quorel2FileUtil/CQrJob.h"

#include <system_error>

namespace qr {

namespace {
constexpr int kFullPercent = 100;
}

CQrJob::CQrJob(Work work) : work_(std::move(work)) {}

CQrJob::~CQrJob() { Stop(); }

void CQrJob::ReportProgress(std::uint64_t written) {
    written_.store(written, std::memory_order_relaxed);
    const std::uint64_t count = count_.load(std::memory_order_relaxed);
    // A zero count gives 0; with a count of 2000 and 500 written the percent is 25.
    percent_.store(count == 0 ? 0 : static_cast<int>(written * kFullPercent / count), std::memory_order_relaxed);
    if (progress_) progress_(written);
}

QrJobResult CQrJob::Execute() {
    written_.store(0, std::memory_order_relaxed);
    percent_.store(0, std::memory_order_relaxed);
    QrJobResult result = work_(*this);
    running_.store(false, std::memory_order_release);
    if (done_) done_(result);
    return result;
}

bool CQrJob::Start() {
    // A finished thread not yet joined also blocks a new start until Wait or Stop joins it.
    if (thread_.joinable() || running_.load(std::memory_order_acquire)) return false;
    stop_.store(false, std::memory_order_relaxed);
    running_.store(true, std::memory_order_release);
    try {
        thread_ = std::thread([this] { result_ = Execute(); });
    } catch (const std::system_error&) {
        running_.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

QrJobResult CQrJob::Run() {
    if (thread_.joinable() || running_.load(std::memory_order_acquire)) {
        return QrJobResult{QrJobStatus::Busy, {}, 0};
    }
    stop_.store(false, std::memory_order_relaxed);
    running_.store(true, std::memory_order_release);
    result_ = Execute();
    return result_;
}

QrJobResult CQrJob::Wait() {
    if (thread_.joinable()) thread_.join();
    return result_;
}

QrJobResult CQrJob::Stop() {
    RequestStop();
    return Wait();
}

}  // namespace qr
