// Copies one file of a pair (the IQ file with progress, or the project file) to
// another folder. The copy is written as a temporary beside the destination and moved
// into place only when complete, so a stop or a failure leaves no partial file and an
// existing destination whole. Copying a file onto itself (by file identity) is
// refused.
#pragma once

#include <cstdint>
#include <filesystem>

#include "Quorel2FileUtil/CQrJob.h"

namespace qr {

struct QrFileCopyInput {
    std::filesystem::path source;
    std::filesystem::path destination;
    bool replaceExisting = false;  // the user agreed to overwrite the destination
};

class CQrFileCopyJob {
public:
    explicit CQrFileCopyJob(QrFileCopyInput input);

    bool Start() { return job_.Start(); }
    QrJobResult Run() { return job_.Run(); }
    void RequestStop() { job_.RequestStop(); }
    bool StopRequested() const { return job_.StopRequested(); }
    QrJobResult Wait() { return job_.Wait(); }
    QrJobResult Stop() { return job_.Stop(); }

    void SetProgressCallback(CQrJob::ProgressFn fn) { job_.SetProgressCallback(std::move(fn)); }
    void SetDoneCallback(CQrJob::DoneFn fn) { job_.SetDoneCallback(std::move(fn)); }

    std::uint64_t BytesWritten() const { return job_.BytesWritten(); }
    // The source's size, once the copy has started.
    std::uint64_t ByteCount() const { return job_.ByteCount(); }
    int Percent() const { return job_.Percent(); }
    bool IsRunning() const { return job_.IsRunning(); }

private:
    QrJobResult Execute(CQrJob& job);

    QrFileCopyInput input_;
    CQrJob job_;  // last: its worker uses input_
};

}  // namespace qr
