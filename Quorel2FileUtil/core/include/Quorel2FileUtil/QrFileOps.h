// Checked file-system primitives under the file pair's operations. Results are 0 for
// success or the errno that explains the failure.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include <sys/types.h>

namespace qr {

int QrWriteAll(int fd, const void* data, std::size_t size);
int QrPwriteAll(int fd, const void* data, std::size_t size, std::uint64_t offset);
// Reads until `size` bytes or the end of the file; `got` tells how many arrived.
int QrReadFull(int fd, void* data, std::size_t size, std::size_t& got);

// Moves `from` to `to` only when `to` does not exist (not even as a dangling link).
int QrRenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Moves `from` to `to`, atomically replacing a file that is there.
int QrRenameReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Makes the names in a folder durable after files were created or renamed in it.
int QrSyncFolder(const std::filesystem::path& folder);

struct QrFileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const QrFileId&) const = default;
};
bool QrGetFileId(const std::filesystem::path& path, QrFileId& id, bool followLinks = true);
// True when both paths name one file (by device and inode, whatever the path text).
bool QrIsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// True when the name is taken by anything, a dangling link included.
bool QrPathTaken(const std::filesystem::path& path);
bool QrIsRegularFile(const std::filesystem::path& path, std::uint64_t* size = nullptr);
// A regular file with a write permission bit that opens for reading and writing.
// The bits are checked too because root opens any file for writing.
bool QrIsWritableFile(const std::filesystem::path& path);
// Asks how many bytes this user can write into `folder`: 0 with `bytes` set, or the
// errno that explains why nothing can be written there (ENOENT or ENOTDIR: the
// folder is missing; EACCES: it cannot be reached or written; EROFS: its volume is
// read-only).
int QrQueryWritableBytes(const std::filesystem::path& folder, std::uint64_t& bytes);
// The query above, replaceable: tests make it fail or report a full volume.
using QrFreeSpaceQuery = std::function<int(const std::filesystem::path& folder, std::uint64_t& bytes)>;
// The folder part of a path; "." for a bare name.
std::filesystem::path QrFolderOf(const std::filesystem::path& path);

struct QrCopyOutcome {
    enum class Status { Done, Stopped, SourceShort, ReadError, WriteError };
    Status status = Status::Done;
    int error = 0;
    std::uint64_t copied = 0;
};

// Bytes per step of a range copy: small enough that a stop request is seen within a
// few milliseconds, large enough that the step overhead does not show.
inline constexpr std::size_t kQrCopyChunkBytes = 8u << 20;

// Copies `count` bytes from `srcFd` at `srcOffset` to `dstFd` at offset 0, in steps of
// kQrCopyChunkBytes, in the kernel where it can. Checks `stop` before every step and
// calls `onChunk` with the bytes copied so far after each one.
QrCopyOutcome QrCopyRange(int srcFd, std::uint64_t srcOffset, int dstFd, std::uint64_t count,
                          const std::atomic<bool>& stop,
                          const std::function<void(std::uint64_t)>& onChunk);

}  // namespace qr
