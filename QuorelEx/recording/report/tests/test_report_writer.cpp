// The report's workbook: cell names and texts, the sheet as a spreadsheet reads it back
// (unzipped), stopping early, adding to a workbook, and workbooks that are refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <optional>

#include "CReportWriter.h"
#include "CWorkbookReader.h"
#include "ReportCells.h"

namespace {

using qrex::CReportWriter;
using qrex::CWorkbookReader;
using qrex::ReportInput;

// Builds an input whose every second has power and GPS. Second i has power -50 - 0.25*i dBm,
// longitude 11.51674 + 0.0001*i and speed 30 + i, so i = 1 gives -50.25 and i = 2 gives longitude
// 11.51694 and speed 32, the values checked in rows 11 and 12.
ReportInput Recording(std::uint32_t seconds) {
    ReportInput in;
    in.name = QStringLiteral("20261211_093000.qpj");
    in.sizeMB = 2048;
    in.bwType = 2;
    in.iqRate = 10'000'000;
    in.freq = 98'500'000;
    in.duration = seconds;
    for (std::uint32_t i = 0; i < seconds; ++i) {
        in.seconds.push_back({true, -50.0f - static_cast<float>(i) * 0.25f, true,
                              11.51674f + static_cast<float>(i) * 0.0001f, 48.11731f, static_cast<std::int32_t>(30 + i)});
    }
    return in;
}

// Returns the raw bytes of one entry in the xlsx zip, so a test can search the XML as stored. The
// result is empty when the archive will not open or has no entry by that name. zip_discard closes
// the archive without writing anything back.
QByteArray Entry(const QString& path, const char* name) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (z == nullptr) return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t* f = zip_fopen(z, name, 0);
        out.resize(static_cast<qsizetype>(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_discard(z);
    return out;
}

// Cell of a read-back sheet by its name ("A1"), or null.
const qrex::WorkbookCell* Cell(const qrex::WorkbookSheet& s, const QString& name) {
    // The reader counts rows and columns from 0 while CellName counts from 1, so reader row 9,
    // column 0 is named A10. The first matching cell wins.
    for (const auto& c : s.cells)
        if (qrex::CellName(c.column + 1, c.row + 1) == name) return &c;
    return nullptr;
}

// Returns the whole file, or empty bytes if it cannot be opened. It is used to show that a refused
// workbook was left untouched.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ReportCells, CellNamesTimeStampsAndHeaderTexts) {
    // Each pair sits where one more letter is needed: Z to AA at 27, AZ to BA at 53 and ZZ to AAA
    // at 703.
    const std::pair<std::uint32_t, const char*> names[] = {{1, "A1"}, {26, "Z1"}, {27, "AA1"}, {52, "AZ1"},
                                                           {53, "BA1"}, {702, "ZZ1"}, {703, "AAA1"}};
    for (const auto& [col, text] : names) EXPECT_EQ(qrex::CellName(col, 1), QString::fromLatin1(text));
    // The row number is appended in full, however many digits it has.
    EXPECT_EQ(qrex::CellName(5, 86'409), QStringLiteral("E86409"));
    EXPECT_EQ(qrex::GetTimeStampText(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0))), QStringLiteral("20261211_093000"));

    // With no seconds logged the duration is 0, so A6 reads Time:0 Seconds.
    ReportInput in = Recording(0);
    EXPECT_EQ(qrex::ReportHeaderTexts(in),
              (QStringList{"FileName:20261211_093000.qpj", "FileSize:2048MB", "BW:8.0M", "IQ Rate:10000000Hz",
                           "Frequency:98500000Hz", "Time:0 Seconds"}));
    // Each bandwidth text is checked against bwType: types 0 and 1 carry an MHz suffix, and type 3
    // gives 8.0M at this 10 MHz IQ rate.
    const std::pair<std::uint32_t, const char*> bands[] = {{0, "BW:8.0MHz"}, {1, "BW:24.0MHz"}, {3, "BW:8.0M"}};
    for (const auto& [type, text] : bands) {
        in.bwType = type;
        EXPECT_EQ(qrex::ReportHeaderTexts(in)[2], QString::fromLatin1(text));
    }
    in.bwType = 2;
    // For type 2 the text follows the IQ rate: 30 MHz gives 24.0M where 10 MHz gave 8.0M.
    in.iqRate = 30'000'000;
    EXPECT_EQ(qrex::ReportHeaderTexts(in)[2], QStringLiteral("BW:24.0M"));
    in.sizeMB = (1ull << 32) + 5;  // the low 32 bits, as the cell always showed
    EXPECT_EQ(qrex::ReportHeaderTexts(in)[1], QStringLiteral("FileSize:5MB"));
}

class ReportFile : public ::testing::Test {
protected:
    // Each test writes into its own temporary folder, which QTemporaryDir removes when the fixture
    // is destroyed.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(ReportFile, NewWorkbookHoldsHeaderTitlesAndOneRowPerSecond) {
    const QString path = Path("Report_20261211_093000.xlsx");
    CReportWriter w;
    // Three seconds give data rows 10, 11 and 12 below the titles in row 9.
    ASSERT_TRUE(w.Write(path, QStringLiteral("20261211_093000"), Recording(3))) << w.Error().toStdString();

    // The sheet takes the timestamp passed to Write as its name, not the input's file name.
    const QByteArray book = Entry(path, "xl/workbook.xml");
    EXPECT_TRUE(book.contains("name=\"20261211_093000\""));
    const QByteArray sheet = Entry(path, "xl/worksheets/sheet1.xml");
    for (const char* text : {"FileName:20261211_093000.qpj", "FileSize:2048MB", "BW:8.0M", "IQ Rate:10000000Hz",
                             "Frequency:98500000Hz", "Time:3 Seconds", "Time(s)", "Power(dBm)", "Longitude", "Latitude",
                             "Speed(km/h)"}) {
        EXPECT_TRUE(sheet.contains(text)) << text;
    }
    // Rows 7 and 8 stay empty between header A1..A6 and the titles, and no row follows the last
    // second.
    EXPECT_TRUE(sheet.contains("<row r=\"9\""));
    EXPECT_TRUE(sheet.contains("<row r=\"12\""));
    EXPECT_FALSE(sheet.contains("<row r=\"13\""));
    EXPECT_FALSE(sheet.contains("<row r=\"7\""));
    // Power uses a one-decimal number format and the coordinates use a four-decimal one.
    const QByteArray styles = Entry(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("formatCode=\"0.0\""));
    EXPECT_TRUE(styles.contains("formatCode=\"0.0000\""));

    CWorkbookReader r;
    ASSERT_TRUE(r.Read(path)) << r.Error().toStdString();
    ASSERT_EQ(r.Sheets().size(), 1u);
    const auto& s = r.Sheets()[0];
    ASSERT_NE(Cell(s, "A10"), nullptr);
    // Time is a number that starts at 1 for the first second and has an integer format.
    EXPECT_TRUE(Cell(s, "A10")->isNumber);
    EXPECT_EQ(Cell(s, "A10")->number, 1);
    EXPECT_EQ(Cell(s, "A10")->numFormat, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(Cell(s, "B11")->number, -50.3);  // -50.25 shown with one decimal
    EXPECT_EQ(Cell(s, "B11")->numFormat, QStringLiteral("0.0"));
    // Second 2's longitude of 11.51694 is stored as 11.5169, rounded to four decimals as its
    // format shows it.
    EXPECT_DOUBLE_EQ(Cell(s, "C12")->number, 11.5169);
    EXPECT_DOUBLE_EQ(Cell(s, "D12")->number, 48.1173);
    EXPECT_EQ(Cell(s, "C12")->numFormat, QStringLiteral("0.0000"));
    EXPECT_EQ(Cell(s, "E12")->number, 32);
}

TEST_F(ReportFile, DurationZeroWritesTheHeaderOnlyAndTheRowsAreBoundedByTheLogs) {
    CReportWriter w;
    // With a duration of 0 only the header and title rows are written.
    ASSERT_TRUE(w.Write(Path("a.xlsx"), QStringLiteral("s"), Recording(0)));
    const QByteArray sheet = Entry(Path("a.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<row r=\"9\""));
    EXPECT_FALSE(sheet.contains("<row r=\"10\""));

    ReportInput in = Recording(5);
    // Rows stop at the logged seconds even when the duration asks for more: 5 rows, not 100.
    in.duration = 100;  // the logs hold 5 seconds
    ASSERT_TRUE(w.Write(Path("b.xlsx"), QStringLiteral("s"), in));
    EXPECT_EQ(w.RowsWritten(), 5u);
}

TEST_F(ReportFile, StoppedAfterTenRowsKeepsRowsTenToNineteenInAValidFile) {
    CReportWriter w;
    // The callback gets the number of rows written so far. Returning rows < 10 is expected to stop
    // after ten rows, rows 10 to 19, the last of which holds time 10.
    ASSERT_TRUE(w.Write(Path("c.xlsx"), QStringLiteral("s"), Recording(30), [](std::uint32_t rows) { return rows < 10; }));
    EXPECT_EQ(w.RowsWritten(), 10u);
    CWorkbookReader r;
    ASSERT_TRUE(r.Read(Path("c.xlsx")));
    const auto& s = r.Sheets()[0];
    EXPECT_NE(Cell(s, "A10"), nullptr);
    ASSERT_NE(Cell(s, "A19"), nullptr);
    EXPECT_EQ(Cell(s, "A19")->number, 10);
    EXPECT_EQ(Cell(s, "A20"), nullptr);

    // Stopped before the first row: the header and titles only, still saved.
    ASSERT_TRUE(w.Write(Path("d.xlsx"), QStringLiteral("s"), Recording(30), [](std::uint32_t) { return false; }));
    // A callback that refuses at once still leaves a readable file with the header and titles.
    EXPECT_EQ(w.RowsWritten(), 0u);
    ASSERT_TRUE(r.Read(Path("d.xlsx")));
    EXPECT_NE(Cell(r.Sheets()[0], "A9"), nullptr);
    EXPECT_EQ(Cell(r.Sheets()[0], "A10"), nullptr);
}

TEST_F(ReportFile, AddingToAWorkbookKeepsItsEarlierSheets) {
    const QString path = Path("book.xlsx");
    CReportWriter w;
    // The first write creates the workbook, and each later write to the same path is expected to
    // add a sheet.
    ASSERT_TRUE(w.Write(path, QStringLiteral("20261211_093000"), Recording(4)));
    ReportInput second = Recording(2);
    second.name = QStringLiteral("other.qpj");
    ASSERT_TRUE(w.Write(path, QStringLiteral("20261211_100000"), second));
    ASSERT_TRUE(w.Write(path, QStringLiteral("20261211_100000"), second));  // same second: a name of its own

    CWorkbookReader r;
    ASSERT_TRUE(r.Read(path)) << r.Error().toStdString();
    ASSERT_EQ(r.Sheets().size(), 3u);
    EXPECT_EQ(r.Sheets()[0].name, QStringLiteral("20261211_093000"));
    EXPECT_EQ(r.Sheets()[1].name, QStringLiteral("20261211_100000"));
    EXPECT_EQ(r.Sheets()[2].name, QStringLiteral("20261211_100000 (2)"));
    const auto& first = r.Sheets()[0];
    // The first sheet survives the later writes: its header text, time 4 in A13, and power -50.75
    // kept as -50.8 with its format.
    EXPECT_EQ(Cell(first, "A1")->text, QStringLiteral("FileName:20261211_093000.qpj"));
    EXPECT_EQ(Cell(first, "A13")->number, 4);
    EXPECT_DOUBLE_EQ(Cell(first, "B13")->number, -50.8);
    EXPECT_EQ(Cell(first, "B13")->numFormat, QStringLiteral("0.0"));
    EXPECT_EQ(Cell(r.Sheets()[1], "A1")->text, QStringLiteral("FileName:other.qpj"));
    // No temporary is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
}

TEST_F(ReportFile, AForeignWorkbookIsRefusedAndStaysByteForByte) {
    // These workbooks are made with libxlsxwriter and hold a formula, a bold format, a merged
    // range or a set column width. The writer is expected to refuse to add to any of them.
    struct Foreign {
        const char* name;
        void (*fill)(lxw_workbook*, lxw_worksheet*);
    };
    const Foreign kinds[] = {
        {"formula.xlsx", [](lxw_workbook*, lxw_worksheet* ws) { worksheet_write_formula(ws, 0, 0, "=1+2", nullptr); }},
        {"bold.xlsx",
         [](lxw_workbook* wb, lxw_worksheet* ws) {
             lxw_format* bold = workbook_add_format(wb);
             format_set_bold(bold);
             worksheet_write_string(ws, 0, 0, "x", bold);
         }},
        {"merged.xlsx", [](lxw_workbook*, lxw_worksheet* ws) { worksheet_merge_range(ws, 0, 0, 1, 1, "m", nullptr); }},
        {"widths.xlsx", [](lxw_workbook*, lxw_worksheet* ws) { worksheet_set_column(ws, 0, 0, 30, nullptr); }},
    };
    for (const Foreign& k : kinds) {
        const QString path = Path(k.name);
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        k.fill(wb, workbook_add_worksheet(wb, nullptr));
        // workbook_close writes the file, and its bytes are then taken as the baseline.
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
        const QByteArray before = Bytes(path);
        CReportWriter w;
        EXPECT_FALSE(w.Write(path, QStringLiteral("s"), Recording(2))) << k.name;
        // A refusal must leave every byte as it was, not just equivalent contents.
        EXPECT_EQ(Bytes(path), before) << k.name;
    }
    // Not a workbook at all.
    QFile text(Path("notes.xlsx"));
    // A file that is not a zip archive at all is refused too, and it stays unchanged.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    text.close();
    CReportWriter w;
    EXPECT_FALSE(w.Write(Path("notes.xlsx"), QStringLiteral("s"), Recording(1)));
    EXPECT_EQ(Bytes(Path("notes.xlsx")), QByteArray("plain text"));
    // No hidden temporary matching .report-* may be left behind after a refusal.
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList{".report-*"}, QDir::Files | QDir::Hidden), QStringList{});
}

// A new workbook gets the mode the user's umask gives new files; one that gets a sheet
// added keeps the mode it had.
TEST_F(ReportFile, ModeFollowsTheUmaskOrStaysThatOfTheExistingWorkbook) {
    struct Case {
        const char* name;
        mode_t umask;
        std::optional<mode_t> existing;  // the workbook's mode before, when there is one
        mode_t expected;
    };
    // For new files the expected modes are 0666 with the umask's bits cleared, so 022 gives 0644.
    // Existing files keep their mode even under umask 077.
    const Case cases[] = {
        {"new, umask 022", 022, std::nullopt, 0644},
        {"new, umask 002", 002, std::nullopt, 0664},
        {"new, umask 077", 077, std::nullopt, 0600},
        {"existing 0664, umask 077", 077, 0664, 0664},
        {"existing 0640, umask 022", 022, 0640, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path("mode.xlsx");
        // One path serves every case, so it is removed first to make the new cases truly new.
        QFile::remove(path);
        CReportWriter w;
        if (c.existing) {
            // An existing case first creates the workbook with one sheet, then sets the mode under
            // test with chmod.
            ASSERT_TRUE(w.Write(path, QStringLiteral("20261211_093000"), Recording(1))) << w.Error().toStdString();
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *c.existing), 0);
        }
        // umask is process-wide and returns the previous mask. That mask is restored right after
        // the write so later cases and tests are unaffected.
        const mode_t before = ::umask(c.umask);
        const bool written = w.Write(path, QStringLiteral("20261211_100000"), Recording(2));
        ::umask(before);
        ASSERT_TRUE(written) << w.Error().toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
        EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << (st.st_mode & 07777);
        CWorkbookReader r;
        ASSERT_TRUE(r.Read(path)) << r.Error().toStdString();
        // Adding to an existing workbook gives two sheets, while a new one has one.
        EXPECT_EQ(r.Sheets().size(), c.existing ? 2u : 1u);
    }
}

TEST_F(ReportFile, AFolderThatCannotBeWrittenFails) {
    CReportWriter w;
    // The folder named missing does not exist, so nothing can be created there. Write fails and
    // sets an error text.
    EXPECT_FALSE(w.Write(Path("missing/r.xlsx"), QStringLiteral("s"), Recording(2)));
    EXPECT_FALSE(w.Error().isEmpty());
}

}  // namespace
