/*
 * Parses text records: comma-separated power lines and GPS position sentences, with tolerant
 * number readers that yield 0 instead of failing. Split cuts a line into views that still point
 * into the caller's text, so that text must outlive the fields. TrimNumber prepares each field for
 * std::from_chars, and ToInt32 turns the doubles into clamped integers. The GPS parser walks fixed
 * field positions, so it keeps empty fields, while the power-line parser drops them.
 */
#include "QuorelMFC/QrLogParser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace qr {
namespace {

constexpr double kKnotsToKmh = 1.852;
constexpr int kCenturyBase = 2000;

// With keepEmpty, "$X,,A" gives "$X", "" and "A"; without it, "$X" and "A", which shifts the later
// indices.
std::vector<std::string_view> Split(std::string_view text, bool keepEmpty) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view field =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (keepEmpty || !field.empty()) fields.push_back(field);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

// std::from_chars accepts neither leading blanks nor a '+' sign, so both are stripped; only one
// '+' is removed.
std::string_view TrimNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return text;
}

// Truncates toward zero like a C cast, but saturates instead of overflowing.
std::int32_t ToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

// ddmm.mmmm (or dddmm.mmmm) to degrees.
double DegreesMinutes(std::string_view text) {
    const double v = QrParseDouble(text);
    // For 4916.45, the integer part 4916 / 100 gives 49 degrees, and the result is 49 + 16.45 /
    // 60.
    const double degrees = static_cast<double>(ToInt32(v) / 100);
    return (v - degrees * 100) / 60 + degrees;
}

}  // namespace

double QrParseDouble(std::string_view text) {
    text = TrimNumber(text);
    double value = 0;
    // Trailing characters are ignored, so "12.5abc" reads 12.5.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (ec != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

std::int32_t QrParseInt(std::string_view text) {
    text = TrimNumber(text);
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // Overflow and text with no digits both give 0; "12.7" reads 12.
    return ec == std::errc() ? value : 0;
}

QrPowerLine QrParsePowerLine(std::string_view text) {
    // Empty fields are dropped, so indices 1, 3 and 7 count only the non-empty fields.
    const auto fields = Split(text, false);
    QrPowerLine line;
    if (fields.size() > 1) line.offset = static_cast<float>(QrParseDouble(fields[1]));
    if (fields.size() > 3) line.value = QrParseDouble(fields[3]);
    if (fields.size() > 7) line.index = QrParseInt(fields[7]);
    return line;
}

void QrParseGpsSentence(std::string_view text, GpsInfo_t& gps) {
    // Time and date reset on every call, so missing fields read 0; the position, validity and
    // speed fields keep their earlier values when absent.
    gps.Hour = gps.Minute = gps.Second = 0;
    gps.Year = gps.Month = gps.Day = 0;
    const auto fields = Split(text, true);
    for (std::size_t i = 1; i < fields.size() && i <= 9; ++i) {
        const std::string_view f = fields[i];
        if (f.empty()) {
            if (i == 3) gps.Latitude = 0;
            if (i == 5) gps.Longitude = 0;
            continue;
        }
        switch (i) {
        case 1: {
            double v = QrParseDouble(f);
            gps.Hour = ToInt32(v / 10000);
            v -= gps.Hour * 10000.0;
            gps.Minute = ToInt32(v / 100);
            gps.Second = ToInt32(v - gps.Minute * 100.0);
            break;
        }
        case 2: gps.Valid = f == "A" ? 1 : 0; break;
        case 3: gps.Latitude = DegreesMinutes(f); break;
        case 4:
            // Anything but "N" counts as south. The sign flip depends on field 3 having been
            // parsed earlier in the same loop.
            if (f == "N") {
                gps.NorthSouth = 0;
            } else {
                gps.NorthSouth = 1;
                gps.Latitude = -gps.Latitude;
            }
            break;
        case 5: gps.Longitude = DegreesMinutes(f); break;
        case 6:
            if (f == "E") {
                gps.EastWest = 2;
            } else {
                gps.EastWest = 3;
                gps.Longitude = -gps.Longitude;
            }
            break;
        case 7: {
            // Truncated toward zero: 10 knots gives 18.52, which becomes 18.
            gps.SpeedKmh = ToInt32(QrParseDouble(f) * kKnotsToKmh);
            break;
        }
        case 9: {
            double v = QrParseDouble(f);
            gps.Day = ToInt32(v / 10000);
            v -= gps.Day * 10000.0;
            gps.Month = ToInt32(v / 100);
            // For 230394 this gives day 23, month 3 and year 94 + 2000.
            gps.Year = ToInt32(v - gps.Month * 100.0 + kCenturyBase);
            break;
        }
        default: break;  // sentence name and course are not used
        }
    }
}

}  // namespace qr
