// Malformed project files: each is skipped, defaulted or refused as the format says,
// never crashes the load, and leaves in the log what was skipped or why it failed.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "Quorel2FileUtil/QrTextCodec.h"
#include "QrTestKit/QrTestDir.h"
#include "QuorelSignalTracer/TQPJReader.h"
#include "QuorelSignalTracer/TQuorelQPJ.h"
#include "TracerTestSupport.h"

namespace {

using namespace qst;
using qsttest::kHeader;

// Only the TIME field varies, so each time-index case differs from the others in that field alone.
std::string P(const std::string& time) { return "$GAIN,12.5,POWER,-45.67,KEY,0,TIME," + time; }
// 3730.0000 N is 37.5° and 12700.0000 E is 127.0°. The status A marks a fix.
const std::string kFix = "$GPRMC,100503.000,A,3730.0000,N,12700.0000,E,19.5032,84.4,150624,,,A";
const std::string kVoid = "$GPRMC,100504.000,V,,,,,,,150624,,,N";

// FF FE is the UTF-16 little-endian byte-order mark, so these raw files are read as UTF-16 LE.
std::string Utf16File(const std::string& text) { return std::string("\xFF\xFE", 2) + qr::QrEncodeUtf16Le(text); }

std::vector<std::string> Repeat(const std::string& line, int n) { return std::vector<std::string>(n, line); }

// A row gives a case's input, whether the load must succeed, how many records it must hold, and
// what the log must contain.
struct MalformedCase {
    const char* name;
    std::vector<std::string> lines;  // after the header line
    // This is the value LoadFromFile must return.
    bool loads;
    int count;
    std::vector<std::string> logged;  // texts that must appear in the log
    std::function<void(const TQuorelQPJ&)> check = nullptr;
    std::optional<std::string> raw = std::nullopt;  // the whole file, instead of lines
};

// With this, gtest prints a failing case by its name and not as raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

const MalformedCase kCases[] = {
    {"power line without TIME", {"$GAIN,12.5,POWER,-45.67,KEY,0", kFix}, false, 0, {"Line 2: no valid time index."}},
    {"time index 0", {P("0"), kFix}, false, 0, {"Line 2: no valid time index."}},
    {"time index negative", {P("-3"), kFix}, false, 0, {"Line 2: no valid time index."}},
    {"time index not a number", {P("abc"), kFix}, false, 0, {"Line 2: no valid time index."}},
    {"TIME without its value", {"$GAIN,12.5,POWER,-45.67,KEY,0,TIME", kFix}, false, 0,
     {"Line 2: no value after TIME."}},
    {"gain not a number", {"$GAIN,abc,POWER,-45.67,KEY,0,TIME,1", kFix}, true, 1, {},
     [](const TQuorelQPJ& q) {
         // A gain that is not a number defaults to 0, and the rest of the line still parses.
         EXPECT_EQ(q.GetData(0).fdGain, 0);
         EXPECT_DOUBLE_EQ(q.GetData(0).fdPower, -45.67);
     }},
    {"fix without its fields inside the file", {P("1"), "$GPRMC,100503.000,A,3730.0000,N", P("2"), kVoid}, false, 0,
     {"Line 3: no value after A."}},
    {"$GPRMC without its time inside the file", {P("1"), "$GPRMC", P("2"), kFix}, false, 0,
     {"Line 3: no value after $GPRMC."}},
    {"file cut inside the last GPS line", {P("1"), kFix, P("2"), "$GPRMC,100504.000,A,3730.0"}, true, 1,
     {"Lines 4 and 5: the last record is cut short at the end of the file; 1 record read.", "2 lines skipped."}},
    {"file ending with a whole power line", {P("1"), kFix, P("2")}, true, 1,
     {"Line 4: the last record has no GPS line and is dropped; 1 record read.", "1 line skipped."}},
    {"file ending with two power lines", {P("1"), P("2")}, true, 1,
     {"Line 2: power line without its GPS line, kept without GPS data.",
      "Line 3: the last record has no GPS line and is dropped; 1 record read."}},
    {"file cut inside the last power line", {}, true, 1,
     {"Line 4: the last record is cut short at the end of the file; 1 record read."}, nullptr,
     Utf16File(kHeader + "\r\n" + P("1") + "\r\n" + kFix + "\r\n$GAIN,12.5,POW")},
    {"GPS line missing inside the file", {P("1"), P("2"), kFix}, true, 2,
     {"Line 2: power line without its GPS line, kept without GPS data."},
     [](const TQuorelQPJ& q) {
         EXPECT_EQ(q.GetData(0).fdTime, 1);
         EXPECT_FALSE(q.GetData(0).fdAvailable);
         EXPECT_EQ(q.GetData(1).fdTime, 2);
         EXPECT_TRUE(q.GetData(1).fdAvailable);
     }},
    {"stray line between seconds", {P("1"), kFix, "garbage", P("2"), kVoid}, true, 2,
     {"Line 4 skipped: not a power line.", "1 line skipped."}},
    {"void sentence ending in the mode letter A", {P("1"), "$GPRMC,100504.000,V,,,,,,,150624,,,A"}, true, 1, {},
     [](const TQuorelQPJ& q) { EXPECT_FALSE(q.GetData(0).fdAvailable); }},
    {"GPS time not a number", {P("1"), "$GPRMC,abc,V,,,,,,,150624,,,N"}, true, 1, {},
     [](const TQuorelQPJ& q) { EXPECT_EQ(q.GetData(0).fdHour, 0); }},
    {"position not a number", {P("1"), "$GPRMC,100503.000,A,37x,N,12700.0000,E,1,2,150624"}, true, 1, {},
     [](const TQuorelQPJ& q) {
         EXPECT_TRUE(q.GetData(0).fdAvailable);
         EXPECT_EQ(q.GetData(0).fdLatitude, 0);
         EXPECT_NEAR(q.GetData(0).fdLongitude, 127.0, 1e-9);
     }},
    {"keys in lower case", {"$gain,1.5,power,-3.25,key,0,time,4", "$gprmc,100503.000,a,3730.0000,s,12700.0000,w,0,0,150624"},
     true, 1, {},
     [](const TQuorelQPJ& q) {
         const TQPJFile_Data d = q.GetData(0);
         EXPECT_EQ(d.fdTime, 4);
         EXPECT_DOUBLE_EQ(d.fdGain, 1.5);
         EXPECT_DOUBLE_EQ(d.fdPower, -3.25);
         EXPECT_NEAR(d.fdLatitude, -37.5, 1e-9);
         EXPECT_NEAR(d.fdLongitude, 233.0, 1e-9);
     }},
    {"header only", {}, true, 0, {"File header is valid."}},
    {"many stray lines", Repeat("x", 15), true, 0, {"Line 11 skipped: not a power line.", "15 lines skipped."}},
    {"lines before the header", {}, true, 1, {"Line 1 skipped: before the file header."}, nullptr,
     Utf16File("junk\r\n" + kHeader + "\r\n" + P("1") + "\r\n" + kFix + "\r\n")},
    {"no header line", {}, false, 0, {"File header is invalid."}, nullptr, Utf16File(P("1") + "\r\n" + kFix + "\r\n")},
    {"empty file", {}, false, 0, {"Empty file."}, nullptr, std::string()},
    {"byte-order mark only", {}, false, 0, {"Empty file."}, nullptr, std::string("\xFF\xFE", 2)},
    {"blank lines only", {}, false, 0, {"Empty file."}, nullptr, Utf16File("  \r\n\t\r\n\r\n")},
    {"UTF-16 with an odd last byte", {}, true, 1,
     {"Line 4: the last record is cut short at the end of the file; 1 record read."}, nullptr,
     Utf16File(kHeader + "\r\n" + P("1") + "\r\n" + kFix + "\r\n") + "\x41"},
    {"line longer than any project file's", {}, false, 0, {"Line 3 is too long."}, nullptr,
     Utf16File(kHeader + "\r\n" + P("1") + "\r\n" + std::string(300000, 'x') + "\r\n")},
};

class QpjMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(QpjMalformed, SkippedDefaultedOrRefusedAndLogged) {
    const MalformedCase& c = GetParam();
    qrtest::QrTestDir dir("qstbad");
    const auto path = dir / "case.qpj";
    // A raw file is written verbatim. Otherwise the header is put in front of the case's lines.
    if (c.raw) {
        qrtest::QrWriteFileBytes(path, *c.raw);
    } else {
        std::vector<std::string> lines{kHeader};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        qsttest::WriteLines(path, lines);
    }
    TQuorelQPJ qpj;
    qsttest::LogRecorder log;
    qpj.SetOnLog([&](const std::string& s) { log.lines.push_back(s); });
    EXPECT_EQ(qpj.LoadFromFile(path), c.loads) << log.Joined();
    EXPECT_EQ(qpj.GetDataCount(), c.count);
    for (const std::string& text : c.logged) EXPECT_TRUE(log.Contains(text)) << text << "\n" << log.Joined();
    // The final verdict line matches the expected result, whether the load succeeded or failed.
    EXPECT_TRUE(log.Contains(c.loads ? "case.qpj file is loaded." : "case.qpj file load failed."));
    // However many lines are skipped, only the first few are logged one by one.
    EXPECT_LE(log.CountContaining(" skipped: "), TQPJReader::kMaxSkipDetails);
    if (c.check) c.check(qpj);
}

// gtest accepts only letters, digits and underscores in test names, so every other character
// becomes '_'. The cast to unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Table, QpjMalformed, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
});

// Because 37 is odd, each round of 256 bytes holds every byte value once. That gives 16384 bytes
// of non-text, which must fail as an invalid header.
TEST(QpjMalformedFiles, BinaryFileOpenedByMistakeIsRefused) {
    qrtest::QrTestDir dir("qstbin");
    std::string bytes;
    for (int round = 0; round < 64; ++round) {
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>((b * 37 + round) & 0xFF));
    }
    qrtest::QrWriteFileBytes(dir / "rec.iqq", bytes);
    TQuorelQPJ qpj;
    qsttest::LogRecorder log;
    qpj.SetOnLog([&](const std::string& s) { log.lines.push_back(s); });
    EXPECT_FALSE(qpj.LoadFromFile(dir / "rec.iqq"));
    EXPECT_TRUE(log.Contains("File header is invalid.")) << log.Joined();
    // Opening a folder must fail with a read error rather than an empty load.
    EXPECT_FALSE(qpj.LoadFromFile(dir.Path()));  // a folder
    EXPECT_TRUE(log.Contains("Read error: Is a directory.")) << log.Joined();
}

}  // namespace
