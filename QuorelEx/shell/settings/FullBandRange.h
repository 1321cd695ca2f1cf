// The full-band sweep range: the end is the start plus a whole number of tiles (at
// least two) within the receiver's limits. Worked in signed 64 bits, so a step below
// the lowest start cannot wrap.
#pragma once

#include <QString>

#include <cstdint>

namespace qrex::fullband {

inline constexpr std::int64_t kTile48MHz = 48'000'000;
inline constexpr std::int64_t kTile56MHz = 56'000'000;

struct Range {
    std::int64_t start = 0;  // Hz
    std::int64_t end = 0;
};

// Hz of a whole-MHz text: not a number, negative or NaN gives 0; beyond 32 bits (or
// infinite) saturates at the largest 32-bit value.
std::uint32_t HzFromText(const QString& text);

// The range after the user changed the start (startChanged) or only the end. `limits`
// are the lowest and highest start, then the lowest and highest end.
Range Adjust(std::int64_t start, std::int64_t end, bool startChanged, std::int64_t tile,
             const std::uint32_t limits[4]);

}  // namespace qrex::fullband
