// The CSV export: its exact text, the backup of an existing file, failures that leave
// the old file whole, and numbers that stay '.'-separated in a comma-decimal locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <locale>
#include <string>
#include <vector>

#include <QLocale>

#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestFault.h"
#include "QuorelSignalTracer/TQuorelQPJ.h"
#include "TracerTestSupport.h"

namespace {

using namespace qst;
namespace fs = std::filesystem;

const std::vector<std::string> kSmallFile = {
    qsttest::kHeader,
    "$GAIN,12.5,POWER,-45.67,KEY,0,TIME,1",
    "$GPRMC,100503.000,A,3730.0000,N,12700.0000,E,19.5032,84.4,150624,,,A",
    "$GAIN,12.5,POWER,-46.10,KEY,0,TIME,2",
    "$GPRMC,100504.000,V,,,,,,,150624,,,N",
    "$GAIN,12.0,POWER,-3.26,KEY,0,TIME,3",
    "$GPRMC,235959.999,A,4807.038,S,01131.000,W,022.4,084.4,230394",
};

// Speed is knots × 1.852: 19.5032 gives 36.12 and 22.4 gives 41.48. Power is rounded to one
// decimal (-3.26 to -3.3), and the time keeps hhmmss without its fraction. The V record writes
// zero position and speed, and every row ends in CRLF.
const std::string kExpectedCsv =
    "Number,Latitude,Longitude,Time[UTC],Speed[km/h],RF Power[dBm]\r\n"
    "0,37.5000000N,127.0000000E,100503,36.12,-45.7\r\n"
    "1,0.0000000,0.0000000,100504,0.00,-46.1\r\n"
    "2,48.1173000S,11.5166667W,235959,41.48,-3.3\r\n";

// The names are sorted so that comparisons do not depend on the order of directory iteration. The
// list shows that a save leaves no extra files behind.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh "qstcsv" folder holding rec.qpj, and the model's log lines are collected
// for the checks and failure messages.
class QpjCsv : public ::testing::Test {
protected:
    void SetUp() override {
        qpj.SetOnLog([this](const std::string& s) { log.lines.push_back(s); });
        qsttest::WriteLines(dir / "rec.qpj", kSmallFile);
    }
    // A failing ASSERT here returns only from this helper, not from the test that called it.
    void LoadAndSave() {
        ASSERT_TRUE(qpj.LoadFromFile(dir / "rec.qpj")) << log.Joined();
        ASSERT_TRUE(qpj.SaveToFile(dir / "report.csv")) << log.Joined();
        EXPECT_EQ(qrtest::QrReadFileBytes(dir / "report.csv"), kExpectedCsv);
    }
    qrtest::QrTestDir dir{"qstcsv"};
    TQuorelQPJ qpj;
    qsttest::LogRecorder log;
};

TEST_F(QpjCsv, SmallFileGivesTheExpectedText) {
    LoadAndSave();
    EXPECT_EQ(qpj.CsvText(), kExpectedCsv);
    EXPECT_TRUE(log.Contains("QPJ Logger : report.csv file save start."));
    EXPECT_TRUE(log.Contains("QPJ Logger : report.csv file is saved."));
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"rec.qpj", "report.csv"}));
}

// The previous report.csv becomes report.~csv and replaces "oldest export", so exactly one backup
// remains.
TEST_F(QpjCsv, AnExistingFileIsKeptAsItsBackup) {
    qrtest::QrWriteFileBytes(dir / "report.csv", "older export");
    qrtest::QrWriteFileBytes(dir / "report.~csv", "oldest export");
    LoadAndSave();
    EXPECT_EQ(qrtest::QrReadFileBytes(dir / "report.~csv"), "older export");
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"rec.qpj", "report.csv", "report.~csv"}));
}

// With nothing loaded, the save stops after two log lines and creates no file.
TEST_F(QpjCsv, NothingLoadedNothingWritten) {
    EXPECT_FALSE(qpj.SaveToFile(dir / "report.csv"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"QPJ Logger : report.csv file save start.",
                                                   "QPJ Logger : QPJ has no data."}));
    EXPECT_FALSE(fs::exists(dir / "report.csv"));
}

// A missing folder fails first. Then the 64-byte size limit breaks the write partway through, yet
// the old text survives and the folder holds only its two original names.
TEST_F(QpjCsv, FailedWritesLeaveTheOldFileWholeAndNoLeftovers) {
    ASSERT_TRUE(qpj.LoadFromFile(dir / "rec.qpj"));
    EXPECT_FALSE(qpj.SaveToFile(dir / "no-such-folder" / "report.csv"));
    EXPECT_TRUE(log.Contains("report.csv file save failed."));

    qrtest::QrWriteFileBytes(dir / "report.csv", "older export");
    log.lines.clear();
    {
        // The disk "fills up" after 64 bytes of the new file.
        qrtest::QrScopedFileSizeLimit limit(64);
        EXPECT_FALSE(qpj.SaveToFile(dir / "report.csv"));
    }
    EXPECT_TRUE(log.Contains("Write error: File too large.")) << log.Joined();
    EXPECT_TRUE(log.Contains("report.csv file save failed."));
    EXPECT_EQ(qrtest::QrReadFileBytes(dir / "report.csv"), "older export");
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"rec.qpj", "report.csv"}));
}

// A C library locale whose decimal point is ',', when the system has one installed.
bool UseCommaDecimalCLocale() {
    // The names are tried in order, and the first one that setlocale accepts with ',' as its
    // decimal point stays set. setlocale returns null for a locale that is not installed.
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                                "it_IT.UTF-8", "es_ES.UTF-8", "pt_BR.UTF-8", "ru_RU.UTF-8", "pl_PL.UTF-8"};
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            return true;
        }
    }
    // If no candidate qualifies, the C locale is restored, because a tried locale may still be set
    // with a '.' decimal point.
    std::setlocale(LC_ALL, "C");
    return false;
}

// The test is skipped when no comma locale exists. The latitude check shows "4807.038" S was read
// with '.' as a negative value.
TEST_F(QpjCsv, CommaDecimalCLocaleChangesNothing) {
    if (!UseCommaDecimalCLocale()) GTEST_SKIP() << "no comma-decimal locale is installed";
    LoadAndSave();
    EXPECT_NEAR(qpj.GetData(2).fdLatitude, -48.1173, 1e-9);
    std::setlocale(LC_ALL, "C");
}

// The C++ global locale and Qt's default locale can be switched without installed
// locales; neither may reach the numbers either.
struct CommaDecimal : std::numpunct<char> {
    // Any locale-aware stream formatting would now print "36,12" or group thousands as "1.000".
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(QpjCsv, CommaDecimalCppAndQtLocalesChangeNothing) {
    // A facet created with the default reference count is owned and deleted by the locale. The
    // previous global locale is returned so it can be restored at the end.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const QLocale previousQt;
    // Qt's default locale is switched to German, and the old default is saved in previousQt just
    // before, so it can be put back after the load and save.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LoadAndSave();
    EXPECT_NEAR(qpj.GetData(0).fdSpeedKMH, 36.12, 1e-3);
    QLocale::setDefault(previousQt);
    std::locale::global(previous);
}

}  // namespace
