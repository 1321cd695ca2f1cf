/*
 * Wraps POSIX file calls behind functions that return 0 or an errno value, or a bool. There are
 * whole-buffer writes and reads that retry on EINTR, a rename that never replaces its target,
 * folder sync, identity and type checks, a writable-space query and a range copy. QrCopyRange
 * tries copy_file_range for each chunk and falls back to a pread loop that writes through
 * QrPwriteAll. QrRenameNoReplace falls back from renameat2 to link plus unlink, and then to
 * QrPathTaken plus QrRenameReplace. Descriptors opened here are held in a CQrFd.
 */
#include "Quorel2FileUtil/QrFileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "Quorel2FileUtil/CQrFd.h"

namespace qr {

namespace {

// The fallback copy buffer is 1 MiB; QrCopyRange allocates it only when the plain path is first
// needed.
constexpr std::size_t kFallbackBufferBytes = 1u << 20;

}  // namespace

// Loops over partial writes from the descriptor's current position. It returns 0, or the errno of
// the first failure other than EINTR. A write of 0 bytes is reported as EIO so the loop cannot
// spin forever.
int QrWriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Same loop as QrWriteAll, but each pwrite carries its own offset, so the descriptor's position
// never moves. For example, a 10-byte call at offset 100 that writes 4 bytes continues with 6
// bytes at offset 104.
int QrPwriteAll(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return 0;
}

// Reads until size bytes arrive or end of file. An early end still returns 0 with got below size,
// so callers must compare got with size. On an error, the errno is returned and got holds the
// bytes read before it.
int QrReadFull(int fd, void* data, std::size_t size, std::size_t& got) {
    auto* p = static_cast<char*>(data);
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

// Moves from to to only while nothing exists at to, and returns 0 or an errno (EEXIST when the
// name is taken).
int QrRenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    // EINVAL or ENOSYS means the flag or the call is unavailable here; any other error, EEXIST
    // included, is final.
    if (err != EINVAL && err != ENOSYS) return err;
    // File systems without the flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) != 0) {
        const int linkErr = errno;
        // The link fails with EEXIST when to exists. These three errors mean hard links are
        // unavailable on this file system.
        if (linkErr != EPERM && linkErr != EOPNOTSUPP && linkErr != ENOSYS) return linkErr;
        // Neither exists there (some removable-drive file systems): check, then move.
        if (QrPathTaken(to)) return EEXIST;
        return QrRenameReplace(from, to);
    }
    // If the old name cannot be removed, the new link is removed again so that only the original
    // name remains, and the unlink error is returned.
    if (::unlink(from.c_str()) != 0) {
        const int unlinkErr = errno;
        ::unlink(to.c_str());
        return unlinkErr;
    }
    return 0;
}

int QrRenameReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Opens the folder itself and fsyncs it, so that entries created or renamed inside it are flushed.
// Returns the errno of open or fsync.
int QrSyncFolder(const std::filesystem::path& folder) {
    CQrFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsOpen()) return errno;
    if (::fsync(fd.Get()) != 0) return errno;
    return 0;
}

// followLinks chooses stat, which looks at the link's target, or lstat, which looks at the link
// itself. The result is false when the path cannot be examined, and id is then left unchanged.
bool QrGetFileId(const std::filesystem::path& path, QrFileId& id, bool followLinks) {
    struct stat st {};
    const int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) return false;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return true;
}

// Both paths are looked up with QrGetFileId's default for following links. Any failed lookup gives
// false, not an error.
bool QrIsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    QrFileId ia;
    QrFileId ib;
    return QrGetFileId(a, ia) && QrGetFileId(b, ib) && ia == ib;
}

// lstat does not follow links, so a dangling symbolic link also counts as taken.
bool QrPathTaken(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Follows links. size is written only when the pointer is non-null and the target is a regular
// file.
bool QrIsRegularFile(const std::filesystem::path& path, std::uint64_t* size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool QrIsWritableFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The mode bits can only rule a file out; opening it read-write is the actual test, and the
    // descriptor is released at once.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    CQrFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    return fd.IsOpen();
}

// Sets bytes only on success, which needs a directory the effective user can write and search, on
// a file system not mounted read-only. Otherwise it returns ENOTDIR, EROFS or the failing call's
// errno. For example, f_bavail 1000 with f_frsize 4096 gives 4096000 bytes.
int QrQueryWritableBytes(const std::filesystem::path& folder, std::uint64_t& bytes) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return errno;
    if ((vfs.f_flag & ST_RDONLY) != 0) return EROFS;
    // The effective user's rights, as the files will be created with them.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
    // The blocks this user may write, not the volume's free total: the part kept for
    // root would let a copy or partial save start that then runs out of space half-way.
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    return 0;
}

// A bare name such as "a.qpj" has an empty parent, so "." is returned instead.
std::filesystem::path QrFolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Copies count bytes from srcFd, starting at srcOffset, to dstFd starting at offset 0, one
// kQrCopyChunkBytes step at a time. stop is checked before each step, and onChunk gets the running
// total after each full step. On an early end, status is Stopped, ReadError, WriteError or
// SourceShort, and copied holds the bytes written before it.
QrCopyOutcome QrCopyRange(int srcFd, std::uint64_t srcOffset, int dstFd, std::uint64_t count,
                          const std::atomic<bool>& stop,
                          const std::function<void(std::uint64_t)>& onChunk) {
    QrCopyOutcome out;
    ::posix_fadvise(srcFd, static_cast<off_t>(srcOffset), static_cast<off_t>(count), POSIX_FADV_SEQUENTIAL);
    bool useKernelCopy = true;
    std::vector<char> buffer;
    while (out.copied < count) {
        if (stop.load(std::memory_order_relaxed)) {
            out.status = QrCopyOutcome::Status::Stopped;
            return out;
        }
        const std::uint64_t left = count - out.copied;
        // The last step is shorter: a count of 2.5 chunks gives steps of one chunk, one chunk,
        // then half a chunk.
        const std::size_t step = left < kQrCopyChunkBytes ? static_cast<std::size_t>(left) : kQrCopyChunkBytes;
        std::size_t done = 0;
        // Both offsets are passed explicitly, so neither descriptor's position moves. Once the
        // kernel copy fails it stays off for the rest of the call.
        while (done < step && useKernelCopy) {
            auto inOff = static_cast<off_t>(srcOffset + out.copied + done);
            auto outOff = static_cast<off_t>(out.copied + done);
            const ssize_t n = ::copy_file_range(srcFd, &inOff, dstFd, &outOff, step - done, 0);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n == 0) break;  // end of the source; the plain path below confirms it
            if (errno == EINTR) continue;
            // Unsupported here, or a real failure: the plain path repeats the step and
            // tells a read error from a write error.
            useKernelCopy = false;
        }
        // The plain path copies whatever the kernel copy left of this step, starting at done.
        while (done < step) {
            if (buffer.empty()) buffer.resize(kFallbackBufferBytes);
            const std::size_t want = std::min(buffer.size(), step - done);
            const ssize_t n = ::pread(srcFd, buffer.data(), want, static_cast<off_t>(srcOffset + out.copied + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                out.status = QrCopyOutcome::Status::ReadError;
                out.error = errno;
                return out;
            }
            // The source ended before the range did, so the bytes of this partial step already
            // written are still counted as copied.
            if (n == 0) {
                out.copied += done;
                out.status = QrCopyOutcome::Status::SourceShort;
                return out;
            }
            // The destination offset equals the bytes copied so far, matching the source position
            // relative to srcOffset.
            if (const int err = QrPwriteAll(dstFd, buffer.data(), static_cast<std::size_t>(n), out.copied + done)) {
                out.status = QrCopyOutcome::Status::WriteError;
                out.error = err;
                return out;
            }
            done += static_cast<std::size_t>(n);
        }
        out.copied += done;
        // Called only after a full step; the early returns above skip it.
        if (onChunk) onChunk(out.copied);
    }
    return out;
}

}  // namespace qr
