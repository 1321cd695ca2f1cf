// The stand-in's drives: one folder per drive letter under one drives folder, so that
// "D:\QuorelData\Record\a.qpj" on the wire is <drives>/D/QuorelData/Record/a.qpj on disk.
//
// Every path from the network goes through Resolve: the Windows path is normalised,
// its drive letter mapped to that drive's folder, and it is refused when it names
// "..", another drive or device, or anything that resolves (symbolic links included)
// outside the drive's folder. Names are matched without regard to case, as the
// receiver's drives do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qrsim {

struct SimResolved {
    std::uint32_t drive = 0;           // index, letter 'A' + index
    std::filesystem::path path;        // absolute, inside the drive's folder
    std::string pattern;               // the last name when it holds wildcards (path is its folder)
};

struct SimDiskSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};

class CSimDrives {
public:
    using path = std::filesystem::path;
    static constexpr std::uint32_t kDriveCount = 25;  // A: .. Y:

    // Uses `root` as the drives folder (created when missing) and creates the listed
    // drives with their record folders. A root that is empty makes a scratch folder
    // that the object removes again. False with a reason when the folder is unusable.
    bool Open(const path& root, const std::vector<std::uint32_t>& create, std::string* error);
    ~CSimDrives();

    const path& Root() const { return root_; }
    // Drives whose folders exist now, in letter order.
    std::vector<std::uint32_t> Drives() const;
    bool HasDrive(std::uint32_t drive) const;
    path DriveFolder(std::uint32_t drive) const;
    // "D:\" for index 3.
    static std::string DriveText(std::uint32_t drive);
    // "D:\QuorelData\Record\" for index 3.
    static std::string RecordFolderText(std::uint32_t drive);
    // The drive's QuorelData/Record folder, created when missing; empty when the drive
    // does not exist or the folder cannot be made.
    std::optional<path> RecordFolder(std::uint32_t drive) const;

    // A receiver path to a path inside its drive, or nothing when it is not one. With
    // `allowWildcard`, the last name may hold '*' and '?': it comes back as `pattern`
    // and `path` is its folder.
    std::optional<SimResolved> Resolve(std::string_view windowsPath, bool allowWildcard = false) const;
    // The same place on another drive: `p` is inside `from`'s folder.
    std::optional<path> OnDrive(const path& p, std::uint32_t from, std::uint32_t to) const;
    // The entry of `folder` called `name`, matched exactly first, then without regard to
    // case; empty when there is none.
    static std::optional<path> FindEntry(const path& folder, std::string_view name);
    // Case-insensitive '*' and '?' matching of a whole name.
    static bool MatchWildcard(std::string_view pattern, std::string_view name);
    // A receiver path of an entry inside a drive, "D:\QuorelData\Record\a.qpj".
    std::string WindowsPath(std::uint32_t drive, const path& p) const;

    // Sizes of a drive: the file system's, or the configured ones less what was written
    // into the drive since they were configured.
    SimDiskSpace DiskSpace(std::uint32_t drive) const;
    void ConfigureDisk(std::uint64_t totalBytes, std::uint64_t freeBytes);
    void UseRealDisk();
    // Bytes of every regular file under a folder.
    static std::uint64_t ContentBytes(const path& folder);

private:
    path root_;
    path canonicalRoot_;
    bool scratch_ = false;
    mutable std::mutex diskMutex_;
    bool configured_ = false;
    std::uint64_t configuredTotal_ = 0, configuredFree_ = 0;
    std::vector<std::uint64_t> baseContent_ = std::vector<std::uint64_t>(kDriveCount, 0);
};

}  // namespace qrsim
