// Bin power to decibels for the spectrum chain, once per bin and frame (the loops that
// use it are in QrSpectrumKernels.h).
//
// std::log10 per bin cost several times the transform itself, so the level comes from
// a logarithm of our own that the compiler vectorises: the exponent is taken from the
// bits of the double, the mantissa is brought into [sqrt(1/2), sqrt(2)) and its log is
// a polynomial. For every positive normal double the result is within 3e-10 dB of
// 10 log10(x) (see the power-dB tests); below the smallest normal double it reads about
// -3080 dB, far under every floor the chain applies.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace qr {

// One call's conversion of transform bins into displayed levels:
// level = 10 log10(re^2 + im^2) + ShiftDB; out = (level + OffsetDB) x Scale. A bin of
// exactly zero and a NaN read FloorDB instead; a squared magnitude beyond 2^972 (no
// transform of 16-bit samples comes near it) or infinite reads +inf.
struct QrDBConversion_t {
    double ShiftDB = 0;
    double FloorDB = 0;
    double OffsetDB = 0;
    double Scale = 1;
};

namespace powerdb {

inline constexpr std::uint64_t kOneBits = 0x3ff0'0000'0000'0000;      // 1.0
inline constexpr std::uint64_t kSqrtHalfBits = 0x3fe6'a09e'667f'3bcd;  // sqrt(1/2)
// Added to the bits before the exponent is read, so that mantissas from sqrt(2) up
// count one exponent higher and the reduced mantissa stays in [sqrt(1/2), sqrt(2)).
inline constexpr std::uint64_t kRoundUpBits = kOneBits - kSqrtHalfBits;
inline constexpr int kMantissaBits = 52;
inline constexpr double kExponentBias = 1023.0;
// An integer below 2^52 ORed into the mantissa of 2^52 gives 2^52 + that integer.
inline constexpr std::uint64_t kTwoPow52Bits = 0x4330'0000'0000'0000;
inline constexpr double kTwoPow52 = 4503599627370496.0;
inline constexpr double kDBPerOctave = 3.01029995663981195213738894724;  // 10 log10 2
inline constexpr double kDBPerNeper = 4.34294481903251827651128918917;   // 10 / ln 10

// 10 log10(1 + f) / f on [sqrt(1/2) - 1, sqrt(2) - 1]: a Chebyshev fit of degree 11
// whose error, times |f|, stays below 2.5e-10 dB there.
inline constexpr double kDBPoly[] = {
    4.34294481924103205641,  -2.17147242291230619329, 1.44764816499950809984,  -1.08573345071505966393,
    0.868596331088740275496, -0.723985563143763723196, 0.620337482368439472099, -0.538997916025921027486,
    0.479579932716413380654, -0.473299015573248305815, 0.461939166024447907158, -0.253874280384944437126,
};

// x = 2^(e - 1023) (1 + f) with 1 + f in [sqrt(1/2), sqrt(2)); returns e as a double.
// Only integer adds, shifts and ORs, which every vector width has.
[[gnu::always_inline]] inline double SplitExponent(double x, double& f) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t biased = (bits + kRoundUpBits) >> kMantissaBits;
    f = std::bit_cast<double>(bits - (biased << kMantissaBits) + kOneBits) - 1.0;
    return std::bit_cast<double>(biased | kTwoPow52Bits) - kTwoPow52;
}

// 10 log10(1 + f) for f from SplitExponent; Estrin's scheme keeps the chain short.
[[gnu::always_inline]] inline double DBOfOnePlus(double f) {
    const double* c = kDBPoly;
    const double f2 = f * f;
    const double f4 = f2 * f2;
    const double f8 = f4 * f4;
    const double p01 = c[0] + c[1] * f, p23 = c[2] + c[3] * f, p45 = c[4] + c[5] * f;
    const double p67 = c[6] + c[7] * f, p89 = c[8] + c[9] * f, p1011 = c[10] + c[11] * f;
    const double q0 = p01 + p23 * f2, q1 = p45 + p67 * f2, q2 = p89 + p1011 * f2;
    return f * (q0 + q1 * f4 + q2 * f8);
}

// 10 log10(x) + shift; the exponent's bias is folded into the shift.
[[gnu::always_inline]] inline double PowerDB(double x, double shift) {
    double f = 0;
    const double biasedExponent = SplitExponent(x, f);
    return biasedExponent * kDBPerOctave + (shift - kExponentBias * kDBPerOctave) + DBOfOnePlus(f);
}

}  // namespace powerdb

// 10 log10(x) for x >= +0, +inf and NaN (the squared magnitudes of bins): inf and NaN
// come back unchanged.
inline double QrFastPowerDB(double x) {
    const double db = powerdb::PowerDB(x, 0.0);
    return x <= std::numeric_limits<double>::max() ? db : x;
}

}  // namespace qr
