/*
 * Copies jobs of source and target file pairs on one worker thread, reporting progress and failure
 * through the two callbacks on that thread. Add queues a job tagged with the current generation;
 * Cancel and the destructor clear the queue and bump the generation, which a running copy checks
 * between chunks and during its pace wait. Each file is written to a temporary file first, and the
 * names are given only after all of a job's files are written. A cancelled copy reports nothing.
 */
#include "receiversim/CSimCopier.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "Quorel2FileUtil/CQrFd.h"
#include "Quorel2FileUtil/CQrTempFile.h"
#include "Quorel2FileUtil/QrFileOps.h"

namespace qrsim {

CSimCopier::CSimCopier(Progress progress, Failure failure)
    : progress_(std::move(progress)), failure_(std::move(failure)), thread_([this] { Run(); }) {}

CSimCopier::~CSimCopier() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    // The bump makes a running copy stop at its next chunk and cuts any pace wait short; its
    // failure is then not reported.
    ++generation_;
    wake_.notify_all();
    thread_.join();
}

void CSimCopier::Add(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace_back(std::move(job), generation_.load());
    }
    wake_.notify_all();
}

void CSimCopier::Cancel() {
    {
        std::lock_guard lock(mutex_);
        jobs_.clear();
        // Incremented under the lock, so a job added after this call carries the new generation
        // and is not treated as cancelled.
        ++generation_;
    }
    wake_.notify_all();
}

bool CSimCopier::Busy() const {
    std::lock_guard lock(mutex_);
    return running_ || !jobs_.empty();
}

void CSimCopier::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        auto [job, generation] = std::move(jobs_.front());
        jobs_.pop_front();
        // Set before the lock is released, so Busy stays true while the job is being copied even
        // though the queue is empty.
        running_ = true;
        // The lock is released during the copy so Add, Cancel and Busy do not wait for it.
        lock.unlock();
        const std::string why = Copy(job, generation);
        if (why.empty()) {
            progress_(job, 100);
        } else if (generation == generation_.load()) {
            failure_(job, why);
        }
        lock.lock();
        running_ = false;
    }
}

std::string CSimCopier::Copy(const Job& job, std::uint64_t generation) {
    std::uint64_t total = 0;
    // Every source must exist and no target may exist before anything is written, so a job that
    // fails this check writes nothing; the sizes sum to the total used for percentages.
    for (const auto& [source, target] : job.files) {
        std::uint64_t size = 0;
        if (!qr::QrIsRegularFile(source, &size)) return "no file " + source.filename().string();
        if (qr::QrPathTaken(target)) return target.filename().string() + " exists on the target drive";
        total += size;
    }
    std::error_code ec;
    std::vector<std::unique_ptr<qr::CQrTempFile>> temps;
    const bool paced = pace_ > 0;
    // Paced copies read in a different chunk size, so the pace wait and the progress checks happen
    // at that size.
    std::vector<char> buffer(paced ? kPacedChunkBytes : kChunkBytes);
    const auto started = std::chrono::steady_clock::now();
    std::uint64_t done = 0;
    std::uint32_t reported = 0;
    for (const auto& [source, target] : job.files) {
        std::filesystem::create_directories(target.parent_path(), ec);
        qr::CQrFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        if (!in.IsOpen()) return "cannot open " + source.filename().string() + ": " + std::strerror(errno);
        auto temp = std::make_unique<qr::CQrTempFile>(qr::QrSyncPolicy::WhenReplacing);
        if (const int e = temp->Create(target)) return "cannot create " + target.filename().string() + ": " + std::strerror(e);
        for (;;) {
            if (generation != generation_.load()) return "cancelled";
            const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return "cannot read " + source.filename().string() + ": " + std::strerror(errno);
            if (got == 0) break;
            if (const int e = qr::QrWriteAll(temp->Fd(), buffer.data(), static_cast<std::size_t>(got))) {
                return "cannot write " + target.filename().string() + ": " + std::strerror(e);
            }
            done += static_cast<std::uint64_t>(got);
            if (paced) {
                // Waits until the pace allows what was copied; a cancel ends the wait.
                const auto due = started + std::chrono::microseconds(static_cast<std::int64_t>(done / pace_ * 1000));
                std::unique_lock lock(mutex_);
                wake_.wait_until(lock, due, [&] { return stop_ || generation != generation_.load(); });
            }
            const auto percent = static_cast<std::uint32_t>(total == 0 ? 0 : done * 100 / total);
            // Steps are reported only when at least kStepPercent above the last report and below
            // 100; Run sends the 100 once the job succeeds. With a total of zero no step is
            // reported.
            if (percent < 100 && percent >= reported + kStepPercent) {
                reported = percent;
                progress_(job, percent);
            }
        }
        if (const int e = temp->Finish()) return "cannot finish " + target.filename().string() + ": " + std::strerror(e);
        temps.push_back(std::move(temp));
    }
    if (generation != generation_.load()) return "cancelled";
    // All copied: give them their names, the IQ file before the project file that names it.
    for (std::size_t i = temps.size(); i-- > 0;) {
        if (const int e = temps[i]->Commit(false)) {
            // If a rename fails, the files already given their names (later in the list) are
            // removed again.
            for (std::size_t j = i + 1; j < temps.size(); ++j) ::unlink(temps[j]->Target().c_str());
            return "cannot name " + temps[i]->Target().filename().string() + ": " + std::strerror(e);
        }
    }
    qr::QrSyncFolder(job.files.front().second.parent_path());
    return {};
}

}  // namespace qrsim
