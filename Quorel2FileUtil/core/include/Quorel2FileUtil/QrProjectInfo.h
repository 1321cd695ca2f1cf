// One listed project file pair, as the header reader fills it.
#pragma once

#include <cstdint>
#include <string>

namespace qr {

inline constexpr std::uint32_t kQrDefaultIqRate = 10000000;
inline constexpr std::uint32_t kQrDefaultCenterFreq = 50000000;
inline constexpr std::uint32_t kQrRateClass0Hz = 10000000;
inline constexpr std::uint32_t kQrRateClass1Hz = 30000000;

enum QrRateClass_e : std::int32_t { kQrRateClass10MHz = 0, kQrRateClass30MHz = 1, kQrRateClassOther = 2 };

struct QrProjectInfo_t {
    std::int32_t nIndex = -1;        // given by the reader's caller
    std::string szProjectName;       // project file name without folder
    std::string szIQFileName;        // the header's "IQ FileName" value as written
    std::uint64_t nIQFileSize = 0;
    std::int32_t nVersion = 1;
    std::uint32_t nIQRate = kQrDefaultIqRate;
    std::int32_t nRateClass = kQrRateClassOther;
    std::uint32_t nCenterFreq = kQrDefaultCenterFreq;
    std::uint32_t nTotalSeconds = 0;
    std::int32_t nAGC = 0;
    std::int32_t nTracking = 0;
};

std::int32_t QrRateClassOf(std::uint32_t iqRate);

}  // namespace qr
