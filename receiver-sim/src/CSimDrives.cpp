/*
 * Maps Windows-style paths (a drive letter, a colon, backslash-separated names) onto one subfolder
 * per drive letter under a root folder on the host, and maps host paths back to that text form.
 * Open fixes the root (a scratch temp folder when none is given, removed by the destructor) and
 * makes the requested drives with their record folders. Resolve and OnDrive build host paths by
 * reusing existing entries matched without regard to case, and refuse any result that leaves its
 * drive folder. DiskSpace reports either the real file system or a configured total and free size
 * that follows how much each drive's content has grown since ConfigureDisk, with that
 * configuration guarded by diskMutex_.
 */
#include "receiversim/CSimDrives.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qrsim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDataFolder = "QuorelData";
constexpr const char* kRecordFolder = "Record";
// Characters refused in any name besides control characters; '\\' and '/' never reach a name
// because Resolve splits on them.
constexpr std::string_view kForbidden = "<>:\"|";

// The cast to unsigned char keeps negative char values out of toupper, where they are undefined
// behaviour.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Compares byte by byte after upper-casing each byte, so names of different lengths never match.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Upper(x) == Upper(y);
           });
}

// True for ".", ".." and any longer run of dots; false for an empty name.
bool AllDots(std::string_view name) {
    return !name.empty() && name.find_first_not_of('.') == std::string_view::npos;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// A name of a receiver path: no control character, nothing Windows refuses in a name,
// no "." or ".." (or longer runs of dots), wildcards only where allowed.
bool NameAllowed(std::string_view name, bool wildcard) {
    // Callers pass wildcard true only for the last name of a path, so "*" and "?" are refused in
    // folder names.
    if (name.empty() || AllDots(name)) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || kForbidden.find(c) != std::string_view::npos) return false;
        if ((c == '*' || c == '?') && !wildcard) return false;
    }
    return true;
}

// True when `inner` is `outer` or lies below it; both canonical.
bool Within(const fs::path& outer, const fs::path& inner) {
    // Compares whole components rather than string prefixes, so a root ".../A" does not contain
    // ".../AB"; inner may have more components than outer.
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *o != *i) return false;
    }
    return true;
}

// Any error, such as a missing path or no permission, reads as "not a folder".
bool IsDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

// Only a folder Open made itself with mkdtemp is removed; a caller-given root is left in place.
CSimDrives::~CSimDrives() {
    if (scratch_ && !root_.empty()) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

// Returns false with a reason in error (when given); drive numbers at or above kDriveCount in
// create are skipped without error.
bool CSimDrives::Open(const path& root, const std::vector<std::uint32_t>& create, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    if (root.empty()) {
        // mkdtemp replaces the trailing XXXXXX in place, so pattern afterwards holds the name of
        // the folder it made.
        std::string pattern = (fs::temp_directory_path(ec) / "receiver-sim-XXXXXX").string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr) return fail("cannot make a scratch drives folder");
        root_ = pattern;
        scratch_ = true;
    } else {
        root_ = fs::absolute(root, ec);
        fs::create_directories(root_, ec);
        // Errors from absolute and create_directories are not checked; this folder test is what
        // decides.
        if (!IsDirectory(root_)) return fail("drives folder is not a folder: " + root.string());
    }
    // fs::absolute does not resolve links; canonical does, and fails if the folder vanished in
    // between.
    canonicalRoot_ = fs::canonical(root_, ec);
    if (ec) return fail("cannot read the drives folder: " + root_.string());
    for (std::uint32_t drive : create) {
        if (drive >= kDriveCount) continue;
        // If only a lowercase letter folder exists, HasDrive is already true and no uppercase twin
        // is made; drive 3 makes a folder named "D".
        if (!HasDrive(drive)) fs::create_directory(root_ / std::string(1, static_cast<char>('A' + drive)), ec);
        // RecordFolder makes the data and record folders when they are missing.
        if (!RecordFolder(drive)) return fail("cannot make the record folder of drive " + DriveText(drive));
    }
    return true;
}

std::vector<std::uint32_t> CSimDrives::Drives() const {
    std::vector<std::uint32_t> drives;
    std::error_code ec;
    // An iteration error ends the scan quietly, returning the drives found so far.
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Folders "d" and "D" both give drive 3; the sort and unique below leave it once.
        if (name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0]))) continue;
        const std::uint32_t drive = static_cast<std::uint32_t>(Upper(name[0]) - 'A');
        if (drive < kDriveCount && IsDirectory(it->path())) drives.push_back(drive);
    }
    std::sort(drives.begin(), drives.end());
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    return drives;
}

bool CSimDrives::HasDrive(std::uint32_t drive) const { return drive < kDriveCount && IsDirectory(DriveFolder(drive)); }

// Prefers the uppercase folder; the lowercase one is used only when it alone exists, and with
// neither the uppercase path (the one Open creates) is returned. Out-of-range drives are clamped
// to the last letter.
CSimDrives::path CSimDrives::DriveFolder(std::uint32_t drive) const {
    const char letter = static_cast<char>('A' + std::min(drive, kDriveCount - 1));
    const path upper = root_ / std::string(1, letter);
    const path lower = root_ / std::string(1, static_cast<char>(std::tolower(letter)));
    return !IsDirectory(upper) && IsDirectory(lower) ? lower : upper;
}

std::string CSimDrives::DriveText(std::uint32_t drive) {
    // For example drive 2 gives "C:\\".
    return std::string(1, static_cast<char>('A' + std::min(drive, kDriveCount - 1))) + ":\\";
}

std::string CSimDrives::RecordFolderText(std::uint32_t drive) {
    // For example drive 3 gives "D:\\" followed by the data folder, a backslash, the record folder
    // and a trailing backslash.
    return DriveText(drive) + kDataFolder + "\\" + kRecordFolder + "\\";
}

std::optional<CSimDrives::path> CSimDrives::RecordFolder(std::uint32_t drive) const {
    if (!HasDrive(drive)) return std::nullopt;
    path folder = DriveFolder(drive);
    // Each level reuses an entry that matches without regard to case, or else creates it; a
    // creation error is not checked here but caught by the canonical and folder tests below.
    for (const char* name : {kDataFolder, kRecordFolder}) {
        if (auto found = FindEntry(folder, name)) {
            folder = *found;
        } else {
            std::error_code ec;
            folder /= name;
            fs::create_directory(folder, ec);
        }
    }
    std::error_code ec;
    const path canonical = fs::canonical(folder, ec);
    const path driveRoot = fs::canonical(DriveFolder(drive), ec);
    // A data or record folder that is a link leading out of the drive folder is refused.
    if (ec || !IsDirectory(canonical) || !Within(driveRoot, canonical)) return std::nullopt;
    return canonical;
}

// Yields the drive number, the host path and, when the last name holds a wildcard, that name as a
// pattern with the path naming its folder.
std::optional<SimResolved> CSimDrives::Resolve(std::string_view windowsPath, bool allowWildcard) const {
    std::string text(windowsPath);
    // Forward slashes are accepted as separators.
    std::replace(text.begin(), text.end(), '/', '\\');
    // The path must start with a letter and a colon; "\\share" or "x" are refused.
    if (text.size() < 2 || text[1] != ':' || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    SimResolved out;
    out.drive = static_cast<std::uint32_t>(Upper(text[0]) - 'A');
    if (out.drive >= kDriveCount || !HasDrive(out.drive)) return std::nullopt;
    const std::string_view rest = std::string_view(text).substr(2);
    if (!rest.empty() && rest.front() != '\\') return std::nullopt;  // "D:a" needs a current folder

    std::vector<std::string_view> names;
    // Splits on backslashes, with at running up to rest.size() so the name after the last
    // separator is seen; empty names from doubled or trailing separators and "." are dropped, so
    // "\\a\\\\b\\." gives a and b.
    for (std::size_t at = 0; at <= rest.size();) {
        const std::size_t end = std::min(rest.find('\\', at), rest.size());
        const std::string_view name = rest.substr(at, end - at);
        if (!name.empty() && name != ".") names.push_back(name);
        at = end + 1;
    }
    // "D:\\x*\\y" is refused because only the last name may hold a wildcard, and only when
    // allowWildcard is set.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        if (!NameAllowed(names[i], allowWildcard && last)) return std::nullopt;
    }
    // For "D:\\rec\\*.iq" the pattern is "*.iq" and the path names D's "rec" folder.
    if (!names.empty() && HasWildcard(names.back())) {
        out.pattern = std::string(names.back());
        names.pop_back();
    }

    std::error_code ec;
    const path driveRoot = fs::canonical(DriveFolder(out.drive), ec);
    if (ec) return std::nullopt;
    path p = driveRoot;
    // Names with no existing entry are appended as written, so the result may name something not
    // yet created, such as a file to write.
    for (std::string_view name : names) {
        if (auto found = FindEntry(p, name)) {
            p = *found;
        } else {
            p /= std::string(name);
        }
    }
    // Symbolic links along the way may point anywhere: what counts is where it ends up.
    out.path = fs::weakly_canonical(p, ec);
    // weakly_canonical resolves links in the existing part of the path, so a link leading outside
    // the drive folder is refused here.
    if (ec || !Within(driveRoot, out.path)) return std::nullopt;
    return out;
}

// Maps a host path on drive from to the same relative names on drive to, reusing case-insensitive
// matches there; with from C and to D, root/C/rec/a.iq becomes root/D/rec/a.iq, using an existing
// "REC" folder if D has one. p must be in canonical form for Within to compare its components.
std::optional<CSimDrives::path> CSimDrives::OnDrive(const path& p, std::uint32_t from, std::uint32_t to) const {
    if (!HasDrive(from) || !HasDrive(to)) return std::nullopt;
    std::error_code ec;
    const path fromRoot = fs::canonical(DriveFolder(from), ec);
    const path toRoot = fs::canonical(DriveFolder(to), ec);
    if (ec || !Within(fromRoot, p)) return std::nullopt;
    path target = toRoot;
    for (const path& name : p.lexically_relative(fromRoot)) {
        const std::string n = name.string();
        if (n.empty() || n == ".") continue;
        // Names from a host path may hold characters Windows refuses, or wildcards; such a path
        // has no Windows form and is refused.
        if (!NameAllowed(n, false)) return std::nullopt;
        if (auto found = FindEntry(target, n)) {
            target = *found;
        } else {
            target /= n;
        }
    }
    target = fs::weakly_canonical(target, ec);
    if (ec || !Within(toRoot, target)) return std::nullopt;
    return target;
}

// The exact name wins first; symlink_status makes a dangling link count as present. Otherwise one
// case-insensitive match is returned, and none or two or more give nullopt.
std::optional<CSimDrives::path> CSimDrives::FindEntry(const path& folder, std::string_view name) {
    std::error_code ec;
    const path exact = folder / std::string(name);
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
    std::optional<path> match;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!EqualNoCase(it->path().filename().string(), name)) continue;
        if (match) return std::nullopt;  // two names differ only in case: neither is meant
        match = it->path();
    }
    return match;
}

// Case-insensitive; '?' matches one character and '*' any run, including an empty one. Tracing
// "a*c" against "abbc": 'a' matches, '*' marks n=1, 'c' fails on 'b' twice and each time the star
// absorbs one more character, then 'c' matches and the pattern ends exactly.
bool CSimDrives::MatchWildcard(std::string_view pattern, std::string_view name) {
    // Iterative matching with one back-track point for the last '*'.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The reverse of Resolve for a host path below the drive folder; the drive folder itself gives
// "D:\\" because lexically_relative yields ".", and a folder gets a trailing backslash.
std::string CSimDrives::WindowsPath(std::uint32_t drive, const path& p) const {
    std::error_code ec;
    const path driveRoot = fs::canonical(DriveFolder(drive), ec);
    std::string text = DriveText(drive);
    bool first = true;
    for (const path& name : p.lexically_relative(driveRoot)) {
        if (name == ".") continue;
        if (!first) text += '\\';
        text += name.string();
        first = false;
    }
    if (IsDirectory(p) && text.back() != '\\') text += '\\';
    return text;
}

// In configured mode free space moves with content growth since ConfigureDisk: with total 1000,
// free 400 and base 100, content 250 gives free 250, content 600 gives 0 because growth 500
// reaches 400, and content 50 gives 450, never more than total.
SimDiskSpace CSimDrives::DiskSpace(std::uint32_t drive) const {
    if (!HasDrive(drive)) return {};
    // The content walk runs while the lock is held, so concurrent callers wait for it.
    std::lock_guard lock(diskMutex_);
    if (configured_) {
        const std::uint64_t now = ContentBytes(DriveFolder(drive));
        const std::uint64_t base = baseContent_[drive];
        std::uint64_t free = configuredFree_;
        if (now > base) free = now - base >= free ? 0 : free - (now - base);
        else free = std::min(configuredTotal_, free + (base - now));
        return {configuredTotal_, free};
    }
    std::error_code ec;
    const fs::space_info info = fs::space(DriveFolder(drive), ec);
    // A failing space query yields zero capacity and zero free.
    if (ec) return {};
    return {info.capacity, info.available};
}

// Base sizes are measured before taking the lock, so the walk does not block DiskSpace; drives
// absent now keep base 0, and free is clamped to total.
void CSimDrives::ConfigureDisk(std::uint64_t totalBytes, std::uint64_t freeBytes) {
    std::vector<std::uint64_t> base(kDriveCount, 0);
    for (std::uint32_t drive : Drives()) base[drive] = ContentBytes(DriveFolder(drive));
    std::lock_guard lock(diskMutex_);
    configured_ = true;
    configuredTotal_ = totalBytes;
    configuredFree_ = std::min(freeBytes, totalBytes);
    baseContent_ = std::move(base);
}

void CSimDrives::UseRealDisk() {
    std::lock_guard lock(diskMutex_);
    configured_ = false;
}

// Sums regular files only; links are not counted, so a link to a large file outside the drive adds
// nothing, and entries whose size cannot be read are skipped.
std::uint64_t CSimDrives::ContentBytes(const path& folder) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeEc;
        if (it->is_regular_file(sizeEc) && !it->is_symlink(sizeEc)) {
            const std::uint64_t size = it->file_size(sizeEc);
            if (!sizeEc) total += size;
        }
    }
    return total;
}

}  // namespace qrsim
