// The helper unit: frequency and position texts, NMEA conversions, file names, the
// backup rule and the locale-free number reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <regex>
#include <string>

#include "QrTestKit/QrTestDir.h"
#include "QuorelSignalTracer/Fnc.h"

namespace {

using namespace qst;
namespace fs = std::filesystem;

// FreqToStr picks the unit from the magnitude before it rounds. For example, 999999 is below a
// million, so it stays in KHz as 999.999, and rounding that to one digit gives "1000.0KHz". Values
// under 1000, such as 0 or 999, print as whole Hz with no decimals whatever the digit count, and
// -2400000000 takes GHz just as its positive does.
TEST(Fnc, FreqToStrChoosesTheUnitByMagnitude) {
    const struct {
        std::int64_t freq;
        std::uint8_t digits;
        const char* text;
    } cases[] = {
        {10000000, 2, "10.00MHz"}, {2400000000, 2, "2.40GHz"}, {999, 2, "999Hz"},
        {1500, 2, "1.50KHz"},      {1000, 0, "1KHz"},          {999999, 1, "1000.0KHz"},
        {0, 2, "0Hz"},             {-2400000000, 2, "-2.40GHz"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fnc::FreqToStr(c.freq, c.digits), c.text) << c.freq;
}

// Latitudes print with seven decimals and N or S, and zero prints with no letter. -90 is still in
// range, while 90.5 and NaN give "Invalid value".
TEST(Fnc, PositionTextsCarryTheHemisphereAndRejectOutOfRange) {
    EXPECT_EQ(Fnc::LatitudeToStr(-37.5), "37.5000000S");
    EXPECT_EQ(Fnc::LatitudeToStr(37.5), "37.5000000N");
    EXPECT_EQ(Fnc::LatitudeToStr(90.5), "Invalid value");
    EXPECT_EQ(Fnc::LatitudeToStr(-90.0), "90.0000000S");
    EXPECT_EQ(Fnc::LatitudeToStr(0), "0.0000000");
    EXPECT_EQ(Fnc::LatitudeToStr(std::numeric_limits<double>::quiet_NaN()), "Invalid value");
    // A west longitude is stored as 360 - L and reads back as L W.
    EXPECT_EQ(Fnc::LongitudeToStr(348.483333), "11.5166670W");
    // -190 reads back as 170 E, one full turn away, and 360.5 lies past the range and is rejected.
    EXPECT_EQ(Fnc::LongitudeToStr(-190), "170.0000000E");
    EXPECT_EQ(Fnc::LongitudeToStr(0), "0.0000000");
    EXPECT_EQ(Fnc::LongitudeToStr(127.0), "127.0000000E");
    EXPECT_EQ(Fnc::LongitudeToStr(360.5), "Invalid value");
}

// NMEA angles are ddmm.mmm: 4807.038 is 48 + 7.038/60 = 48.1173, and -1131.0 keeps its sign as
// -(11 + 31/60) = -11.516667. The string form reads the same digits, and text that is not wholly a
// number, or is empty, gives 0.
TEST(Fnc, NmeaAnglesAndDates) {
    EXPECT_NEAR(Fnc::GPSDataToDegree(4807.038), 48.1173, 1e-9);
    EXPECT_NEAR(Fnc::GPSDataToDegree(-1131.0), -11.516667, 1e-6);
    EXPECT_EQ(Fnc::GPSDataToDegree(0.0), 0.0);
    EXPECT_NEAR(Fnc::GPSDataToDegree("01131.000"), 11.516667, 1e-6);
    EXPECT_EQ(Fnc::GPSDataToDegree("48x"), 0.0);
    EXPECT_EQ(Fnc::GPSDataToDegree(""), 0.0);

    // Dates are ddmmyy with the two-digit year placed in the 2000s: "230394" gives day 23, month 3
    // and year 2094.
    int y = -1, m = -1, d = -1;
    EXPECT_TRUE(Fnc::GPSDateToDate("230394", y, m, d));
    EXPECT_EQ(y, 2094);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 23);
    y = m = d = -1;
    // A refused date returns false and leaves all three outputs untouched, which the -1 values set
    // just above show.
    EXPECT_FALSE(Fnc::GPSDateToDate("000000", y, m, d));
    EXPECT_FALSE(Fnc::GPSDateToDate("15o624", y, m, d));
    EXPECT_EQ(y, -1);  // untouched
    EXPECT_FALSE(Fnc::GPSDateToDate("24", y, m, d));  // month and day 0
}

// Only a dot in the last name part starts an extension, and only the last such dot. So "rec.v1"
// folders are ignored, "a.tar.gz" keeps "a.tar", and a leading dot, as in ".profile", is part of
// the name.
TEST(Fnc, FileNamePartsIgnoreALeadingDotAndDottedFolders) {
    EXPECT_EQ(Fnc::ExtractFileNameWithoutExt("/data/rec.v1/report.csv"), "report");
    EXPECT_EQ(Fnc::ExtractFileNameWithoutExt("/data/rec.v1/name"), "name");
    EXPECT_EQ(Fnc::ExtractFileNameWithoutExt("a.tar.gz"), "a.tar");
    EXPECT_EQ(Fnc::ExtractFileNameWithoutExt(".profile"), ".profile");
    EXPECT_EQ(Fnc::ExtractFileExtWithoutDot("/data/report.csv"), "csv");
    EXPECT_EQ(Fnc::ExtractFileExtWithoutDot("/data/rec.v1/name"), "");
    EXPECT_EQ(Fnc::ExtractFileExtWithoutDot(".profile"), "");
}

// Both sides are trimmed and compared without case, but inner spaces must match, and two blank
// texts are equal.
TEST(Fnc, IsSameStringTrimsAndIgnoresCase) {
    EXPECT_TRUE(Fnc::IsSameString(" IQ FileName ", "iq filename"));
    EXPECT_TRUE(Fnc::IsSameString("$ver", "$VER"));
    EXPECT_FALSE(Fnc::IsSameString("IQFileName", "IQ FileName"));
    EXPECT_TRUE(Fnc::IsSameString("", "  "));
}

// The whole trimmed text must be the number, or the default -99 comes back. A comma decimal, hex,
// nan, inf and a space after the sign are all refused. "1e3" and "+.5" pass only as floats, and
// 99999999999 overflows int32 but fits a double and int64.
TEST(Fnc, NumbersAreReadWithoutTheLocaleAndWhole) {
    const struct {
        const char* text;
        std::int32_t asInt;
        double asFloat;
    } cases[] = {
        {" 12 ", 12, 12.0},  {"+7", 7, 7.0},      {"-3", -3, -3.0},     {"1.5", -99, 1.5},
        {"", -99, -99.0},    {"12,5", -99, -99.0}, {"0x10", -99, -99.0}, {"1e3", -99, 1000.0},
        {"nan", -99, -99.0}, {"inf", -99, -99.0}, {"+.5", -99, 0.5},    {"- 5", -99, -99.0},
        {"99999999999", -99, 99999999999.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fnc::StrToIntDef(c.text, -99), c.asInt) << c.text;
        EXPECT_EQ(Fnc::StrToFloatDef(c.text, -99), c.asFloat) << c.text;
    }
    EXPECT_EQ(Fnc::StrToInt64Def("99999999999", -1), 99999999999);
    // Twenty nines overflow int64, so the default comes back.
    EXPECT_EQ(Fnc::StrToInt64Def("99999999999999999999", -1), -1);
}

// FormatFixed rounds as printf "%.*f" does, so -45.67 to one digit is "-45.7". FormatInt pads with
// zeros after the sign to the width ("-05") and never cuts a longer number ("123").
TEST(Fnc, NumbersAreWrittenLikeThePrintfFormats) {
    EXPECT_EQ(Fnc::FormatFixed(-45.67, 1), "-45.7");
    EXPECT_EQ(Fnc::FormatFixed(36.1199, 2), "36.12");
    EXPECT_EQ(Fnc::FormatFixed(0, 3), "0.000");
    EXPECT_EQ(Fnc::FormatInt(5, 2), "05");
    EXPECT_EQ(Fnc::FormatInt(-5, 2), "-05");
    EXPECT_EQ(Fnc::FormatInt(123, 2), "123");
    EXPECT_EQ(Fnc::FormatInt(2094, 4), "2094");
}

// A backup renames name.ext to name.~ext and replaces an older backup, so the original name is
// gone afterwards.
TEST(Fnc, SimpleFileBackupReplacesAnOlderBackup) {
    qrtest::QrTestDir dir("qstfnc");
    qrtest::QrWriteFileBytes(dir / "report.csv", "new");
    qrtest::QrWriteFileBytes(dir / "report.~csv", "old");
    EXPECT_TRUE(Fnc::SimpleFileBackup(dir / "report.csv"));
    EXPECT_FALSE(fs::exists(dir / "report.csv"));
    EXPECT_EQ(qrtest::QrReadFileBytes(dir / "report.~csv"), "new");

    // A name without an extension gets "plain.~".
    qrtest::QrWriteFileBytes(dir / "plain", "x");
    EXPECT_TRUE(Fnc::SimpleFileBackup(dir / "plain"));
    EXPECT_EQ(qrtest::QrReadFileBytes(dir / "plain.~"), "x");

    // A missing file counts as success and makes no backup.
    EXPECT_TRUE(Fnc::SimpleFileBackup(dir / "missing.csv"));
    EXPECT_FALSE(fs::exists(dir / "missing.~csv"));
    // A folder under the name is not moved.
    fs::create_directory(dir / "folder.csv");
    EXPECT_FALSE(Fnc::SimpleFileBackup(dir / "folder.csv"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.csv"));
}

// The program folder ends in '/' and exists. The test program carries a four-part dotted version,
// and a program without one gives "".
TEST(Fnc, ProgramFolderAndVersion) {
    const std::string dir = Fnc::GetAppDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(std::regex_match(Fnc::GetFileVersion(), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));
    EXPECT_EQ(Fnc::GetFileVersion("/usr/bin/env"), "");
}

}  // namespace
