/*
 * Gives each test a private scratch folder, created under TMPDIR (or /tmp when that is unset or
 * empty) and deleted with all its contents when the QrTestDir is destroyed. It also offers
 * whole-file byte read and write helpers that throw on failure. QrSnapshotFolder records each
 * direct entry of a folder, keyed by file name, without descending into subfolders. For each entry
 * it keeps the size, inode, modification time in nanoseconds and, for regular files only, a hash
 * of the first and last mebibyte. Tests compare a snapshot taken before an operation with one
 * taken after it, to show that the folder was left exactly as it was.
 */
#include "QrTestKit/QrTestDir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

namespace qrtest {

namespace {
// These are the FNV-1a 64-bit parameters. Hash folds in each byte by xor and then multiply, so
// calls can be chained by passing the previous result in as h.
constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
// Only this many bytes from each end are hashed, so snapshots of multi-gigabyte or sparse files
// stay cheap. In files over 2 MiB, bytes in the middle do not affect the hash.
constexpr std::size_t kHashedEdgeBytes = 1u << 20;

std::uint64_t Hash(std::uint64_t h, const char* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * kFnvPrime;
    return h;
}

// Hashes the first window and, only when the file is larger than one window, also the last. For a
// 1.5 MiB file the windows overlap: bytes 0 to 1 MiB are hashed, then 0.5 MiB to the end. A file
// that cannot be opened yields 0 instead of throwing.
std::uint64_t HashEdges(const std::filesystem::path& path, std::uint64_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::vector<char> buf(kHashedEdgeBytes);
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    std::uint64_t h = Hash(kFnvOffset, buf.data(), static_cast<std::size_t>(in.gcount()));
    if (size > kHashedEdgeBytes) {
        // seekg fails on a stream whose failbit is set, so the state is reset before seeking.
        in.clear();
        in.seekg(static_cast<std::streamoff>(size - std::min<std::uint64_t>(size, kHashedEdgeBytes)));
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        h = Hash(h, buf.data(), static_cast<std::size_t>(in.gcount()));
    }
    return h;
}
}  // namespace

// mkdtemp replaces the trailing XXXXXX in place, so it needs a writable NUL-terminated buffer;
// that is why the string is copied into a vector. Throws when the folder cannot be made.
QrTestDir::QrTestDir(const std::string& tag) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + tag + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = buf.data();
}

QrTestDir::~QrTestDir() {
    // All errors go to error codes and are ignored, so the destructor never throws. The permission
    // walk stops at its first error, but remove_all is still attempted.
    std::error_code ec;
    // Tests may leave read-only entries behind; give write permission back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code pe;
        // nofollow makes a symlink get its own permissions changed rather than its target's.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, pe);
    }
    std::filesystem::remove_all(path_, ec);
}

std::string QrReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void QrWriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// lstat does not follow links, so a symlink is recorded with its own size and inode and is never
// hashed, because S_ISREG is false for it. An entry that vanishes between listing and lstat is
// skipped.
QrFolderSnapshot QrSnapshotFolder(const std::filesystem::path& folder) {
    QrFolderSnapshot snap;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0) continue;
        QrFileState state;
        state.size = static_cast<std::uint64_t>(st.st_size);
        state.inode = static_cast<std::uint64_t>(st.st_ino);
        // For example, tv_sec 2 and tv_nsec 5 give 2000000005.
        state.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (S_ISREG(st.st_mode)) state.contentHash = HashEdges(entry.path(), state.size);
        snap[entry.path().filename().string()] = state;
    }
    return snap;
}

}  // namespace qrtest
