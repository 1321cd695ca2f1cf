/*
 * Turns a QrTestProjectSpec into the text of a .qpj project and writes it with a chosen encoding
 * and line ending. Lines() emits the header line of comma-joined key/value pairs first. Then, for
 * each second, it emits a power line followed by a GPRMC line, and finally any trailing lines. Raw
 * overrides on the header or on a second replace the formatted text unchanged. Canonical fills a
 * spec with a fixed header and varying seconds, and Set and Remove edit header keys.
 * QrWriteTestPair writes a project next to a pattern IQ file of matching length.
 * QrReadProjectLines decodes a file back into lines through the product's own text reader.
 */
#include "QrTestKit/QrTestProject.h"

#include <charconv>
#include <cmath>

#include "Quorel2FileUtil/CQrTextReader.h"
#include "Quorel2FileUtil/QrTextCodec.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestIq.h"

namespace qrtest {

namespace {

constexpr double kKmhPerKnot = 1.852;
constexpr double kMinutesPerDegree = 60.0;

// to_chars in fixed format does not depend on the locale; for example, -41.25 with 2 decimals
// gives "-41.25".
std::string Fixed(double v, int decimals) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

// NMEA (d)ddmm.mmmm of a magnitude in degrees.
std::string NmeaAngle(double degrees, int degreeDigits) {
    // The sign is dropped here, because the caller writes N/S or E/W. For example, 51.4779 with 2
    // degree digits gives whole 51 and minutes 0.4779 × 60 = 28.6740, so "5128.6740".
    const double mag = std::fabs(degrees);
    const int whole = static_cast<int>(mag);
    std::string deg = std::to_string(whole);
    while (static_cast<int>(deg.size()) < degreeDigits) deg.insert(deg.begin(), '0');
    std::string minutes = Fixed((mag - whole) * kMinutesPerDegree, 4);
    // Minutes are padded to seven characters, mm.mmmm. For example, 0.0060 degrees is 0.36
    // minutes, padded to "00.3600"; with 3 degree digits the result is "00000.3600".
    if (minutes.size() < 7) minutes.insert(minutes.begin(), 7 - minutes.size(), '0');
    return deg + minutes;
}

std::string Ends(QrTestLineEnd end) {
    switch (end) {
    case QrTestLineEnd::CrLf: return "\r\n";
    case QrTestLineEnd::Lf: return "\n";
    case QrTestLineEnd::CrCrLf: return "\r\r\n";
    }
    // Any value outside the enum falls back to CRLF.
    return "\r\n";
}

}  // namespace

std::string QrTestGps::Format() const {
    // Without a fix, the status is V and the position, speed and course fields are empty. With a
    // fix, the status is A, and the hemisphere letters come from the signs. Speed is converted to
    // knots, so 54 km/h becomes 29.1577.
    if (!fix) return "$GPRMC," + time + ",V,,,,,,," + date + ",,,N";
    return "$GPRMC," + time + ",A," + NmeaAngle(latitude, 2) + "," + (latitude < 0 ? "S" : "N") + "," +
           NmeaAngle(longitude, 3) + "," + (longitude < 0 ? "W" : "E") + "," + Fixed(speedKmh / kKmhPerKnot, 4) +
           "," + Fixed(course, 1) + "," + date + ",,,A";
}

std::string QrTestSecond::PowerLine() const {
    // A raw line is returned as it stands, in place of the formatted one.
    if (rawPower) return *rawPower;
    return "$GAIN," + Fixed(gain, 1) + ",POWER," + Fixed(power, 2) + "," + key + "," + std::to_string(value) +
           ",TIME," + time;
}

std::string QrTestSecond::GpsLine() const { return rawGps ? *rawGps : gps.Format(); }

QrTestProjectSpec QrTestProjectSpec::Canonical(const std::string& iqName, std::uint32_t rate, std::uint32_t center,
                                               bool agc, int seconds) {
    // Seconds are numbered from 1. Power falls by 0.25 per second starting at -40.25, and value
    // runs 1 to 6, then 0. GPS time is 100000+s followed by ".000", and only odd seconds have a
    // fix. Every third second has its coordinates negated. With seconds of 0 or less, the result
    // is a header with no seconds.
    QrTestProjectSpec spec;
    spec.header = {{"$Ver", "1"},
                   {"IQ FileName", iqName},
                   {"IQ Rate", std::to_string(rate)},
                   {"Center", std::to_string(center)},
                   {"Tracking", "1"},
                   {"AGC", agc ? "1" : "0"}};
    for (int s = 1; s <= seconds; ++s) {
        QrTestSecond sec;
        sec.power = -40.0 - 0.25 * s;
        sec.value = s % 7;
        sec.time = std::to_string(s);
        sec.gps.time = std::to_string(100000 + s) + ".000";
        sec.gps.fix = s % 2 == 1;
        if (s % 3 == 0) {
            sec.gps.latitude = -sec.gps.latitude;
            sec.gps.longitude = -sec.gps.longitude;
        }
        spec.seconds.push_back(sec);
    }
    return spec;
}

std::string QrTestProjectSpec::HeaderLine() const {
    // Pairs are joined in insertion order as key,value,key,value with no trailing comma; an empty
    // header gives an empty line.
    if (rawHeader) return *rawHeader;
    std::string line;
    for (const auto& [key, value] : header) {
        if (!line.empty()) line += ",";
        line += key + "," + value;
    }
    return line;
}

std::vector<std::string> QrTestProjectSpec::Lines() const {
    // The header line always comes first, even when it is empty.
    std::vector<std::string> lines{HeaderLine()};
    for (const QrTestSecond& s : seconds) {
        lines.push_back(s.PowerLine());
        lines.push_back(s.GpsLine());
    }
    lines.insert(lines.end(), trailingLines.begin(), trailingLines.end());
    return lines;
}

// An existing key keeps its position and only its value changes; a new key is appended at the end.
// Returns the spec so calls can be chained.
QrTestProjectSpec& QrTestProjectSpec::Set(const std::string& key, const std::string& value) {
    for (auto& pair : header) {
        if (pair.first == key) {
            pair.second = value;
            return *this;
        }
    }
    header.emplace_back(key, value);
    return *this;
}

QrTestProjectSpec& QrTestProjectSpec::Remove(const std::string& key) {
    // Removes every pair with that key, not just the first one.
    std::erase_if(header, [&](const auto& pair) { return pair.first == key; });
    return *this;
}

// Adds a line ending after the last line only when finalLineEnd is set. No lines gives empty text,
// or only the byte-order mark for the encodings that have one. UTF-16 big-endian is made by
// swapping each byte pair of the little-endian output.
std::string QrEncodeTestText(const std::vector<std::string>& lines, QrTestEncoding encoding,
                             QrTestLineEnd lineEnd, bool finalLineEnd) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || finalLineEnd) text += Ends(lineEnd);
    }
    switch (encoding) {
    case QrTestEncoding::Utf16LeBom: return std::string("\xFF\xFE", 2) + qr::QrEncodeUtf16Le(text);
    case QrTestEncoding::Utf16LeNoBom: return qr::QrEncodeUtf16Le(text);
    case QrTestEncoding::Utf8Bom: return "\xEF\xBB\xBF" + text;
    case QrTestEncoding::Utf16BeBom: {
        std::string le = qr::QrEncodeUtf16Le(text);
        for (std::size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
        return std::string("\xFE\xFF", 2) + le;
    }
    case QrTestEncoding::Ansi: return text;
    }
    return text;
}

void QrWriteTestProject(const std::filesystem::path& path, const QrTestProjectSpec& spec) {
    QrWriteFileBytes(path, QrEncodeTestText(spec.Lines(), spec.encoding, spec.lineEnd, spec.finalLineEnd));
}

QrTestPair QrWriteTestPair(const std::filesystem::path& folder, const std::string& base, std::uint32_t rate,
                           std::uint32_t center, int seconds, bool agc) {
    QrTestPair pair;
    // The project names its IQ file by file name only. The IQ file holds exactly `seconds` seconds
    // of pattern at `rate`.
    pair.project = folder / (base + ".qpj");
    pair.iq = folder / (base + ".iqq");
    pair.spec = QrTestProjectSpec::Canonical(base + ".iqq", rate, center, agc, seconds);
    QrWriteTestProject(pair.project, pair.spec);
    QrWriteIqPatternSeconds(pair.iq, rate, static_cast<std::uint32_t>(seconds));
    return pair;
}

std::vector<std::string> QrReadProjectLines(const std::filesystem::path& path) {
    // The file is decoded with the Utility dialect of the same reader the product code provides.
    return qr::CQrTextReader::DecodeLines(QrReadFileBytes(path), qr::QrTextDialect::Utility);
}

}  // namespace qrtest
