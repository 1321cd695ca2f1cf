// Line 1 of a project file as the signal tracer reads it.
#pragma once

#include <cstdint>
#include <string>

namespace qst {

struct TQPJFile_HeaderInfo {
    std::int32_t hiVersion = 0;
    std::string hiIQFileName;  // trimmed
    std::int64_t hiIQRate = 0;  // Hz
    std::int64_t hiCenter = 0;  // Hz
    bool hiTracking = false;    // the value was exactly "1"
    bool hiAGC = false;         // the value was exactly "1"

    void Clear();
    // Version above 0, a name, a rate and a centre above 0.
    bool IsValid() const;
};

}  // namespace qst
