/*
 * Creates a hidden temporary file beside a target path and moves it onto the target on Commit,
 * with or without replacing what is there. The order is Create, writes through Fd(), then Finish
 * and Commit; Commit calls Finish itself, and the destructor unlinks any temporary file not
 * committed.
 */
#include "Quorel2FileUtil/CQrTempFile.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Quorel2FileUtil/QrFileOps.h"

namespace qr {

namespace {

constexpr int kCreateAttempts = 32;
// Keeps the hidden name within NAME_MAX even for a long target name.
constexpr std::size_t kMaxNameStemBytes = 200;
constexpr const char* kTempSuffix = ".part";

// Eight base-36 characters from a per-thread generator mixed with a process-wide counter, so two
// threads whose generators agree still draw different tags.
std::string RandomTag() {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 rng{std::random_device{}()};
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string tag;
    unsigned v = rng() ^ (counter.fetch_add(1) * 2654435761u);
    for (int i = 0; i < 8; ++i) {
        tag.push_back(kDigits[v % 36]);
        v /= 36;
        // Refills once the value is used up so later characters do not all come out as '0'.
        if (v == 0) v = rng();
    }
    return tag;
}

}  // namespace

CQrTempFile::~CQrTempFile() { Discard(); }

int CQrTempFile::Create(const std::filesystem::path& target) {
    Discard();
    committed_ = false;
    target_ = target;
    std::string stem = target.filename().string();
    if (stem.size() > kMaxNameStemBytes) stem.resize(kMaxNameStemBytes);
    const std::filesystem::path folder = QrFolderOf(target);
    int err = EEXIST;
    // Only a name clash is retried, up to kCreateAttempts times; any other open error is returned
    // at once.
    for (int i = 0; i < kCreateAttempts && err == EEXIST; ++i) {
        std::filesystem::path candidate = folder / ("." + stem + "." + RandomTag() + kTempSuffix);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            fd_ = CQrFd(fd);
            temp_ = std::move(candidate);
            return 0;
        }
        err = errno;
    }
    temp_.clear();
    return err;
}

int CQrTempFile::Finish() {
    // EBADF when nothing was created; 0 when already finished, so Commit after Finish does not
    // fail.
    if (!fd_.IsOpen()) return temp_.empty() ? EBADF : 0;
    // Only the Always policy or an existing target leads to an fsync before closing.
    const bool sync = policy_ == QrSyncPolicy::Always || QrPathTaken(target_);
    if (sync && ::fsync(fd_.Get()) != 0) {
        const int err = errno;
        fd_.Close();
        return err;
    }
    return fd_.Close();
}

int CQrTempFile::Commit(bool replace) {
    if (temp_.empty()) return EBADF;
    if (const int err = Finish()) return err;
    const int err = replace ? QrRenameReplace(temp_, target_) : QrRenameNoReplace(temp_, target_);
    if (err != 0) return err;
    committed_ = true;
    temp_.clear();
    // After the rename, syncing the folder makes the new name durable.
    QrSyncFolder(QrFolderOf(target_));
    return 0;
}

void CQrTempFile::Discard() {
    fd_.Close();
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace qr
