/*
 * Writes a new recording as a project text file plus its IQ file, one second at a time, in the
 * order Create, AppendSecond as often as needed, then Close. Create makes both files exclusively
 * and writes a byte-order mark and the header line, removing whatever it made if any step fails.
 * Each AppendSecond writes the IQ bytes first and then the power and GPS lines; the first write
 * error is kept in error_ and returned by every later call. Close flushes, syncs both files and
 * their folder, and reports the first error seen; the destructor calls it.
 */
#include "receiversim/CSimRecordWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Quorel2FileUtil/QrFileOps.h"
#include "Quorel2FileUtil/QrProjectFormat.h"

namespace qrsim {
namespace {

constexpr mode_t kFileMode = 0644;

// O_EXCL makes an existing file fail with EEXIST instead of being overwritten; returns 0 or the
// errno value.
int CreateNew(const std::filesystem::path& p, qr::CQrFd& fd) {
    fd = qr::CQrFd(::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
    return fd.IsOpen() ? 0 : errno;
}

}  // namespace

CSimRecordWriter::~CSimRecordWriter() { Close(); }

int CSimRecordWriter::Create(const path& folder, const std::string& base, std::uint32_t iqRate,
                             std::uint32_t centerHz, bool agc) {
    // Any pair still open is closed first, and that close's result is dropped.
    Close();
    base_ = base;
    project_ = folder / (base + std::string(qr::kQrProjectSuffix));
    iqPath_ = folder / (base + std::string(qr::kQrIqSuffix));
    seconds_ = 0;
    iqBytes_ = 0;
    error_ = 0;
    // If the project file cannot be made, nothing has been created yet.
    if (const int e = CreateNew(project_, projectFd_)) return e;
    if (const int e = CreateNew(iqPath_, iq_)) {
        projectFd_.Close();
        ::unlink(project_.c_str());
        return e;
    }
    text_ = std::make_unique<qr::CQrTextWriter>(projectFd_.Get());
    const std::string iqName = iqPath_.filename().string();
    if (!text_->WriteBom() || !text_->WriteLine(qr::QrFormatProjectHeader(iqName, iqRate, centerHz, agc)) ||
        !text_->Flush()) {
        const int e = text_->LastError();
        text_.reset();
        projectFd_.Close();
        iq_.Close();
        ::unlink(project_.c_str());
        ::unlink(iqPath_.c_str());
        // EIO stands in when the text writer reports no error code.
        return e != 0 ? e : EIO;
    }
    return 0;
}

int CSimRecordWriter::AppendSecond(std::string_view powerLine, std::string_view gpsLine,
                                   std::span<const std::uint8_t> pattern, std::uint64_t bytesPerSecond) {
    if (!IsOpen()) return EBADF;
    if (error_ != 0) return error_;
    // The pattern repeats until bytesPerSecond bytes are written: a 4000-byte pattern at 10000
    // bytes per second writes 4000, 4000, then 2000; an empty pattern writes no IQ bytes.
    for (std::uint64_t left = pattern.empty() ? 0 : bytesPerSecond; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, pattern.size()));
        if ((error_ = qr::QrWriteAll(iq_.Get(), pattern.data(), n)) != 0) return error_;
        iqBytes_ += n;
        left -= n;
    }
    // The lines follow the IQ bytes, so the project lists a second only after its samples are on
    // disk.
    if (!text_->WriteLine(powerLine) || !text_->WriteLine(gpsLine) || !text_->Flush()) {
        error_ = text_->LastError() != 0 ? text_->LastError() : EIO;
        return error_;
    }
    // seconds_ counts only seconds whose IQ bytes and lines were all written.
    ++seconds_;
    return 0;
}

int CSimRecordWriter::Close() {
    if (!IsOpen()) return 0;
    int result = error_;
    // The first error wins: a sticky write error, then the flush, then fsync and close of each
    // descriptor.
    if (text_ && !text_->Flush() && result == 0) result = text_->LastError();
    text_.reset();
    for (qr::CQrFd* fd : {&projectFd_, &iq_}) {
        if (::fsync(fd->Get()) != 0 && result == 0) result = errno;
        if (const int e = fd->Close(); e != 0 && result == 0) result = e;
    }
    // Syncing the folder persists the new directory entries; its result does not affect the return
    // value.
    qr::QrSyncFolder(project_.parent_path());
    return result;
}

}  // namespace qrsim
