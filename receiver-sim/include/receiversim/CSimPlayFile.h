// A recording opened for playback: the project file's header and its logged lines,
// and the IQ file the header names, read a frame at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Quorel2FileUtil/CQrFd.h"

namespace qrsim {

struct SimProjectHeader {
    std::string iqName;  // a plain name, in the project file's folder
    std::uint32_t iqRate = 0;
    std::uint32_t centerHz = 0;
    bool agc = false;
};

class CSimPlayFile {
public:
    using path = std::filesystem::path;
    static constexpr std::size_t kMaxSeconds = 7 * 24 * 3600;  // logged lines kept at most

    // The header of a project file; empty when line 1 holds no usable IQ file name or
    // rate. The IQ file is not looked at.
    static std::optional<SimProjectHeader> ReadHeader(const path& project);

    // Opens a project file and the IQ file of its header. False with a reason.
    bool Open(const path& project, std::string* why);

    const path& ProjectPath() const { return project_; }
    const path& IqPath() const { return iqPath_; }
    const SimProjectHeader& Header() const { return header_; }
    // Seconds of the recording: whole seconds of IQ, or the logged seconds when the IQ
    // file is shorter.
    std::uint32_t Seconds() const;
    std::uint64_t IqSamples() const { return iqBytes_ / 4; }
    // The logged lines in file order: each power line with the GPS line after it.
    const std::vector<std::string>& PowerLines() const { return power_; }
    const std::vector<std::string>& GpsLines() const { return gps_; }

    // `n` samples from sample index `at` as interleaved little-endian I/Q bytes; zeros
    // past the end of the IQ file.
    void ReadSamples(std::uint64_t at, std::int32_t n, std::vector<std::uint8_t>& out) const;

private:
    path project_, iqPath_;
    SimProjectHeader header_;
    qr::CQrFd iq_;
    std::uint64_t iqBytes_ = 0;
    std::vector<std::string> power_, gps_;
};

}  // namespace qrsim
