// Cuts the whole seconds from..to of a pair into a new pair beside it: the IQ bytes of
// those seconds, and their power and GPS lines renumbered from 1 under a new header.
//
// Both new files are written as temporaries in the destination folder and moved into
// place only when both are complete, so a stop or a failure leaves no new file and
// every existing file whole. A destination that is one of the source files (by file
// identity) is refused. One partial save runs at a time in the process.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "Quorel2FileUtil/CQrJob.h"
#include "Quorel2FileUtil/QrProjectInfo.h"

namespace qr {

class CQrTempFile;

struct QrPartialSaveInput {
    std::filesystem::path sourceProject;
    std::filesystem::path sourceIq;
    std::filesystem::path newProject;
    std::filesystem::path newIq;       // same folder as newProject; its name goes into the header
    QrProjectInfo_t project;           // the source pair's record: rate, centre, AGC
    std::int32_t fromSecond = 0;       // whole seconds from the start, from < to
    std::int32_t toSecond = 0;
    bool replaceExisting = false;      // the user agreed to overwrite existing destinations
};

class CQrPartialSaveJob {
public:
    explicit CQrPartialSaveJob(QrPartialSaveInput input);

    // False when another partial save is running in the process (or this one is).
    bool Start();
    // On the calling thread; Busy when another partial save is running.
    QrJobResult Run();
    void RequestStop() { job_.RequestStop(); }
    bool StopRequested() const { return job_.StopRequested(); }
    QrJobResult Wait() { return job_.Wait(); }
    // Requests a stop and waits for the worker; the stop is seen within one copy step.
    QrJobResult Stop() { return job_.Stop(); }

    void SetProgressCallback(CQrJob::ProgressFn fn) { job_.SetProgressCallback(std::move(fn)); }
    void SetDoneCallback(CQrJob::DoneFn fn) { job_.SetDoneCallback(std::move(fn)); }

    std::uint64_t BytesWritten() const { return job_.BytesWritten(); }
    std::uint64_t ByteCount() const { return job_.ByteCount(); }
    int Percent() const { return job_.Percent(); }
    bool IsRunning() const { return job_.IsRunning(); }
    // True while any partial save runs in the process.
    static bool IsAnyRunning() { return s_running.load(std::memory_order_acquire); }

private:
    QrJobResult Execute(CQrJob& job);
    QrJobResult CheckDestinations() const;
    QrJobResult CutProject(CQrJob& job, CQrTempFile& projectTemp, bool& complete) const;

    static std::atomic<bool> s_running;

    QrPartialSaveInput input_;
    CQrJob job_;  // last: its worker uses input_
};

}  // namespace qr
