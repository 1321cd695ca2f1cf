// Loading project files into the model: the canonical receiver file in every
// encoding and line end the tracer reads, the tolerant header, the GPS sentence, the
// log, and the rule that a failed load keeps what was loaded before.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestProject.h"
#include "QuorelSignalTracer/TQPJReader.h"
#include "QuorelSignalTracer/TQuorelQPJ.h"
#include "TracerTestSupport.h"

namespace {

using namespace qst;
using qrtest::QrTestEncoding;
using qrtest::QrTestLineEnd;
using qsttest::LogRecorder;

// Seven seconds give both fixes and void sentences, and one south-west fix at second 3 (second 6
// is even and has no fix).
constexpr int kSeconds = 7;
// A speed stored to 4 decimals of a knot, times 1.852, can be off by up to 0.00005 × 1.852 ≈
// 0.0000926 km/h, well inside this bound.
constexpr double kKmhTolerance = 1e-3;  // the file holds knots to 4 decimals

// The header values checked in CanonicalFileLoadsEverySecond come from here: IQ file "rec.iqq",
// rate 1250000, centre 433920000 and kSeconds records, one for each second.
qrtest::QrTestProjectSpec CanonicalSpec() {
    return qrtest::QrTestProjectSpec::Canonical("rec.iqq", 1250000, 433920000, true, kSeconds);
}

// What the canonical file's second s must load as.
void ExpectCanonicalRecord(const TQPJFile_Data& d, int s) {
    // Each failure then names the second it came from.
    SCOPED_TRACE("second " + std::to_string(s));
    EXPECT_EQ(d.fdTime, s);
    EXPECT_DOUBLE_EQ(d.fdGain, 12.5);
    // Power falls by 0.25 dB a second: second 1 is -40.25 and second 7 is -41.75.
    EXPECT_DOUBLE_EQ(d.fdPower, -40.0 - 0.25 * s);
    EXPECT_EQ(d.fdHour, 10);
    EXPECT_EQ(d.fdMin, 0);
    EXPECT_EQ(d.fdSec, s);
    EXPECT_EQ(d.fdmSec, 0);
    // Even seconds hold a void sentence, whose record keeps position and date at zero.
    const bool fix = s % 2 == 1;
    EXPECT_EQ(d.fdAvailable, fix);
    if (!fix) {
        EXPECT_EQ(d.fdLatitude, 0);
        EXPECT_EQ(d.fdYear, 0);
        return;
    }
    const bool southWest = s % 3 == 0;
    EXPECT_NEAR(d.fdLatitude, southWest ? -37.5 : 37.5, 1e-9);
    // A west longitude is held as degrees east in 0..360, so 127 W is expected as 233.
    EXPECT_NEAR(d.fdLongitude, southWest ? 360.0 - 127.0 : 127.0, 1e-9);
    EXPECT_NEAR(d.fdSpeedKMH, 36.12, kKmhTolerance);
    EXPECT_NEAR(d.fdAngle, 84.4, 1e-9);
    EXPECT_EQ(d.fdYear, 2024);
    EXPECT_EQ(d.fdMonth, 6);
    EXPECT_EQ(d.fdDay, 15);
}

// Each test gets a fresh temporary directory, an empty model and a recorder that collects every
// log line the model emits.
class QpjLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook is set before any load, so the "load start" line is captured as well.
        qpj.SetOnLog([this](const std::string& s) { log.lines.push_back(s); });
    }
    qrtest::QrTestDir dir{"qstload"};
    TQuorelQPJ qpj;
    LogRecorder log;
};

TEST_F(QpjLoad, CanonicalFileLoadsEverySecond) {
    qrtest::QrWriteTestProject(dir / "rec.qpj", CanonicalSpec());
    // If the load fails, the collected log is printed with the failure.
    ASSERT_TRUE(qpj.LoadFromFile(dir / "rec.qpj")) << log.Joined();
    EXPECT_EQ(qpj.FileName(), dir / "rec.qpj");
    EXPECT_EQ(qpj.Version(), 1);
    EXPECT_EQ(qpj.IQFileName(), "rec.iqq");
    EXPECT_EQ(qpj.IQRate(), 1250000);
    EXPECT_EQ(qpj.CenterFreq(), 433920000);
    EXPECT_TRUE(qpj.Tracking());
    EXPECT_TRUE(qpj.AGC());
    ASSERT_EQ(qpj.GetDataCount(), kSeconds);
    EXPECT_FALSE(qpj.IsEmpty());
    // Records are indexed from 0 while the file's seconds start at 1.
    for (int s = 1; s <= kSeconds; ++s) ExpectCanonicalRecord(qpj.GetData(s - 1), s);
    // An index outside 0..count-1 is expected to give a record whose fdTime is 0, whether it is
    // below the range (-1) or just past it (kSeconds).
    EXPECT_EQ(qpj.GetData(-1).fdTime, 0);
    EXPECT_EQ(qpj.GetData(kSeconds).fdTime, 0);
    // The expected lines name only the file, not its directory, and come in order: start, header
    // verdict, loaded.
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "QPJ Logger : rec.qpj file load start.",
                             "QPJ Logger : File header is valid.",
                             "QPJ Logger : rec.qpj file is loaded.",
                         }));
}

// A recording whose writing stopped inside its last record, cut at every byte of that
// record: every earlier second loads whole, the cut one is left out, and the log says
// that the last record was cut and how many records were read. The last GPS line is
// a void one in the six-second file and a fix in the seven-second one.
TEST_F(QpjLoad, AFileCutInsideItsLastRecordKeepsEveryEarlierSecondAndSaysSo) {
    // Six seconds end the file with a void GPS line and seven with a fix, because only odd seconds
    // carry a fix.
    for (const int seconds : {6, 7}) {
        const auto spec = qrtest::QrTestProjectSpec::Canonical("rec.iqq", 1250000, 433920000, true, seconds);
        const std::vector<std::string> lines = spec.Lines();
        const auto encode = [](const std::vector<std::string>& part) {
            return qrtest::QrEncodeTestText(part, QrTestEncoding::Utf16LeBom, QrTestLineEnd::CrLf);
        };
        // In UTF-16 each character is two bytes, so a cut can fall inside a code unit as well as
        // between the CR and the LF.
        const std::string whole = encode(lines);
        // recordStart is the byte offset where the last power line begins and gpsStart where the
        // last GPS line begins; both are the encoded length of the lines before them.
        const std::size_t recordStart = encode({lines.begin(), lines.end() - 2}).size();
        const std::size_t gpsStart = encode({lines.begin(), lines.end() - 1}).size();
        const std::size_t end = whole.size();
        const auto lineLabel = [](int n) { return "Line " + std::to_string(n); };
        const std::string lastRecord = "Lines " + std::to_string(2 * seconds) + " and " + std::to_string(2 * seconds + 1);
        for (std::size_t size = recordStart; size <= end; ++size) {
            SCOPED_TRACE(std::to_string(seconds) + " s cut to " + std::to_string(size) + " of " + std::to_string(end) +
                         " bytes");
            // What the log must say and how many records load: nothing is cut when the
            // file ends between records or after the last GPS line's CR (a line end
            // for the tracer); half of a LF after a CR is a cut line of its own. A whole
            // last power line (ended by its CR or CR LF) is not cut: it lacks its GPS line.
            std::string said;
            std::string dropped;
            // By default the cut record is left out; the branches below say which sizes keep it or
            // log something else.
            int records = seconds - 1;
            // end-2 is the file ending just after the last CR, which still counts as a whole line
            // end.
            if (size == end - 2 || size == end) {
                records = seconds;
            } else if (size == end - 1) {
                records = seconds;
                said = lineLabel(2 * seconds + 2);
            } else if (size > gpsStart || size == gpsStart - 1) {
                said = lastRecord;
            } else if (size == gpsStart || size == gpsStart - 2) {
                dropped = lineLabel(2 * seconds);
            } else if (size > recordStart) {
                said = lineLabel(2 * seconds);
            }
            qrtest::QrWriteFileBytes(dir / "cut.qpj", whole.substr(0, size));
            // A new model for each size keeps records from the previous cut out of the count.
            TQuorelQPJ model;
            LogRecorder cutLog;
            model.SetOnLog([&](const std::string& line) { cutLog.lines.push_back(line); });
            // A file cut inside its last record still loads; only that record is lost.
            ASSERT_TRUE(model.LoadFromFile(dir / "cut.qpj")) << cutLog.Joined();
            ASSERT_EQ(model.GetDataCount(), records) << cutLog.Joined();
            for (int s = 1; s <= records; ++s) ExpectCanonicalRecord(model.GetData(s - 1), s);
            EXPECT_EQ(cutLog.CountContaining("the last record is cut short"), said.empty() ? 0 : 1) << cutLog.Joined();
            if (!said.empty()) {
                const std::string expected = said + ": the last record is cut short at the end of the file; " +
                                             std::to_string(records) + " records read.";
                EXPECT_TRUE(cutLog.Contains(expected)) << expected << "\n" << cutLog.Joined();
            }
            EXPECT_EQ(cutLog.CountContaining("has no GPS line"), dropped.empty() ? 0 : 1) << cutLog.Joined();
            if (!dropped.empty()) {
                const std::string expected = dropped + ": the last record has no GPS line and is dropped; " +
                                             std::to_string(records) + " records read.";
                EXPECT_TRUE(cutLog.Contains(expected)) << expected << "\n" << cutLog.Joined();
            }
            // The success line is expected to be the last line logged, after any message about the
            // cut.
            EXPECT_EQ(cutLog.lines.back(), "QPJ Logger : cut.qpj file is loaded.");
        }
    }
}

// Four encodings and three line ends make twelve files. All twelve must give the same seven
// records, so CR CR LF is read as a single line end and adds no blank records.
TEST_F(QpjLoad, EveryMarkedEncodingAndLineEndReadsAlike) {
    const QrTestEncoding encodings[] = {QrTestEncoding::Utf16LeBom, QrTestEncoding::Utf16BeBom,
                                        QrTestEncoding::Utf8Bom, QrTestEncoding::Ansi};
    const QrTestLineEnd ends[] = {QrTestLineEnd::CrLf, QrTestLineEnd::Lf, QrTestLineEnd::CrCrLf};
    for (QrTestEncoding encoding : encodings) {
        for (QrTestLineEnd end : ends) {
            SCOPED_TRACE("encoding " + std::to_string(static_cast<int>(encoding)) + ", line end " +
                         std::to_string(static_cast<int>(end)));
            auto spec = CanonicalSpec();
            spec.encoding = encoding;
            spec.lineEnd = end;
            qrtest::QrWriteTestProject(dir / "rec.qpj", spec);
            TQuorelQPJ model;
            ASSERT_TRUE(model.LoadFromFile(dir / "rec.qpj"));
            ASSERT_EQ(model.GetDataCount(), kSeconds);
            for (int s = 1; s <= kSeconds; ++s) ExpectCanonicalRecord(model.GetData(s - 1), s);
        }
    }
}

// The byte 0xE9 on its own is not valid UTF-8, so the whole text is read as Latin-1 and é comes
// back as its UTF-8 form C3 A9. The literal is split after \xE9 so that the hex escape cannot also
// take the "c".
TEST_F(QpjLoad, UnmarkedTextIsUtf8WhereValidElseLatin1AndALoneCrEndsALine) {
    const std::string latin1 = "$Ver,1,IQ FileName,r\xE9" "c.iqq,IQ Rate,1250000,Center,433920000\r"
                               "$GAIN,1.0,POWER,-50.00,KEY,0,TIME,1\r$GPRMC,100001.000,V,,,,,,,150624,,,N\r";
    // This file ends lines with a lone CR only, yet its one record loads.
    qrtest::QrWriteFileBytes(dir / "a.qpj", latin1);
    ASSERT_TRUE(qpj.LoadFromFile(dir / "a.qpj")) << log.Joined();
    EXPECT_EQ(qpj.IQFileName(), "r\xC3\xA9" "c.iqq");
    EXPECT_EQ(qpj.GetDataCount(), 1);

    // Valid UTF-8 is kept byte for byte. Loading into the same model replaces the first file.
    const std::string utf8 = "$Ver,1,IQ FileName,r\xC3\xA9" "c.iqq,IQ Rate,1250000,Center,433920000\n";
    qrtest::QrWriteFileBytes(dir / "b.qpj", utf8);
    ASSERT_TRUE(qpj.LoadFromFile(dir / "b.qpj")) << log.Joined();
    EXPECT_EQ(qpj.IQFileName(), "r\xC3\xA9" "c.iqq");
}

// Keys are matched without regard to case and the spaces around fields are trimmed. Keys may
// follow the version in any order, unknown keys are ignored, and when a key repeats the last value
// wins. The version must be a whole number above 0, the rate must be a number above 0, and the
// file name must not be blank. A key with no value after it makes the header invalid.
TEST(QpjHeader, TolerantHeaderTable) {
    const struct {
        const char* line;
        // This says whether the line is accepted as the header; the other columns are checked only
        // when it is.
        bool valid;
        const char* name;
        bool tracking;
        bool agc;
    } cases[] = {
        {"$ver,1, IQ FileName , a.iqq ,iq rate,10000000,center,100000000,AGC,1", true, "a.iqq", false, true},
        // Without its value the version key takes the next field as one, and a
        // header needs a version above 0 in any case.
        {"$ver, IQ FileName , a.iqq ,iq rate,10000000,center,100000000,AGC,1", false, "", false, false},
        {"$Ver,1,IQ FileName,a.iqq,IQ Rate,10000000,Center,100000000,Tracking, 1,AGC,1", true, "a.iqq", false, true},
        {"Center,100000000,AGC,0,IQ Rate,10000000,IQ FileName,b.iqq,Tracking,1,$Ver,2", false, "", false, false},
        {"$Ver,1,Tracking,1,Center,100000000,IQ Rate,10000000,IQ FileName,b.iqq", true, "b.iqq", true, false},
        {"$Ver,1,IQ FileName,a.iqq,Extra,7,IQ Rate,10000000,Center,100000000", true, "a.iqq", false, false},
        {"$Ver,1,IQ FileName,a.iqq,IQ FileName,c.iqq,IQ Rate,10000000,Center,100000000", true, "c.iqq", false, false},
        {"$Ver,-1,IQ FileName,a.iqq,IQ Rate,10000000,Center,100000000", false, "", false, false},
        {"$Ver,1.5,IQ FileName,a.iqq,IQ Rate,10000000,Center,100000000", false, "", false, false},
        {"$Ver,0,IQ FileName,a.iqq,IQ Rate,10000000,Center,100000000", false, "", false, false},
        {"$Ver,1,IQ FileName,a.iqq,IQ Rate,0,Center,100000000", false, "", false, false},
        {"$Ver,1,IQ FileName,a.iqq,IQ Rate,abc,Center,100000000", false, "", false, false},
        {"$Ver,1,IQ FileName,  ,IQ Rate,10000000,Center,100000000", false, "", false, false},
        {"$Ver,1,IQ FileName,a.iqq,IQ Rate,10000000,Center", false, "", false, false},
        {"$Ver,1,IQ FileName,a.iqq,IQ Rate,10000000,Center,100000000,AGC", false, "", false, false},
        {"$Ver,1,IQ FileName,a.iqq,IQ Rate,4304967296,Center,2400000000", true, "a.iqq", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TQPJFile_HeaderInfo info;
        // Only a line that starts with the version key is the header.
        EXPECT_EQ(TQPJReader::IsHeaderLine(c.line) && TQPJReader::ParseHeader(c.line, info), c.valid);
        // A refused header leaves no field values to check.
        if (!c.valid) continue;
        EXPECT_EQ(info.hiIQFileName, c.name);
        EXPECT_EQ(info.hiTracking, c.tracking);
        EXPECT_EQ(info.hiAGC, c.agc);
    }
    TQPJFile_HeaderInfo info;
    // 4304967296 is 2^32 plus 10000000, so a 32-bit wrap would read as 10000000. 2400000000 is
    // above the signed 32-bit limit of 2147483647.
    ASSERT_TRUE(TQPJReader::ParseHeader("$Ver,1,IQ FileName,a.iqq,IQ Rate,4304967296,Center,2400000000", info));
    EXPECT_EQ(info.hiIQRate, 4304967296);  // 64-bit, never wrapped
    EXPECT_EQ(info.hiCenter, 2400000000);
}

// 123519.25 is 12:35:19 and 250 ms. 4807.038 N is 48 + 7.038/60 = 48.1173. 01131.000 W is
// 11.516667, which is held as 360 - 11.516667 = 348.483333. 22.4 knots × 1.852 gives 41.4848 km/h.
// The date 230394 loads with the year 2094. The sentence stops after its date field and still
// parses.
TEST(QpjGps, RecommendedMinimumSentence) {
    TQPJFile_Data d;
    std::string missing;
    ASSERT_TRUE(TQPJReader::ParseGpsLine("$GPRMC,123519.25,A,4807.038,N,01131.000,W,022.4,084.4,230394", d, missing));
    EXPECT_TRUE(d.fdAvailable);
    EXPECT_EQ(d.fdHour, 12);
    EXPECT_EQ(d.fdMin, 35);
    EXPECT_EQ(d.fdSec, 19);
    EXPECT_EQ(d.fdmSec, 250);
    EXPECT_NEAR(d.fdLatitude, 48.1173, 1e-9);
    EXPECT_NEAR(d.fdLongitude, 348.483333, 1e-6);
    EXPECT_NEAR(d.fdSpeedKMH, 41.4848, 1e-9);
    EXPECT_NEAR(d.fdAngle, 84.4, 1e-9);
    EXPECT_EQ(d.fdYear, 2094);
    EXPECT_EQ(d.fdMonth, 3);
    EXPECT_EQ(d.fdDay, 23);

    // Milliseconds come from the text's digits, not from a product just below them.
    TQPJFile_Data ms;
    // A void sentence still gives its time, even though it has no fix.
    ASSERT_TRUE(TQPJReader::ParseGpsLine("$GPRMC,123519.123,V,,,,,,,230394", ms, missing));
    EXPECT_EQ(ms.fdmSec, 123);
    EXPECT_EQ(ms.fdSec, 19);
    EXPECT_FALSE(ms.fdAvailable);
}

// Gain and power are rounded to two decimals, so -45.678 prints as -45.68.
TEST(QpjRecord, LogTextWithAndWithoutAFix) {
    TQPJFile_Data d;
    d.fdTime = 3;
    d.fdGain = 12.5;
    d.fdPower = -45.678;
    EXPECT_EQ(d.ToString(), "Time : 3, Gain : 12.50, Power: -45.68, GPS is not avalable.");
    // IsValid(true) accepts a record without a fix, while IsValid(false) needs one.
    EXPECT_TRUE(d.IsValid(true));
    EXPECT_FALSE(d.IsValid(false));
    d.fdAvailable = true;
    d.fdLatitude = -37.5;
    d.fdLongitude = 348.483333;
    d.fdSpeedKMH = 41.4848;
    // Position is printed as a magnitude to 7 decimals with a hemisphere letter. The stored
    // 348.483333 east prints as 360 - 348.483333 = 11.5166670W.
    EXPECT_EQ(d.ToString(),
              "Time : 3, Latitude : 37.5000000S, Longitude : 11.5166670W, Speed : 41.48 km/h, Gain : 12.50, Power: -45.68");
    EXPECT_TRUE(d.IsValid(false));
    // After Clear even IsValid(true) fails and the fix flag is reset.
    d.Clear();
    EXPECT_FALSE(d.IsValid(true));
    EXPECT_FALSE(d.fdAvailable);
}

TEST_F(QpjLoad, FailedLoadKeepsThePreviousFile) {
    qrtest::QrWriteTestProject(dir / "rec.qpj", CanonicalSpec());
    ASSERT_TRUE(qpj.LoadFromFile(dir / "rec.qpj"));
    // An IQ Rate of 0 makes this header invalid, so the load stops before any record.
    qsttest::WriteLines(dir / "bad.qpj", {"$Ver,1,IQ FileName,x.iqq,IQ Rate,0,Center,100000000",
                                          "$GAIN,1,POWER,-1,KEY,0,TIME,1", "$GPRMC,1,V"});
    log.lines.clear();
    EXPECT_FALSE(qpj.LoadFromFile(dir / "bad.qpj"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "QPJ Logger : bad.qpj file load start.",
                             "QPJ Logger : File header is invalid.",
                             "QPJ Logger : bad.qpj file load failed.",
                         }));
    // The file name, header and records all stay those of rec.qpj.
    EXPECT_EQ(qpj.FileName(), dir / "rec.qpj");
    EXPECT_EQ(qpj.IQFileName(), "rec.iqq");
    ASSERT_EQ(qpj.GetDataCount(), kSeconds);
    ExpectCanonicalRecord(qpj.GetData(kSeconds - 1), kSeconds);

    log.lines.clear();
    // A file that does not exist fails in the same way and the records already loaded stay in
    // place.
    EXPECT_FALSE(qpj.LoadFromFile(dir / "missing.qpj"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "QPJ Logger : missing.qpj file load start.",
                             "QPJ Logger : missing.qpj is not exists.",
                             "QPJ Logger : missing.qpj file load failed.",
                         }));
    EXPECT_EQ(qpj.GetDataCount(), kSeconds);
}

// The short file has 3 records and names a.iqq, the long one has 7 and names rec.iqq. A reader
// that holds the lock sees a single file when the last record's time equals the count and the
// count is 3 exactly when the name is a.iqq. Any other mix counts as torn.
TEST_F(QpjLoad, ReadersOnOtherThreadsSeeOneWholeFileOrTheOther) {
    auto shortSpec = qrtest::QrTestProjectSpec::Canonical("a.iqq", 1250000, 433920000, true, 3);
    qrtest::QrWriteTestProject(dir / "short.qpj", shortSpec);
    qrtest::QrWriteTestProject(dir / "long.qpj", CanonicalSpec());
    ASSERT_TRUE(qpj.LoadFromFile(dir / "short.qpj"));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // Count, last record and name are all read under one lock, so they are checked
            // together.
            qpj.Lock();
            const int count = qpj.GetDataCount();
            const TQPJFile_Data last = qpj.GetData(count - 1);
            const std::string name = qpj.IQFileName();
            qpj.UnLock();
            if (last.fdTime != count || (count == 3) != (name == "a.iqq")) torn.fetch_add(1);
        }
    });
    // Even passes load the long file and odd ones the short file, so the reader sees the data
    // swapped 20 times.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(qpj.LoadFromFile(dir / (i % 2 == 0 ? "long.qpj" : "short.qpj")));
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
