/*
 * Writes and reads the comma-separated text of project files and derives IQ byte counts from a
 * sample rate. The header is written as key,value pairs named by kQrHeaderKeys. Lines are split on
 * every comma, with no quoting. Decimal parsing is lenient and saturates on overflow. File names
 * are checked for path and separator characters before use.
 */
#include "Quorel2FileUtil/QrProjectFormat.h"

#include <charconv>
#include <limits>

namespace qr {

namespace {
constexpr double kHzPerMHz = 1000000.0;
constexpr double kRounding = 0.5;
}  // namespace

// Pairs are joined with commas, so the line reads key,value,key,value with no trailing comma.
// iqFileName is inserted unchanged; QrIsWritableFileName rejects names with a comma.
std::string QrFormatProjectHeader(std::string_view iqFileName, std::uint32_t iqRate,
                                  std::uint32_t centerFreq, bool agc) {
    std::string line;
    const auto pair = [&line](QrHeaderKeyId_e id, std::string_view value) {
        if (!line.empty()) line.push_back(',');
        line.append(kQrHeaderKeys[id].szName).push_back(',');
        line.append(value);
    };
    pair(kQrKeyVersion, QrFormatDecimal(kQrWrittenVersion));
    pair(kQrKeyIqFileName, iqFileName);
    pair(kQrKeyIqRate, QrFormatDecimal(iqRate));
    pair(kQrKeyCenter, QrFormatDecimal(centerFreq));
    pair(kQrKeyTracking, QrFormatDecimal(kQrWrittenTracking));
    pair(kQrKeyAgc, agc ? "1" : "0");
    return line;
}

std::uint64_t QrIqBytesPerSecond(std::uint32_t iqRate) {
    // The rate is divided by 1e6 and then multiplied back by 1e6. Adding 0.5 makes the truncating
    // cast round to the nearest byte.
    const double bytes = static_cast<double>(iqRate) / kHzPerMHz * 1000.0 * 1000.0 * kQrBytesPerSample + kRounding;
    return static_cast<std::uint64_t>(bytes);
}

std::uint64_t QrTotalSeconds(std::uint64_t iqBytes, std::uint32_t iqRate) {
    const std::uint64_t perSecond = QrIqBytesPerSecond(iqRate);
    // Counts whole seconds only and drops the remainder; a rate giving 0 bytes per second yields 0
    // instead of a division by zero.
    return perSecond == 0 ? 0 : iqBytes / perSecond;
}

QrByteRange QrSecondRangeBytes(std::uint32_t iqRate, std::uint32_t fromSecond, std::uint32_t toSecond) {
    // Plain integer product without rounding. An empty or reversed range gives count 0, while
    // start is still set.
    const std::uint64_t perSecond = static_cast<std::uint64_t>(iqRate) * kQrBytesPerSample;
    QrByteRange range;
    range.start = perSecond * fromSecond;
    range.count = toSecond > fromSecond ? perSecond * (toSecond - fromSecond) : 0;
    return range;
}

// Every comma ends a field: "a,,b" gives three fields with an empty middle one, and an empty line
// gives one empty field. The views point into line, so line must outlive them.
void QrSplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

std::vector<std::string_view> QrSplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    QrSplitFields(line, fields);
    return fields;
}

// Skips spaces and tab through carriage return, takes one sign, then reads digits up to the first
// non-digit; no digits gives 0. Overflow saturates to the int64 maximum, or to the minimum when
// the number is negative. For example, "  -42x" gives -42.
std::int64_t QrParseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value > (kMax - digit) / 10) {
            saturated = true;
        } else if (!saturated) {
            value = value * 10 + digit;
        }
    }
    if (saturated) return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
    return negative ? -value : value;
}

std::string QrFormatDecimal(std::int64_t value) {
    // 24 characters hold any int64, whose longest text is 20 characters including the sign.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

bool QrIsPlainFileName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos || name == ".") return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?') return false;
    }
    return true;
}

// Also rejects , < > " and |; a comma would split a header field.
bool QrIsWritableFileName(std::string_view name) {
    if (!QrIsPlainFileName(name)) return false;
    return name.find_first_of(",<>\"|") == std::string_view::npos;
}

}  // namespace qr
