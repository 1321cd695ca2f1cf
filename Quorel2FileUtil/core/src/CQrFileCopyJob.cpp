/*
 * Copies one whole file to a destination as a CQrJob, on a worker thread or the caller's. Execute
 * checks the destination's name and refuses a destination that is the source, or one that exists
 * when replacing is not allowed. It then copies the source into a temporary beside the
 * destination, in steps that report progress and watch the stop flag. Only a complete copy is
 * committed to the destination's name; an early return leaves the temporary for its destructor to
 * remove.
 */
#include "Quorel2FileUtil/CQrFileCopyJob.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Quorel2FileUtil/CQrFd.h"
#include "Quorel2FileUtil/CQrTempFile.h"
#include "Quorel2FileUtil/QrFileOps.h"
#include "Quorel2FileUtil/QrProjectFormat.h"

namespace qr {

namespace {

constexpr int kFullPercent = 100;

// Builds every result, Completed included; the path and errno default to empty and 0.
QrJobResult Fail(QrJobStatus status, const std::filesystem::path& path = {}, int error = 0) {
    return QrJobResult{status, path, error};
}

}  // namespace

CQrFileCopyJob::CQrFileCopyJob(QrFileCopyInput input)
    : input_(std::move(input)), job_([this](CQrJob& job) { return Execute(job); }) {}

QrJobResult CQrFileCopyJob::Execute(CQrJob& job) {
    const QrFileCopyInput& in = input_;
    if (!QrIsPlainFileName(in.destination.filename().string())) {
        return Fail(QrJobStatus::InvalidInput, in.destination);
    }
    if (QrIsSameFile(in.source, in.destination)) return Fail(QrJobStatus::SameFile, in.destination);
    struct stat target {};
    // lstat, so a dangling link at the destination counts as existing; a folder is refused even
    // when replacing is allowed.
    if (::lstat(in.destination.c_str(), &target) == 0) {
        if (!in.replaceExisting) return Fail(QrJobStatus::TargetExists, in.destination, EEXIST);
        if (S_ISDIR(target.st_mode)) return Fail(QrJobStatus::TargetCreateError, in.destination, EISDIR);
    }

    // O_NONBLOCK keeps the open from hanging on a FIFO; the fstat check below then refuses
    // anything that is not a regular file.
    CQrFd source(::open(in.source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!source.IsOpen()) return Fail(QrJobStatus::SourceOpenError, in.source, errno);
    struct stat st {};
    if (::fstat(source.Get(), &st) != 0) return Fail(QrJobStatus::SourceReadError, in.source, errno);
    if (!S_ISREG(st.st_mode)) return Fail(QrJobStatus::SourceOpenError, in.source, EISDIR);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The size is fixed here; a source that shrinks during the copy ends as SourceShort.
    job.SetByteCount(size);

    CQrTempFile temp(QrSyncPolicy::WhenReplacing);
    if (const int err = temp.Create(in.destination)) {
        return Fail(QrJobStatus::TargetCreateError, in.destination, err);
    }
    const QrCopyOutcome copy = QrCopyRange(source.Get(), 0, temp.Fd(), size, job.StopFlag(),
                                           [&job](std::uint64_t written) { job.ReportProgress(written); });
    switch (copy.status) {
    case QrCopyOutcome::Status::Done: break;
    case QrCopyOutcome::Status::Stopped: return Fail(QrJobStatus::Canceled);
    case QrCopyOutcome::Status::SourceShort: return Fail(QrJobStatus::SourceShort, in.source);
    case QrCopyOutcome::Status::ReadError: return Fail(QrJobStatus::SourceReadError, in.source, copy.error);
    case QrCopyOutcome::Status::WriteError: return Fail(QrJobStatus::WriteError, in.destination, copy.error);
    }
    // A stop that arrives after the last step still cancels before the destination's name appears.
    if (job.StopRequested()) return Fail(QrJobStatus::Canceled);
    if (const int err = temp.Commit(in.replaceExisting)) {
        // EEXIST means the destination's name was taken when the move came, after the check above.
        return Fail(err == EEXIST ? QrJobStatus::TargetExists : QrJobStatus::WriteError, in.destination, err);
    }
    job.SetPercent(kFullPercent);
    return Fail(QrJobStatus::Completed);
}

}  // namespace qr
