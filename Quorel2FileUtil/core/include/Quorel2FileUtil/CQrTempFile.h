// A file written beside its final name and moved there only once it is complete, so
// that a cancelled or failed write never leaves a short file or damages an old one.
// Until it is committed, destroying the object removes the temporary.
#pragma once

#include <filesystem>

#include "Quorel2FileUtil/CQrFd.h"

namespace qr {

// When the content is forced to disk before the file takes its final name.
//  Always:        project files (small; the pair's description).
//  WhenReplacing: large IQ files. Forcing them costs as much as the copy itself; it is
//                 needed only where the move replaces an existing file, which must
//                 never be swapped for data that a crash could still lose. A new
//                 name risks nothing that existed before.
enum class QrSyncPolicy { Always, WhenReplacing };

class CQrTempFile {
public:
    explicit CQrTempFile(QrSyncPolicy policy = QrSyncPolicy::Always) : policy_(policy) {}
    ~CQrTempFile();
    CQrTempFile(const CQrTempFile&) = delete;
    CQrTempFile& operator=(const CQrTempFile&) = delete;

    // Creates a new, empty, hidden file in the target's folder. Returns 0 or errno.
    int Create(const std::filesystem::path& target);
    int Fd() const { return fd_.Get(); }
    const std::filesystem::path& TempPath() const { return temp_; }
    const std::filesystem::path& Target() const { return target_; }

    // Closes the file, making its content durable as the policy says; the name stays
    // temporary.
    int Finish();
    // Moves the finished file to the target: only when the target does not exist, or
    // replacing it. Returns 0 or errno; on failure the temporary stays to be discarded.
    int Commit(bool replace);
    // Removes the temporary (nothing once committed).
    void Discard();

private:
    QrSyncPolicy policy_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    CQrFd fd_;
    bool committed_ = false;
};

}  // namespace qr
