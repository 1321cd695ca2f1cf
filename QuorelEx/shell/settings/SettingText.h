// Text of the settings pages' number edits: parsing and formatting without the
// locale, with the C library's forgiving rules (leading blanks, a sign, then as much
// of a number as there is) but never undefined on odd input.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace qrex::settingtext {

// The largest magnitude a page takes from a text: a number beyond it (or infinite)
// reads as this bound with its sign, so it clamps to the field's own bound.
inline constexpr double kMaxParsedMagnitude = 1e12;

// A signed decimal integer prefix; 0 when there is none. One too large for 64 bits
// becomes the nearest 64-bit limit, as the C library's _atoi64 gives it: a frequency
// typed far too high is clamped to the top.
std::int64_t ParseInt64Saturated(const QString& text);
// a + b, held at the 64-bit limits instead of overflowing.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);
// A floating-point prefix with '.' as the decimal point; 0 when there is none (or it
// is NaN); held at +-kMaxParsedMagnitude beyond it, and 0 when too small to hold.
double ParseDouble(const QString& text);
// The same number, but only when the whole text (blanks aside) is one: what a typing
// slip gives ("abc", "5,5", nothing, NaN) is no number at all.
std::optional<double> ParseNumber(const QString& text);
// Truncation toward zero, held at the 64-bit limits.
std::int64_t Truncate(double value);

// "%u"
QString Unsigned(std::uint32_t value);
// "%.1f" of tenths / 10, exact for every int16 tenths value.
QString Tenths(std::int32_t tenths);
// "%u.%06u" of hz / 1,000,000 and hz modulo 1,000,000: a frequency or bandwidth in MHz.
QString MegahertzText(std::uint32_t hz);
// "%02d:%02d:%02d" of a number of seconds.
QString HoursMinutesSeconds(std::int32_t seconds);

}  // namespace qrex::settingtext
