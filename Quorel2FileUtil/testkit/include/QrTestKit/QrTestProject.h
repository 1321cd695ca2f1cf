// Test support: project files written the way the receiver and the utility write
// them, and the odd ways other writers may: header variants, encodings, line ends,
// power and GPS lines with and without fixes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qrtest {

enum class QrTestEncoding { Utf16LeBom, Utf16LeNoBom, Utf8Bom, Utf16BeBom, Ansi };
enum class QrTestLineEnd { CrLf, Lf, CrCrLf };

// One $GPRMC sentence; positions in signed decimal degrees (south and west negative).
struct QrTestGps {
    std::string time = "100503.000";
    bool fix = true;
    double latitude = 37.5;
    double longitude = 127.0;
    double speedKmh = 36.12;
    double course = 84.4;
    std::string date = "150624";
    std::string Format() const;
};

// One recorded second: its power line and its GPS line.
struct QrTestSecond {
    double gain = 12.5;
    double power = -45.67;
    std::string key = "KEY";
    std::int64_t value = 0;
    std::string time;  // the TIME field as written
    QrTestGps gps;
    std::optional<std::string> rawPower;  // replaces the power line when set
    std::optional<std::string> rawGps;    // replaces the GPS line when set
    std::string PowerLine() const;
    std::string GpsLine() const;
};

struct QrTestProjectSpec {
    std::vector<std::pair<std::string, std::string>> header;  // key,value pairs in order
    std::optional<std::string> rawHeader;                      // replaces them when set
    std::vector<QrTestSecond> seconds;
    std::vector<std::string> trailingLines;
    QrTestEncoding encoding = QrTestEncoding::Utf16LeBom;
    QrTestLineEnd lineEnd = QrTestLineEnd::CrLf;
    bool finalLineEnd = true;

    // The receiver's layout: the six keys in writer order and `seconds` seconds with
    // TIME 1.., power -40 - 0.25 x s, GPS time 100000 + s, odd seconds with a fix
    // (every third one south-west), even ones without.
    static QrTestProjectSpec Canonical(const std::string& iqName, std::uint32_t rate, std::uint32_t center,
                                       bool agc, int seconds);
    std::string HeaderLine() const;
    std::vector<std::string> Lines() const;
    // Finds a header pair by key (first one) and changes its value.
    QrTestProjectSpec& Set(const std::string& key, const std::string& value);
    QrTestProjectSpec& Remove(const std::string& key);
};

// The bytes of a text file of these lines.
std::string QrEncodeTestText(const std::vector<std::string>& lines, QrTestEncoding encoding,
                             QrTestLineEnd lineEnd, bool finalLineEnd = true);
void QrWriteTestProject(const std::filesystem::path& path, const QrTestProjectSpec& spec);

struct QrTestPair {
    std::filesystem::path project;
    std::filesystem::path iq;
    QrTestProjectSpec spec;
};
// <base>.qpj (canonical, `seconds` seconds) and <base>.iqq (pattern, `seconds` whole
// seconds at `rate`) in `folder`.
QrTestPair QrWriteTestPair(const std::filesystem::path& folder, const std::string& base, std::uint32_t rate,
                           std::uint32_t center, int seconds, bool agc = true);

// The lines of a project file as the utility reads them.
std::vector<std::string> QrReadProjectLines(const std::filesystem::path& path);

}  // namespace qrtest
