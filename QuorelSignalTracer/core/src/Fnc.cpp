/*
 * Small helpers shared across the tracer: number parsing that returns a default instead of
 * throwing, fixed and zero-padded number formatting through std::to_chars, position, frequency and
 * GPS field conversions, and file-name and backup helpers. StrToIntDef, StrToInt64Def and
 * StrToFloatDef all pass through NumberText, so surrounding spaces and control characters and a
 * leading '+' are accepted, while any other trailing text gives the default.
 */
#include "QuorelSignalTracer/Fnc.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace qst::Fnc {

namespace fs = std::filesystem;

namespace {

// Returned or appended in place of a number that is not finite, out of range or too long to
// format.
constexpr char kInvalidValue[] = "Invalid value";
constexpr double kMaxLatitude = 90.0;
constexpr double kMaxLongitude = 360.0;
constexpr double kHalfTurn = 180.0;
constexpr double kFullTurn = 360.0;
constexpr int kPositionDecimals = 7;
constexpr double kNmeaDegreeScale = 100.0;  // (d)ddmm.mmmm: degrees x 100 + minutes
constexpr double kMinutesPerDegree = 60.0;
constexpr int kGpsYearBase = 2000;
constexpr int kTwoDigits = 100;
constexpr std::int64_t kGiga = 1000000000;
constexpr std::int64_t kMega = 1000000;
constexpr std::int64_t kKilo = 1000;
// Room for "%.Nf" of the largest double with the decimals used here.
constexpr std::size_t kNumberBufferBytes = 512;

// Lowers only A-Z; bytes of UTF-8 sequences pass unchanged, so IsSameString folds ASCII letters
// only.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The file name's last '.' that separates an extension, npos when none does.
std::size_t ExtensionDot(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 marks a hidden name such as ".profile", which has no extension;
    // "a.tar.gz" splits at its last dot, giving "gz".
    return (dot == std::string::npos || dot == 0) ? std::string::npos : dot;
}

// The digits are of the magnitude and the sign picks the letter, e.g. -33.5 gives "33.5000000S";
// zero gets no letter.
std::string PositionText(double magnitudeSigned, char positive, char negative) {
    std::string text = FormatFixed(std::fabs(magnitudeSigned), kPositionDecimals);
    if (magnitudeSigned > 0) text.push_back(positive);
    if (magnitudeSigned < 0) text.push_back(negative);
    return text;
}

// A leading '+' before a digit is allowed, as the RTL conversions allow it.
std::string_view NumberText(std::string_view s) {
    s = Trim(s);
    // std::from_chars rejects a leading '+', so it is removed here; a lone "+" or "+x" stays and
    // fails later.
    if (s.size() > 1 && s[0] == '+' && ((s[1] >= '0' && s[1] <= '9') || s[1] == '.')) s.remove_prefix(1);
    return s;
}

template <typename Int>
Int ParseInt(std::string_view s, Int def) {
    s = NumberText(s);
    if (s.empty()) return def;
    Int value{};
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    // Trailing text or a value outside the type's range (result_out_of_range) gives the default,
    // e.g. "12abc".
    if (res.ec != std::errc{} || res.ptr != s.data() + s.size()) return def;
    return value;
}

}  // namespace

std::string GetAppDir() {
    std::error_code ec;
    // /proc/self/exe is Linux's link to the running executable; when it cannot be read, the
    // current directory is used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
    std::string text = dir.string();
    // The trailing '/' lets callers append a file name directly.
    if (text.empty() || text.back() != '/') text.push_back('/');
    return text;
}

std::string GetFileVersion(const std::string& FileName) {
    if (!FileName.empty()) return {};
    return FormatInt(QST_VERSION_MAJOR) + "." + FormatInt(QST_VERSION_MINOR) + "." + FormatInt(QST_VERSION_PATCH) +
           "." + FormatInt(QST_VERSION_TWEAK);
}

std::string ExtractFileNameWithoutExt(const fs::path& FileName) {
    std::string name = FileName.filename().string();
    const std::size_t dot = ExtensionDot(name);
    // Uses ExtensionDot's rule: "archive.tar.gz" gives "archive.tar", ".profile" stays whole.
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

std::string ExtractFileExtWithoutDot(const fs::path& FileName) {
    const std::string name = FileName.filename().string();
    const std::size_t dot = ExtensionDot(name);
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FreqToStr(std::int64_t Freq, std::uint8_t Digits) {
    const double magnitude = std::fabs(static_cast<double>(Freq));
    const double value = static_cast<double>(Freq);
    // The unit is chosen by magnitude, so negatives scale like positives: 1500000 with Digits 2
    // gives "1.50MHz", 2500 gives "2.50KHz", and 999 gives "999Hz" without decimals.
    if (magnitude >= static_cast<double>(kGiga)) return FormatFixed(value / kGiga, Digits) + "GHz";
    if (magnitude >= static_cast<double>(kMega)) return FormatFixed(value / kMega, Digits) + "MHz";
    if (magnitude < static_cast<double>(kKilo)) return FormatInt(Freq) + "Hz";
    return FormatFixed(value / kKilo, Digits) + "KHz";
}

std::string LatitudeToStr(double Latitude) {
    // NaN, infinity or anything beyond 90 degrees either way gives the invalid text, not a clamped
    // position.
    if (!std::isfinite(Latitude) || std::fabs(Latitude) > kMaxLatitude) return kInvalidValue;
    return PositionText(Latitude, 'N', 'S');
}

std::string LongitudeToStr(double Longitude) {
    if (!std::isfinite(Longitude) || std::fabs(Longitude) > kMaxLongitude) return kInvalidValue;
    // Stored longitudes run 0 to 360 east; above 180 they print as west, e.g. 350 becomes -10 and
    // reads "10.0000000W".
    if (Longitude > kHalfTurn) {
        Longitude -= kFullTurn;
    } else if (Longitude < -kHalfTurn) {
        Longitude += kFullTurn;
    }
    return PositionText(Longitude, 'E', 'W');
}

bool IsSameString(std::string_view A, std::string_view B) {
    // Trimming first means " $VER" matches "$ver".
    A = Trim(A);
    B = Trim(B);
    if (A.size() != B.size()) return false;
    for (std::size_t i = 0; i < A.size(); ++i) {
        if (LowerAscii(A[i]) != LowerAscii(B[i])) return false;
    }
    return true;
}

bool SimpleFileBackup(const fs::path& FileName) {
    std::error_code ec;
    const fs::file_status status = fs::status(FileName, ec);
    // No file means nothing to keep, which counts as success; a directory or other non-regular
    // entry refuses the backup.
    if (!fs::exists(status)) return true;
    if (!fs::is_regular_file(status)) return false;
    // "data.csv" is kept as "data.~csv"; a name without extension, such as "data", gives "data.~".
    const fs::path backup =
        FileName.parent_path() / (ExtractFileNameWithoutExt(FileName) + ".~" + ExtractFileExtWithoutDot(FileName));
    // rename replaces an older backup atomically, so the file is never without a copy.
    fs::rename(FileName, backup, ec);
    return !ec;
}

bool GPSDateToDate(std::string_view S, int& Year, int& Month, int& Day) {
    // S holds ddmmyy as one number: the last two digits plus 2000 give the year, the middle two
    // the month, the leading ones the day; zero or unparsable text fails.
    const std::int32_t n = StrToIntDef(S, 0);
    if (n < 1) return false;
    Year = kGpsYearBase + n % kTwoDigits;
    Month = (n / kTwoDigits) % kTwoDigits;
    Day = (n / (kTwoDigits * kTwoDigits)) % kTwoDigits;
    return Month + Day > 0;
}

double GPSDataToDegree(double Value) {
    if (!std::isfinite(Value) || Value == 0) return 0;
    const double a = std::fabs(Value);
    // NMEA packs (d)ddmm.mmmm: 4807.038 gives 48 degrees plus 7.038 / 60, about 48.1173; the sign
    // is removed first and restored, so south and west stay negative.
    const double degrees = std::trunc(a / kNmeaDegreeScale);
    const double result = degrees + (a - kNmeaDegreeScale * degrees) / kMinutesPerDegree;
    return Value < 0 ? -result : result;
}

// Unparsable text becomes 0, and so 0 degrees.
double GPSDataToDegree(std::string_view S) { return GPSDataToDegree(StrToFloatDef(S, 0)); }

std::string_view Trim(std::string_view S) {
    while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ') S.remove_prefix(1);
    while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ') S.remove_suffix(1);
    return S;
}

std::int32_t StrToIntDef(std::string_view S, std::int32_t Default) { return ParseInt<std::int32_t>(S, Default); }

std::int64_t StrToInt64Def(std::string_view S, std::int64_t Default) { return ParseInt<std::int64_t>(S, Default); }

double StrToFloatDef(std::string_view S, double Default) {
    S = NumberText(S);
    if (S.empty()) return Default;
    double value = 0;
    const auto res = std::from_chars(S.data(), S.data() + S.size(), value, std::chars_format::general);
    // from_chars accepts "inf" and "nan", so non-finite results also give the default; overflow
    // fails as result_out_of_range.
    if (res.ec != std::errc{} || res.ptr != S.data() + S.size() || !std::isfinite(value)) return Default;
    return value;
}

void AppendFixed(std::string& Out, double Value, int Decimals) {
    std::array<char, kNumberBufferBytes> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), Value, std::chars_format::fixed, Decimals);
    // A value too wide for the buffer appends the invalid text instead of digits.
    if (res.ec != std::errc{}) {
        Out += kInvalidValue;
        return;
    }
    Out.append(buf.data(), res.ptr);
}

void AppendInt(std::string& Out, std::int64_t Value, int MinDigits) {
    // 24 bytes hold any int64 in decimal with its sign (at most 20 characters).
    std::array<char, 24> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), Value);
    std::string_view digits(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    if (!digits.empty() && digits.front() == '-') {
        Out.push_back('-');
        digits.remove_prefix(1);
    }
    // Zeros go after the sign: -5 with MinDigits 3 gives "-005"; a MinDigits at or below the digit
    // count adds none.
    for (int i = static_cast<int>(digits.size()); i < MinDigits; ++i) Out.push_back('0');
    Out += digits;
}

std::string FormatFixed(double Value, int Decimals) {
    std::string out;
    AppendFixed(out, Value, Decimals);
    return out;
}

std::string FormatInt(std::int64_t Value, int MinDigits) {
    std::string out;
    AppendInt(out, Value, MinDigits);
    return out;
}

}  // namespace qst::Fnc
