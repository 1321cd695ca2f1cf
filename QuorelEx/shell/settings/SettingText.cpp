/*
 * Parses and formats the settings pages' numbers from Latin-1 bytes with std::from_chars. Leading
 * spaces and tabs are skipped, and a plus is dropped. A number too big to hold becomes a limit:
 * 64-bit limits for integers, and ±kMaxParsedMagnitude for floating point. BeyondLargest decides
 * whether an out-of-range decimal is huge or tiny. ParseDouble accepts a number prefix;
 * ParseNumber accepts only a text that is wholly a number. The formatters build their fixed
 * layouts with QString::arg.
 */
#include "settings/SettingText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "SaturatingConvert.h"

namespace qrex::settingtext {
namespace {

constexpr std::uint32_t kHzPerMHz = 1'000'000;
constexpr int kTenthsPerUnit = 10;
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

// Only spaces and tabs count as blanks.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text after leading blanks, as Latin-1 bytes (only ASCII can form a number).
std::string Trimmed(const QString& text) {
    std::string bytes = text.toLatin1().toStdString();
    std::size_t first = 0;
    while (first < bytes.size() && IsBlank(bytes[first])) ++first;
    return bytes.substr(first);
}

// from_chars takes a minus but no plus: a leading plus is dropped, and "+-" is no number.
bool DropPlus(std::string_view& s) {
    // "+5" becomes "5", while "+-5" is refused.
    if (s.empty() || s[0] != '+') return true;
    s.remove_prefix(1);
    return s.empty() || s[0] != '-';
}

std::int64_t IntegerPrefix(std::string_view s) {
    if (!DropPlus(s)) return 0;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)end;
    // Example: "99999999999999999999" gives INT64_MAX, and its negative gives INT64_MIN.
    if (ec == std::errc::result_out_of_range) {
        return s[0] == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return ec == std::errc() ? value : 0;
}

// Whether a decimal number that no double holds is too large rather than too small:
// the place of its first significant digit plus its exponent tells.
bool BeyondLargest(std::string_view number) {
    // Example: "1e400" ends with place 1 and exponent 400, which is above 0, so it is large.
    // "0.001e-400" ends with place -2 and exponent -400, so it is tiny and reads as 0.
    std::size_t i = number.empty() || number[0] != '-' ? 0 : 1;
    std::int64_t place = 0;
    bool point = false;
    bool significant = false;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        significant = significant || c != '0';
        if (!point && significant) ++place;
        // Each zero after the point and before the first significant digit lowers the place by
        // one.
        if (point && !significant) --place;
    }
    std::int64_t exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) exponent = IntegerPrefix(number.substr(i + 1));
    // Saturated, so a 64-bit exponent cannot overflow the sum.
    return SaturatingAdd(place, exponent) > 0;
}

struct NumberPrefix {
    double value = 0;
    std::size_t length = 0;  // 0: no number
};

// The longest floating-point prefix of s, held within +-kMaxParsedMagnitude.
NumberPrefix FloatingPrefix(std::string_view s) {
    // The length counts a dropped plus, so ParseNumber can compare it with the whole text.
    const std::size_t plus = !s.empty() && s[0] == '+' ? 1 : 0;
    if (!DropPlus(s)) return {};
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec == std::errc::invalid_argument || std::isnan(value)) return {};
    const auto length = static_cast<std::size_t>(end - s.data());
    if (ec == std::errc::result_out_of_range) {
        const bool negative = s[0] == '-';
        // The sign decides which bound a huge number takes. A tiny number becomes 0.
        value = BeyondLargest(s.substr(0, length)) ? (negative ? -kMaxParsedMagnitude : kMaxParsedMagnitude) : 0.0;
    }
    // A finite value above 1e12, "5e13" for example, is clamped to the bound here as well.
    return {std::clamp(value, -kMaxParsedMagnitude, kMaxParsedMagnitude), plus + length};
}

}  // namespace

std::int64_t ParseInt64Saturated(const QString& text) { return IntegerPrefix(Trimmed(text)); }

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // An overflow can only happen toward the sign of b.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

double ParseDouble(const QString& text) { return FloatingPrefix(Trimmed(text)).value; }

std::optional<double> ParseNumber(const QString& text) {
    std::string s = Trimmed(text);
    while (!s.empty() && IsBlank(s.back())) s.pop_back();
    const NumberPrefix n = FloatingPrefix(s);
    // "5,5" parses only "5", with length 1 against 3, so it gives no number.
    if (n.length == 0 || n.length != s.size()) return std::nullopt;
    return n.value;
}

std::int64_t Truncate(double value) { return SaturatingTrunc<std::int64_t>(value); }

QString Unsigned(std::uint32_t value) { return QString::number(value); }

QString Tenths(std::int32_t tenths) {
    // The sign is written apart from the digits, since -5 / 10 is 0: -5 shows as "-0.5".
    const std::int64_t magnitude = tenths < 0 ? -static_cast<std::int64_t>(tenths) : tenths;
    return QStringLiteral("%1%2.%3")
        .arg(tenths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / kTenthsPerUnit)
        .arg(magnitude % kTenthsPerUnit);
}

QString MegahertzText(std::uint32_t hz) {
    // Example: 12,500,000 shows as "12.500000".
    return QStringLiteral("%1.%2").arg(hz / kHzPerMHz).arg(hz % kHzPerMHz, 6, 10, QLatin1Char('0'));
}

QString HoursMinutesSeconds(std::int32_t seconds) {
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Example: 3725 seconds shows as "01:02:05".
    return QStringLiteral("%1:%2:%3")
        .arg(two(seconds / kSecondsPerHour))
        .arg(two(seconds / kSecondsPerMinute % kSecondsPerMinute))
        .arg(two(seconds % kSecondsPerMinute));
}

}  // namespace qrex::settingtext
