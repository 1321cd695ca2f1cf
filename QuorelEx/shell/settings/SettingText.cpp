#include "settings/SettingText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace qrex::settingtext {
namespace {

constexpr std::uint32_t kHzPerMHz = 1'000'000;
constexpr int kTenthsPerUnit = 10;
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

// The text after leading blanks, as Latin-1 bytes (only ASCII can form a number).
std::string Trimmed(const QString& text) {
    std::string bytes = text.toLatin1().toStdString();
    std::size_t first = 0;
    while (first < bytes.size() && (bytes[first] == ' ' || bytes[first] == '\t')) ++first;
    return bytes.substr(first);
}

}  // namespace

std::int64_t ParseInt64(const QString& text) {
    std::string s = Trimmed(text);
    // from_chars takes a minus but no plus.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)end;
    return ec == std::errc() ? value : 0;
}

std::int64_t ParseInt64Saturated(const QString& text) {
    std::string s = Trimmed(text);
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        return s[0] == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return ec == std::errc() ? value : 0;
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

double ParseDouble(const QString& text) {
    std::string s = Trimmed(text);
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    (void)end;
    if (ec != std::errc() || !std::isfinite(value) || std::fabs(value) > kMaxParsedMagnitude) return 0;
    return value;
}

std::int64_t Truncate(double value) {
    if (!std::isfinite(value) || std::fabs(value) > kMaxParsedMagnitude * kHzPerMHz) return 0;
    return static_cast<std::int64_t>(value);
}

QString Unsigned(std::uint32_t value) { return QString::number(value); }

QString Tenths(std::int32_t tenths) {
    const std::int64_t magnitude = tenths < 0 ? -static_cast<std::int64_t>(tenths) : tenths;
    return QStringLiteral("%1%2.%3")
        .arg(tenths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / kTenthsPerUnit)
        .arg(magnitude % kTenthsPerUnit);
}

QString MegahertzText(std::uint32_t hz) {
    return QStringLiteral("%1.%2").arg(hz / kHzPerMHz).arg(hz % kHzPerMHz, 6, 10, QLatin1Char('0'));
}

QString HoursMinutesSeconds(std::int32_t seconds) {
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3")
        .arg(two(seconds / kSecondsPerHour))
        .arg(two(seconds / kSecondsPerMinute % kSecondsPerMinute))
        .arg(two(seconds % kSecondsPerMinute));
}

}  // namespace qrex::settingtext
