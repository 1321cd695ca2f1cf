// One recording as the receiver writes it: the project file (header, then a power
// line and a GPS line per second) and its IQ file, both created new and written in
// place a second at a time, so that whatever was recorded stays on disk whatever
// happens to the stand-in later.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Quorel2FileUtil/CQrFd.h"
#include "Quorel2FileUtil/CQrTextWriter.h"

namespace qrsim {

class CSimRecordWriter {
public:
    using path = std::filesystem::path;

    CSimRecordWriter() = default;
    ~CSimRecordWriter();
    CSimRecordWriter(const CSimRecordWriter&) = delete;
    CSimRecordWriter& operator=(const CSimRecordWriter&) = delete;

    // Creates <folder>/<base>.qpj and <base>.iqq; neither may exist. 0 or errno; on
    // failure nothing is left behind.
    int Create(const path& folder, const std::string& base, std::uint32_t iqRate, std::uint32_t centerHz, bool agc);
    // One second: `bytesPerSecond` IQ bytes taken from `pattern` over and over, then the
    // second's two lines. 0 or errno; after a failure the pair keeps what was written.
    int AppendSecond(std::string_view powerLine, std::string_view gpsLine, std::span<const std::uint8_t> pattern,
                     std::uint64_t bytesPerSecond);
    // Flushes and makes the pair durable. 0 or errno of the first failure.
    int Close();

    bool IsOpen() const { return iq_.IsOpen(); }
    const path& ProjectPath() const { return project_; }
    const path& IqPath() const { return iqPath_; }
    std::string Base() const { return base_; }
    std::uint32_t Seconds() const { return seconds_; }
    std::uint64_t IqBytes() const { return iqBytes_; }

private:
    path project_, iqPath_;
    std::string base_;
    qr::CQrFd projectFd_, iq_;
    std::unique_ptr<qr::CQrTextWriter> text_;
    std::uint32_t seconds_ = 0;
    std::uint64_t iqBytes_ = 0;
    int error_ = 0;
};

}  // namespace qrsim
