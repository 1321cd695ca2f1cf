// Conversions from a double to an integer that never leave the integer's range:
// values beyond it become its limit and a value that is not a number becomes 0.
// Typed values, graph readings and levels from the receiver go through these before
// any integer arithmetic, so no conversion is ever undefined.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace qrex {

// Truncation toward zero, saturated.
template <std::integral I>
I SaturatingTrunc(double value) {
    if (std::isnan(value)) return 0;
    constexpr auto lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr auto hi = static_cast<double>(std::numeric_limits<I>::max());
    if (value <= lo) return std::numeric_limits<I>::min();
    if (value >= hi) return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

template <std::integral I>
I Clamp(I value, I lo, I hi) {
    return value < lo ? lo : (value > hi ? hi : value);
}

}  // namespace qrex
