/*
 * Turns the full-band edit texts into Hz and fits a start and end into the receiver's limits.
 * HzFromText reads a megahertz number and saturates it into 32 bits. Adjust keeps the edge the
 * user changed within its own pair of limits. It then moves the other edge to at least two tiles
 * away, on the tile grid counted from that point. Example: limits {100M, 500M, 150M, 1000M}, tile
 * 48M, a start changed to 120M and an end of 300M. The start stays at 120M, m is 216M, and the end
 * steps 216M, 264M, 312M, so it ends at 312M.
 */
#include "settings/FullBandRange.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace qrex::fullband {
namespace {

constexpr double kHzPerMHz = 1'000'000;
constexpr double kMaxHz = std::numeric_limits<std::uint32_t>::max();
constexpr int kTilesAtLeast = 2;

}  // namespace

std::uint32_t HzFromText(const QString& text) {
    std::string s = text.trimmed().toLatin1().toStdString();
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    double mhz = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), mhz, std::chars_format::general);
    (void)end;
    // A negative exponent means the number is too small, so it reads as 0. A leading minus reads
    // as 0 as well.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small to hold: only a huge positive number saturates.
        return !s.empty() && s[0] != '-' && s.find_first_of("eE") != std::string::npos &&
                       s.find("e-") == std::string::npos && s.find("E-") == std::string::npos
                   ? std::numeric_limits<std::uint32_t>::max()
                   : 0;
    }
    if (ec != std::errc() || std::isnan(mhz) || mhz <= 0) return 0;
    const double hz = mhz * kHzPerMHz;
    // The negated comparison also sends an infinite product to the maximum.
    if (!(hz < kMaxHz)) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(hz);
}

Range Adjust(std::int64_t start, std::int64_t end, bool startChanged, std::int64_t tile,
             const std::uint32_t limits[4]) {
    const std::int64_t l0 = limits[0], l1 = limits[1], l2 = limits[2], l3 = limits[3];
    // std::clamp needs low <= high; odd limits must not be undefined.
    const auto clampTo = [](std::int64_t v, std::int64_t low, std::int64_t high) {
        return std::max(low, std::min(v, high));
    };
    Range r{start, end};
    if (startChanged) {
        r.start = clampTo(r.start, l0, l1);
        const std::int64_t m = clampTo(r.start + kTilesAtLeast * tile, l2, l3);
        r.end = std::max(r.end, m);
        std::int64_t x = m;
        while (x <= l3 && x < r.end) x += tile;
        // If the step passed the highest end, one tile is taken back. This keeps the end at or
        // below l3.
        r.end = x <= l3 ? x : x - tile;
    } else {
        r.end = clampTo(r.end, l2, l3);
        const std::int64_t m = clampTo(r.end - kTilesAtLeast * tile, l0, l1);
        r.start = std::min(r.start, m);
        std::int64_t x = m;
        while (x >= l0 && x > r.start) x -= tile;
        // Mirrors the start-changed branch: the start steps down from m and is kept at or above
        // l0.
        r.start = x >= l0 ? x : x + tile;
    }
    return r;
}

}  // namespace qrex::fullband
