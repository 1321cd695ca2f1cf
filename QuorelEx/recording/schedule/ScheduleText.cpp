/*
 * Formats the scheduler's numbers and dates into strings without the locale: FormatFixed through
 * std::to_chars, FormatText through vsnprintf with a second, exactly sized pass when the 256-byte
 * buffer is too small, and both date helpers through FormatText.
 */
#include "schedule/ScheduleText.h"

#include <array>
#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace qrex {

std::string FormatFixed(double value, int decimals) {
    std::array<char, 64> buf{};
    // A value whose fixed text needs more than 64 characters fails here and comes back as "0".
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    return std::string(buf.data(), end);
}

std::string FormatText(const char* format, ...) {
    std::array<char, 256> buf{};
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf consumes args, so the retry needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(buf.data(), buf.size(), format, args);
    va_end(args);
    std::string out;
    if (n >= 0 && static_cast<std::size_t>(n) < buf.size()) {
        out.assign(buf.data(), static_cast<std::size_t>(n));
    } else if (n >= 0) {
        // Names from a receiver or a file can make a line longer than the buffer.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

std::string FormatScheduleDate(int year, int month, int day, int hour, int minute, int second) {
    return FormatText("%02d:%02d:%02d %d/%d/%d", hour, minute, second, day, month, year);
}

std::string FormatScheduleTime(std::time_t when) {
    std::tm t{};
    // A moment localtime_r cannot convert reads "-1:-1:-1 0/0/0".
    if (localtime_r(&when, &t) == nullptr) return FormatScheduleDate(0, 0, 0, -1, -1, -1);
    return FormatScheduleDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace qrex
