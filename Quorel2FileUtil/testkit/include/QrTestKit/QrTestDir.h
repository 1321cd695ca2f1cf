// Test support: a temporary folder that removes itself, whole-file reads and writes,
// and a snapshot of a folder that shows whether an operation changed anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace qrtest {

class QrTestDir {
public:
    // A new folder under $TMPDIR (or /tmp).
    explicit QrTestDir(const std::string& tag = "qrtest");
    ~QrTestDir();
    QrTestDir(const QrTestDir&) = delete;
    QrTestDir& operator=(const QrTestDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string QrReadFileBytes(const std::filesystem::path& path);
void QrWriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

struct QrFileState {
    std::uint64_t size = 0;
    std::uint64_t inode = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t contentHash = 0;  // of the first and last MiB, enough to see a rewrite
    bool operator==(const QrFileState&) const = default;
};
using QrFolderSnapshot = std::map<std::string, QrFileState>;
// Every entry of the folder (hidden ones too) with its state.
QrFolderSnapshot QrSnapshotFolder(const std::filesystem::path& folder);

}  // namespace qrtest
