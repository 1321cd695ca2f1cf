/*
 * Opens a recorded project for playback: a text file whose first line is key,value pairs naming an
 * IQ file beside it and its sample rate, followed by power lines, each followed by its GPS line.
 * Open keeps those lines per second and an open read-only descriptor on the IQ file; ReadSamples
 * then serves samples by index, filling with zeros past the end. ReadHeader parses only the
 * header, without touching the IQ file.
 */
#include "receiversim/CSimPlayFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "Quorel2FileUtil/CQrTextReader.h"
#include "Quorel2FileUtil/QrFileOps.h"
#include "Quorel2FileUtil/QrProjectFormat.h"

namespace qrsim {
namespace {

constexpr std::uint64_t kBytesPerSample = qr::kQrBytesPerSample;

// Key,value pairs of line 1; an unknown key is skipped alone, as the readers do.
std::optional<SimProjectHeader> ParseHeader(const std::string& line) {
    const std::vector<std::string_view> fields = qr::QrSplitFields(line);
    SimProjectHeader h;
    bool haveName = false, haveRate = false;
    // Fields are read in pairs; a field that is no known key is skipped alone, so [junk, name key,
    // a.iq, rate key, 100] still yields the name and rate.
    for (std::size_t k = 0; k + 1 < fields.size();) {
        const std::string_view key = fields[k], value = fields[k + 1];
        if (key == qr::kQrHeaderKeys[qr::kQrKeyIqFileName].szName) {
            // A repeated key is judged by its last occurrence.
            haveName = qr::QrIsPlainFileName(value);
            if (haveName) h.iqName = std::string(value);
        } else if (key == qr::kQrHeaderKeys[qr::kQrKeyIqRate].szName) {
            const std::int64_t rate = qr::QrParseDecimal(value);
            // The rate must lie in 1..0xFFFFFFFF; zero, negative or larger values count as no
            // rate.
            haveRate = rate > 0 && rate <= 0xFFFFFFFF;
            if (haveRate) h.iqRate = static_cast<std::uint32_t>(rate);
        } else if (key == qr::kQrHeaderKeys[qr::kQrKeyCenter].szName) {
            // The centre frequency is clamped into range rather than refused.
            h.centerHz = static_cast<std::uint32_t>(std::clamp<std::int64_t>(qr::QrParseDecimal(value), 0, 0xFFFFFFFF));
        } else if (key == qr::kQrHeaderKeys[qr::kQrKeyAgc].szName) {
            h.agc = qr::QrParseDecimal(value) != 0;
        } else if (key != qr::kQrHeaderKeys[qr::kQrKeyVersion].szName &&
                   key != qr::kQrHeaderKeys[qr::kQrKeyTracking].szName) {
            ++k;  // not a key: try the next field as one
            continue;
        }
        k += 2;
    }
    if (!haveName || !haveRate) return std::nullopt;
    return h;
}

}  // namespace

std::optional<SimProjectHeader> CSimPlayFile::ReadHeader(const path& project) {
    qr::CQrTextReader reader;
    if (!reader.Open(project, qr::QrTextDialect::Utility)) return std::nullopt;
    std::string line;
    if (reader.ReadLine(line) != qr::CQrTextReader::Status::Line) return std::nullopt;
    return ParseHeader(line);
}

bool CSimPlayFile::Open(const path& project, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        // Any failure closes iq_; project_ and header_ are already replaced when a failure comes
        // after the header is parsed.
        iq_.Close();
        return false;
    };
    qr::CQrTextReader reader;
    if (!reader.Open(project, qr::QrTextDialect::Utility)) return fail("cannot open the project file");
    std::string line;
    if (reader.ReadLine(line) != qr::CQrTextReader::Status::Line) return fail("no header line");
    const auto header = ParseHeader(line);
    if (!header) return fail("the header names no IQ file or rate");
    project_ = project;
    header_ = *header;
    iqPath_ = project.parent_path() / header_.iqName;
    std::error_code ec;
    // A link could lead anywhere: the IQ file is a plain file beside its project file.
    if (std::filesystem::symlink_status(iqPath_, ec).type() != std::filesystem::file_type::regular ||
        !qr::QrIsRegularFile(iqPath_, &iqBytes_)) {
        return fail("no IQ file " + header_.iqName);
    }
    // O_CLOEXEC keeps the descriptor out of child processes started with exec.
    iq_ = qr::CQrFd(::open(iqPath_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!iq_.IsOpen()) return fail("cannot open the IQ file");

    power_.clear();
    gps_.clear();
    bool pendingGps = false;
    // Lines before the first power line, and lines that are neither a power line nor the line
    // after one, are ignored.
    for (;;) {
        const auto status = reader.ReadLine(line);
        if (status == qr::CQrTextReader::Status::Error) return fail("cannot read the project file");
        if (status == qr::CQrTextReader::Status::End) break;
        if (pendingGps) {
            gps_.back() = line;  // the line after a power line is its GPS line, whatever it holds
            pendingGps = false;
        } else if (line.rfind(qr::kQrPowerTag, 0) == 0) {
            // Once kMaxSeconds power lines are kept, the rest of the file is not read.
            if (power_.size() >= kMaxSeconds) break;
            power_.push_back(line);
            // The GPS entry is added with its power line so both vectors keep the same length; it
            // stays empty if the file ends right after the power line.
            gps_.emplace_back();
            pendingGps = true;
        }
    }
    return true;
}

// The longer of the IQ file's duration and the number of power lines, capped at the 32-bit
// maximum.
std::uint32_t CSimPlayFile::Seconds() const {
    const std::uint64_t iqSeconds = qr::QrTotalSeconds(iqBytes_, header_.iqRate);
    const std::uint64_t seconds = iqSeconds >= power_.size() ? iqSeconds : power_.size();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(seconds, 0xFFFFFFFF));
}

void CSimPlayFile::ReadSamples(std::uint64_t at, std::int32_t n, std::vector<std::uint8_t>& out) const {
    // out always holds n samples, zero-filled first, and is empty for n ≤ 0; with 10 samples in
    // the file, at 8 and n 4 reads two samples and leaves two zero.
    out.assign(static_cast<std::size_t>(std::max(n, 0)) * kBytesPerSample, 0);
    if (!iq_.IsOpen() || n <= 0 || at >= iqBytes_ / kBytesPerSample) return;
    const std::uint64_t offset = at * kBytesPerSample;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), iqBytes_ - offset));
    std::size_t done = 0;
    while (done < want) {
        // pread reads at an offset without moving the descriptor's position, so this const method
        // keeps no position state; a read error or zero return leaves the rest zero.
        const ssize_t got = ::pread(iq_.Get(), out.data() + done, want - done, static_cast<off_t>(offset + done));
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
}

}  // namespace qrsim
