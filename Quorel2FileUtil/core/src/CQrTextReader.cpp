/*
 * Reads a file or a byte string line by line, detecting the encoding and byte order mark from the
 * first bytes and converting each line by that encoding. Fill reads chunks and decodes them into
 * pending_, ReadLine looks for line ends from pos_, TakeLine cuts the line out and converts it,
 * and consumed text is erased before the next fill. The dialect sets the line ends: the tracer
 * ends a line at CR, LF or CRLF, the utility only at LF, dropping trailing CRs.
 */
#include "Quorel2FileUtil/CQrTextReader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qr {

namespace {
constexpr std::size_t kReadChunkBytes = 64u << 10;
constexpr std::size_t kLongestBomBytes = 3;

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of the lowest zero byte of x is set, and none below it (bytes above
// the first zero may be marked too, which only the first match makes harmless).
constexpr std::uint64_t ZeroBytes(std::uint64_t x) { return (x - kEveryByte) & ~x & kHighBits; }

// The first CR or LF at or after `from`, looking at every byte once: eight bytes at
// a time for both characters together, where a search per character would cost a
// pass each (or, as find_first_of does, a search of the set for every byte).
std::size_t FindCrOrLf(const std::string& text, std::size_t from) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = from;
    // The word scan relies on the lowest byte being the first in memory; other byte orders use
    // only the byte loop below.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kCr = kEveryByte * '\r', kLf = kEveryByte * '\n';
        for (; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            const std::uint64_t hits = ZeroBytes(word ^ kCr) | ZeroBytes(word ^ kLf);
            // With a LF at byte 2 of the word its mark is bit 23, countr_zero gives 23, and 23 / 8
            // is 2.
            if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
        }
    }
    // Covers the bytes left after the last whole word.
    for (; i < n; ++i) {
        if (p[i] == '\r' || p[i] == '\n') return i;
    }
    return std::string::npos;
}
}  // namespace

bool CQrTextReader::Open(const std::filesystem::path& path, QrTextDialect dialect) {
    Close();
    dialect_ = dialect;
    // Non-blocking, so that a pipe under a project file's name cannot hang a folder
    // scan; it is refused below like anything else that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    // Owned here so that the descriptor is closed on the failure returns below.
    CQrFd owned(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = errno;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    fd_ = std::move(owned);
    return true;
}

void CQrTextReader::OpenBytes(std::string bytes, QrTextDialect dialect) {
    Close();
    dialect_ = dialect;
    fromMemory_ = true;
    memory_ = std::move(bytes);
}

// UTF-16 little endian stands only until detection on the first fill replaces it.
void CQrTextReader::Close() {
    fd_.Close();
    fromMemory_ = false;
    memory_.clear();
    memoryPos_ = 0;
    encoding_ = QrTextEncoding::Utf16Le;
    decoder_ = CQrUtf16Decoder();
    started_ = false;
    eof_ = false;
    lastLineEnded_ = true;
    error_ = 0;
    head_.clear();
    pending_.clear();
    pos_ = 0;
}

void CQrTextReader::Decode(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    if (encoding_ == QrTextEncoding::Utf16Le || encoding_ == QrTextEncoding::Utf16Be) {
        decoder_.Feed(std::span<const std::uint8_t>(data, size), pending_);
    } else {
        pending_.append(reinterpret_cast<const char*>(data), size);
    }
}

bool CQrTextReader::Fill() {
    if (eof_) return false;
    std::uint8_t chunk[kReadChunkBytes];
    std::size_t got = 0;
    if (fromMemory_) {
        got = std::min(kReadChunkBytes, memory_.size() - memoryPos_);
        std::copy_n(memory_.data() + memoryPos_, got, reinterpret_cast<char*>(chunk));
        memoryPos_ += got;
    } else {
        for (;;) {
            const ssize_t n = ::read(fd_.Get(), chunk, sizeof chunk);
            if (n >= 0) {
                got = static_cast<std::size_t>(n);
                break;
            }
            // A read interrupted by a signal is retried; any other error is kept in error_ and
            // ends the fill.
            if (errno != EINTR) {
                error_ = errno;
                return false;
            }
        }
    }
    if (got == 0) eof_ = true;
    const std::uint8_t* data = chunk;
    if (!started_) {
        head_.append(reinterpret_cast<const char*>(chunk), got);
        // Detection waits for as many bytes as the longest byte order mark, unless the input ends
        // first.
        if (head_.size() < kLongestBomBytes && !eof_) return true;
        const auto* headBytes = reinterpret_cast<const std::uint8_t*>(head_.data());
        const QrDetectedEncoding detected = QrDetectEncoding({headBytes, head_.size()}, dialect_);
        encoding_ = detected.encoding;
        decoder_ = CQrUtf16Decoder(encoding_ == QrTextEncoding::Utf16Be);
        started_ = true;
        // The byte order mark, if found, is skipped before decoding.
        Decode(headBytes + detected.bomBytes, head_.size() - detected.bomBytes);
        head_.clear();
    } else {
        Decode(data, got);
    }
    // At the end the UTF-16 decoder is finished so any text it still holds reaches pending_.
    if (eof_ && (encoding_ == QrTextEncoding::Utf16Le || encoding_ == QrTextEncoding::Utf16Be)) {
        decoder_.Finish(pending_);
    }
    return true;
}

// Moves pos_ to next, past the line ending; UTF-16 text comes back as the decoder left it.
std::string CQrTextReader::TakeLine(std::size_t end, std::size_t next) {
    std::string_view raw(pending_.data() + pos_, end - pos_);
    pos_ = next;
    switch (encoding_) {
    case QrTextEncoding::Utf8:
        return QrSanitizeUtf8(raw);
    case QrTextEncoding::Ansi:
        // ANSI input that is already valid UTF-8 passes unchanged; otherwise each byte is read as
        // Latin-1.
        return QrIsValidUtf8(raw) ? std::string(raw) : QrLatin1ToUtf8(raw);
    default:
        return std::string(raw);
    }
}

// Returns Line with the next line, End when nothing is left, or Error with error_ set for an
// unopened reader, a line over kMaxLineBytes or a failed read.
CQrTextReader::Status CQrTextReader::ReadLine(std::string& line) {
    if (!fd_.IsOpen() && !fromMemory_) {
        if (error_ == 0) error_ = EBADF;
        return Status::Error;
    }
    std::size_t scan = pos_;
    for (;;) {
        const bool tracer = dialect_ == QrTextDialect::Tracer;
        const std::size_t i = tracer ? FindCrOrLf(pending_, scan) : pending_.find('\n', scan);
        // A line longer than kMaxLineBytes fails with EOVERFLOW rather than growing the buffer
        // without bound.
        if (i != std::string::npos && i - pos_ > kMaxLineBytes) {
            error_ = EOVERFLOW;
            return Status::Error;
        }
        if (i != std::string::npos) {
            if (tracer) {
                // Leaving scan on the CR makes the next search find it again once more data
                // arrives, so a CR LF split across chunks still ends one line.
                if (pending_[i] == '\r' && i + 1 == pending_.size() && !eof_) {
                    // A CR at the end of what has arrived: a LF may follow.
                    scan = i;
                } else {
                    const bool crlf = pending_[i] == '\r' && i + 1 < pending_.size() && pending_[i + 1] == '\n';
                    line = TakeLine(i, i + (crlf ? 2 : 1));
                    lastLineEnded_ = true;
                    return Status::Line;
                }
            } else {
                // Every trailing CR goes: "a\r\r\n" gives "a".
                std::size_t end = i;
                while (end > pos_ && pending_[end - 1] == '\r') --end;
                line = TakeLine(end, i + 1);
                lastLineEnded_ = true;
                return Status::Line;
            }
        } else {
            // Nothing found, so the next search starts at the newly read data only.
            scan = pending_.size();
        }
        if (pending_.size() - pos_ > kMaxLineBytes) {
            error_ = EOVERFLOW;
            return Status::Error;
        }
        // Input ended without a final line end: the rest comes back as the last line, and End
        // follows on the next call.
        if (eof_) {
            if (pos_ >= pending_.size()) return Status::End;
            std::size_t end = pending_.size();
            // For the tracer a CR alone ends a line; for the utility only a LF does.
            lastLineEnded_ = tracer && pending_[end - 1] == '\r';
            if (!tracer) {
                while (end > pos_ && pending_[end - 1] == '\r') --end;
            } else if (pending_[end - 1] == '\r') {
                --end;
            }
            line = TakeLine(end, pending_.size());
            return Status::Line;
        }
        // Drops consumed text before reading more, shifting scan with it.
        if (pos_ > 0) {
            pending_.erase(0, pos_);
            scan -= pos_;
            pos_ = 0;
        }
        if (!Fill() && error_ != 0) return Status::Error;
    }
}

// Reads every line of an in-memory byte string; an error ends the reading quietly, keeping the
// lines before it.
std::vector<std::string> CQrTextReader::DecodeLines(std::string bytes, QrTextDialect dialect) {
    CQrTextReader reader;
    reader.OpenBytes(std::move(bytes), dialect);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line) == Status::Line) lines.push_back(std::move(line));
    return lines;
}

}  // namespace qr
