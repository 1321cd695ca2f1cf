#include "QrTestKit/QrTestIq.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace qrtest {

namespace {
constexpr std::size_t kBlockBytes = 1u << 20;
constexpr std::uint16_t kHighMask = 0xA5A5;

// Fills buf with the n pattern bytes starting at absolute offset firstByte, so a block may start
// or end mid-sample. For example, firstByte 6 and n 8 give bytes 2 and 3 of sample 1 singly,
// sample 2 whole, and bytes 0 and 1 of sample 3 singly.
void FillPattern(std::vector<char>& buf, std::uint64_t firstByte, std::size_t n) {
    buf.resize(n);
    std::size_t i = 0;
    // Byte by byte up to a sample boundary, then whole samples.
    for (; i < n && (firstByte + i) % 4 != 0; ++i) buf[i] = static_cast<char>(QrPatternByte(firstByte + i));
    for (; i + 4 <= n; i += 4) {
        const QrIqSample s = QrPatternSample((firstByte + i) / 4);
        const auto iu = static_cast<std::uint16_t>(s.i);
        const auto qu = static_cast<std::uint16_t>(s.q);
        buf[i] = static_cast<char>(iu & 0xFF);
        buf[i + 1] = static_cast<char>(iu >> 8);
        buf[i + 2] = static_cast<char>(qu & 0xFF);
        buf[i + 3] = static_cast<char>(qu >> 8);
    }
    for (; i < n; ++i) buf[i] = static_cast<char>(QrPatternByte(firstByte + i));
}
}  // namespace

QrIqSample QrPatternSample(std::uint64_t k) {
    return {static_cast<std::int16_t>(static_cast<std::uint16_t>((k >> 16) ^ kHighMask)),
            static_cast<std::int16_t>(static_cast<std::uint16_t>(k & 0xFFFF))};
}

std::uint8_t QrPatternByte(std::uint64_t offset) {
    const QrIqSample s = QrPatternSample(offset / 4);
    const auto iu = static_cast<std::uint16_t>(s.i);
    const auto qu = static_cast<std::uint16_t>(s.q);
    switch (offset % 4) {
    case 0: return static_cast<std::uint8_t>(iu & 0xFF);
    case 1: return static_cast<std::uint8_t>(iu >> 8);
    case 2: return static_cast<std::uint8_t>(qu & 0xFF);
    default: return static_cast<std::uint8_t>(qu >> 8);
    }
}

// Blocks of at most 1 MiB keep memory bounded for large files, and zero bytes yields an empty
// file. The fail bit persists, so one check after the loop catches any failed write.
void QrWriteIqPattern(const std::filesystem::path& path, std::uint64_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> buf;
    for (std::uint64_t done = 0; done < bytes;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, bytes - done));
        FillPattern(buf, done, n);
        out.write(buf.data(), static_cast<std::streamsize>(n));
        done += n;
    }
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void QrWriteIqPatternSeconds(const std::filesystem::path& path, std::uint32_t rate, std::uint32_t seconds) {
    // Four bytes per sample, computed in 64 bits; for example rate 1250000 for 1 second gives
    // 5000000 bytes.
    QrWriteIqPattern(path, static_cast<std::uint64_t>(rate) * 4 * seconds);
}

// Returns the offset of the first byte that differs from the pattern started at firstPatternByte.
// A short file returns its own length, a file with extra bytes returns expectedBytes, an exact
// match returns -1, and a file that cannot be opened returns 0.
std::int64_t QrFindPatternMismatch(const std::filesystem::path& path, std::uint64_t firstPatternByte,
                                   std::uint64_t expectedBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::vector<char> want;
    std::vector<char> got(kBlockBytes);
    std::uint64_t done = 0;
    while (done < expectedBytes) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, expectedBytes - done));
        in.read(got.data(), static_cast<std::streamsize>(n));
        const auto read = static_cast<std::size_t>(in.gcount());
        FillPattern(want, firstPatternByte + done, n);
        for (std::size_t i = 0; i < read; ++i) {
            if (got[i] != want[i]) return static_cast<std::int64_t>(done + i);
        }
        // The bytes that were read are compared first; a short read then reports the first missing
        // byte.
        if (read < n) return static_cast<std::int64_t>(done + read);
        done += n;
    }
    char extra = 0;
    if (in.read(&extra, 1) && in.gcount() == 1) return static_cast<std::int64_t>(expectedBytes);
    return -1;
}

void QrWriteSparse(const std::filesystem::path& path, std::uint64_t bytes) {
    // ftruncate sets the length without writing any data. The descriptor is closed before rc is
    // checked, so it is released on failure too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path.string());
    const int rc = ::ftruncate(fd, static_cast<off_t>(bytes));
    ::close(fd);
    if (rc != 0) throw std::runtime_error("cannot size " + path.string());
}

}  // namespace qrtest
