// Copies recordings to another drive on a thread of its own, one job at a time, and
// reports each job's progress in percent (100 when a job is complete). A job's files
// appear under their final names only once all of them were copied whole; a cancelled
// or failed job leaves nothing behind at the target.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qrsim {

class CSimCopier {
public:
    using path = std::filesystem::path;
    struct Job {
        std::string label;                           // for reports
        std::vector<std::pair<path, path>> files;    // source, target
    };
    using Progress = std::function<void(const Job&, std::uint32_t percent)>;
    using Failure = std::function<void(const Job&, const std::string& why)>;

    static constexpr std::size_t kChunkBytes = 1u << 20;
    static constexpr std::uint32_t kStepPercent = 10;  // least change between two reports

    CSimCopier(Progress progress, Failure failure);
    ~CSimCopier();
    CSimCopier(const CSimCopier&) = delete;
    CSimCopier& operator=(const CSimCopier&) = delete;

    static constexpr std::size_t kPacedChunkBytes = 64u << 10;

    // Bytes per real millisecond at most; 0 or less: no limit. Set before the first job.
    void SetPace(double bytesPerMs) { pace_ = bytesPerMs; }
    void Add(Job job);
    // Stops the job being copied and drops the waiting ones.
    void Cancel();
    // True while a job runs or waits.
    bool Busy() const;

private:
    void Run();
    // Empty on success, else why it failed; "cancelled" when stopped.
    std::string Copy(const Job& job, std::uint64_t generation);

    Progress progress_;
    Failure failure_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<Job, std::uint64_t>> jobs_;
    bool running_ = false;
    bool stop_ = false;
    double pace_ = 0;
    std::atomic<std::uint64_t> generation_{0};
    std::thread thread_;  // last: it uses the members above
};

}  // namespace qrsim
