// Numbers for the benchmark tables, written without the locale, right-aligned.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace qrbench {

// `value` in a field of `width` characters; "-" when it is NaN.
inline std::string Cell(double value, int width, int precision,
                        std::chars_format format = std::chars_format::fixed) {
    std::string text = "-";
    if (!std::isnan(value)) {
        char buffer[64];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
        text = ec == std::errc() ? std::string(buffer, end) : "?";
    }
    return text.size() >= static_cast<std::size_t>(width) ? " " + text
                                                          : std::string(width - text.size(), ' ') + text;
}

inline std::string Cell(const char* text, int width) {
    const std::string s(text);
    return s.size() >= static_cast<std::size_t>(width) ? " " + s : std::string(width - s.size(), ' ') + s;
}

}  // namespace qrbench
