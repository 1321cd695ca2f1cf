/*
 * Cuts a span of seconds out of a project pair: copies the IQ bytes of that span into a new IQ
 * file and writes a new project file with a new header and the span's power log lines, renumbered.
 * Both files are built under hidden temporary names and committed only once both are complete, IQ
 * first, removing a freshly made IQ file if the project commit fails. A static flag admits one
 * partial save at a time in the process, whether started on a thread or run directly; Execute
 * releases it on every path.
 */
#include "Quorel2FileUtil/CQrPartialSaveJob.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Quorel2FileUtil/CQrFd.h"
#include "Quorel2FileUtil/CQrPowerLogCut.h"
#include "Quorel2FileUtil/CQrTempFile.h"
#include "Quorel2FileUtil/CQrTextReader.h"
#include "Quorel2FileUtil/CQrTextWriter.h"
#include "Quorel2FileUtil/QrFileOps.h"
#include "Quorel2FileUtil/QrProjectFormat.h"

namespace qr {

namespace {

constexpr int kFullPercent = 100;

// Builds every result, successes included, as in Fail(QrJobStatus::Completed).
QrJobResult Fail(QrJobStatus status, const std::filesystem::path& path = {}, int error = 0) {
    return QrJobResult{status, path, error};
}

// Compares the normalized folders, then falls back to a file identity check so two spellings of
// one folder count as the same.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::filesystem::path fa = QrFolderOf(a).lexically_normal();
    const std::filesystem::path fb = QrFolderOf(b).lexically_normal();
    return fa == fb || QrIsSameFile(fa, fb);
}

}  // namespace

// Shared by all instances, so a second save is refused while any one runs.
std::atomic<bool> CQrPartialSaveJob::s_running{false};

CQrPartialSaveJob::CQrPartialSaveJob(QrPartialSaveInput input)
    : input_(std::move(input)), job_([this](CQrJob& job) { return Execute(job); }) {}

bool CQrPartialSaveJob::Start() {
    bool expected = false;
    if (!s_running.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return false;
    // When the thread cannot start, Execute never runs to release the flag, so it is released
    // here.
    if (!job_.Start()) {
        s_running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

QrJobResult CQrPartialSaveJob::Run() {
    bool expected = false;
    if (!s_running.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
        return Fail(QrJobStatus::Busy);
    }
    QrJobResult result = job_.Run();
    // Busy here means the work never ran, so it did not release the admission.
    if (result.status == QrJobStatus::Busy) s_running.store(false, std::memory_order_release);
    return result;
}

// Completed here only means every destination passed; a destination that is the same file as
// either source is refused first, so a replacement cannot write over the input.
QrJobResult CQrPartialSaveJob::CheckDestinations() const {
    const QrPartialSaveInput& in = input_;
    const std::filesystem::path targets[] = {in.newProject, in.newIq};
    for (const auto& target : targets) {
        if (QrIsSameFile(target, in.sourceProject) || QrIsSameFile(target, in.sourceIq)) {
            return Fail(QrJobStatus::SameFile, target);
        }
        struct stat st {};
        // lstat does not follow links, so a link at the target counts as existing; a path lstat
        // cannot see is treated as free.
        if (::lstat(target.c_str(), &st) != 0) continue;
        if (!in.replaceExisting) return Fail(QrJobStatus::TargetExists, target, EEXIST);
        if (S_ISDIR(st.st_mode)) return Fail(QrJobStatus::TargetCreateError, target, EISDIR);
    }
    return Fail(QrJobStatus::Completed);
}

QrJobResult CQrPartialSaveJob::Execute(CQrJob& job) {
    struct AdmissionRelease {
        ~AdmissionRelease() { s_running.store(false, std::memory_order_release); }
    } release;
    const QrPartialSaveInput& in = input_;

    // fromSecond must be non-negative and below toSecond, and the rate nonzero, before the casts
    // below.
    if (in.fromSecond < 0 || in.toSecond <= in.fromSecond || in.project.nIQRate == 0) {
        return Fail(QrJobStatus::InvalidInput);
    }
    const QrByteRange range = QrSecondRangeBytes(in.project.nIQRate, static_cast<std::uint32_t>(in.fromSecond),
                                                 static_cast<std::uint32_t>(in.toSecond));
    // Set before copying so that ReportProgress has the total for its percent.
    job.SetByteCount(range.count);
    // The two new files must sit in one folder under different names.
    if (!QrIsWritableFileName(in.newProject.filename().string()) ||
        !QrIsWritableFileName(in.newIq.filename().string()) || !SameFolder(in.newProject, in.newIq) ||
        in.newProject.lexically_normal() == in.newIq.lexically_normal()) {
        return Fail(QrJobStatus::InvalidInput, in.newProject);
    }
    if (QrJobResult check = CheckDestinations(); check.status != QrJobStatus::Completed) return check;

    // Non-blocking so that a special file cannot stall the open; the regular-file check follows.
    CQrFd source(::open(in.sourceIq.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!source.IsOpen()) return Fail(QrJobStatus::SourceOpenError, in.sourceIq, errno);
    struct stat st {};
    if (::fstat(source.Get(), &st) != 0) return Fail(QrJobStatus::SourceReadError, in.sourceIq, errno);
    if (!S_ISREG(st.st_mode)) return Fail(QrJobStatus::SourceOpenError, in.sourceIq, EISDIR);
    // The whole range must already be in the source: a range starting at 1000 with 4000 bytes
    // needs a file of at least 5000 bytes.
    if (static_cast<std::uint64_t>(st.st_size) < range.start + range.count) {
        return Fail(QrJobStatus::SourceShort, in.sourceIq);
    }

    // This policy syncs the IQ data on Finish only when a file already sits at the target.
    CQrTempFile iqTemp(QrSyncPolicy::WhenReplacing);
    if (const int err = iqTemp.Create(in.newIq)) return Fail(QrJobStatus::TargetCreateError, in.newIq, err);
    const QrCopyOutcome copy = QrCopyRange(source.Get(), range.start, iqTemp.Fd(), range.count, job.StopFlag(),
                                           [&job](std::uint64_t written) { job.ReportProgress(written); });
    switch (copy.status) {
    case QrCopyOutcome::Status::Done: break;
    case QrCopyOutcome::Status::Stopped: return Fail(QrJobStatus::Canceled);
    case QrCopyOutcome::Status::SourceShort: return Fail(QrJobStatus::SourceShort, in.sourceIq);
    case QrCopyOutcome::Status::ReadError: return Fail(QrJobStatus::SourceReadError, in.sourceIq, copy.error);
    case QrCopyOutcome::Status::WriteError: return Fail(QrJobStatus::WriteError, in.newIq, copy.error);
    }
    source.Close();
    // A stop can land after the copy's last check; it is honoured here before any project work.
    if (job.StopRequested()) return Fail(QrJobStatus::Canceled);

    CQrTempFile projectTemp;
    bool complete = false;
    if (QrJobResult cut = CutProject(job, projectTemp, complete); cut.status != QrJobStatus::Completed) return cut;
    if (job.StopRequested()) return Fail(QrJobStatus::Canceled);

    // Both files are complete: make them durable, then move them into place.
    if (const int err = iqTemp.Finish()) return Fail(QrJobStatus::WriteError, in.newIq, err);
    if (const int err = projectTemp.Finish()) return Fail(QrJobStatus::WriteError, in.newProject, err);
    // Taken before the IQ commit, since afterwards the path is always taken.
    const bool iqExisted = QrPathTaken(in.newIq);
    if (const int err = iqTemp.Commit(in.replaceExisting)) {
        return Fail(err == EEXIST ? QrJobStatus::TargetExists : QrJobStatus::WriteError, in.newIq, err);
    }
    if (const int err = projectTemp.Commit(in.replaceExisting)) {
        // No half pair: a new IQ file without its project file goes again.
        if (!iqExisted) ::unlink(in.newIq.c_str());
        return Fail(err == EEXIST ? QrJobStatus::TargetExists : QrJobStatus::WriteError, in.newProject, err);
    }
    job.SetPercent(kFullPercent);
    // The files stay committed either way; PowerLogError only reports that cut.Complete() was
    // false.
    return Fail(complete ? QrJobStatus::Completed : QrJobStatus::PowerLogError);
}

// Streams the source project through CQrPowerLogCut into projectTemp after a byte order mark,
// leaving the temporary file open and uncommitted for Execute; complete receives the cut's own
// verdict once reading ends.
QrJobResult CQrPartialSaveJob::CutProject(CQrJob& job, CQrTempFile& projectTemp, bool& complete) const {
    const QrPartialSaveInput& in = input_;
    CQrTextReader reader;
    if (!reader.Open(in.sourceProject, QrTextDialect::Utility)) {
        return Fail(QrJobStatus::ProjectOpenError, in.sourceProject, reader.LastError());
    }
    if (const int err = projectTemp.Create(in.newProject)) {
        return Fail(QrJobStatus::TargetCreateError, in.newProject, err);
    }
    CQrTextWriter writer(projectTemp.Fd());
    if (!writer.WriteBom()) return Fail(QrJobStatus::WriteError, in.newProject, writer.LastError());

    CQrPowerLogCut cut(in.fromSecond, in.toSecond,
                       QrFormatProjectHeader(in.newIq.filename().string(), in.project.nIQRate,
                                             in.project.nCenterFreq, in.project.nAGC != 0));
    std::string line;
    std::vector<std::string> out;
    CQrTextReader::Status status = reader.ReadLine(line);  // the source's header, dropped
    while (status == CQrTextReader::Status::Line) {
        // Checked once per line, so a stop takes effect between lines.
        if (job.StopRequested()) return Fail(QrJobStatus::Canceled);
        status = reader.ReadLine(line);
        if (status != CQrTextReader::Status::Line) break;
        out.clear();
        // Feed may hand back several lines at once, the new header among them; false ends the
        // reading early.
        const bool more = cut.Feed(line, out);
        for (const std::string& written : out) {
            if (!writer.WriteLine(written)) return Fail(QrJobStatus::WriteError, in.newProject, writer.LastError());
        }
        if (!more) break;
    }
    // End of input and an early end from the cut both count as success; only a read error fails
    // here.
    if (status == CQrTextReader::Status::Error) {
        return Fail(QrJobStatus::ProjectReadError, in.sourceProject, reader.LastError());
    }
    if (!writer.Flush()) return Fail(QrJobStatus::WriteError, in.newProject, writer.LastError());
    complete = cut.Complete();
    return Fail(QrJobStatus::Completed);
}

}  // namespace qr
