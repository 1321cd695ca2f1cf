// The file manager's header reader: which headers make a valid pair, and what it reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "Quorel2FileUtil/CQrFileManage.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestIq.h"
#include "QrTestKit/QrTestProject.h"

using namespace qr;
using namespace qrtest;

namespace {

// 2^31 bytes, past the signed 32-bit range, used as the usual IQ size. At 30 MHz it is 17 whole
// seconds.
constexpr std::uint64_t k2GiB = 2147483648ull;
// The table accepts an IQ file of exactly this size and rejects one byte less, so this is the
// least valid IQ size.
constexpr std::uint64_t kMiB = 1048576;

// The example header: 30 MHz at 2.4 GHz, AGC on, IQ file rec.iqq.
QrTestProjectSpec Example() { return QrTestProjectSpec::Canonical("rec.iqq", 30000000, 2400000000u, true, 0); }

// Builds the header text from a spec, so each table row differs from the example only in the field
// it sets or removes.
std::string Header(const QrTestProjectSpec& spec) { return spec.HeaderLine(); }

// Rows are aggregates filled by position, so `{}` placeholders skip earlier optionals to reach
// later ones. Only the optionals a row sets are checked, and they are checked for invalid rows
// too.
struct Row {
    const char* what;
    std::string header;
    std::uint64_t iqBytes;  // of rec.iqq
    bool valid;
    std::optional<std::uint32_t> rate = {};
    std::optional<std::int32_t> rateClass = {};
    std::optional<std::uint32_t> seconds = {};
    std::optional<std::uint32_t> center = {};
    std::optional<std::int32_t> agc = {};
    std::optional<std::int32_t> version = {};
    std::optional<std::int32_t> tracking = {};
};

}  // namespace

TEST(ProjectHeader, Table) {
    // The rows fix the reader's rules. The rate must lie in 1250000..70000000 and the centre in
    // 100000..2700000000, and AGC must be 0 or 1. Version and Tracking are read but not
    // range-checked.
    const std::string ex = Header(Example());
    // Keys match case-sensitively, and unknown keys and empty fields are skipped. Pairs may come
    // in any order. A key accepted twice makes the pair invalid, while a rejected pair can be
    // followed by an accepted one. In the "walk" row the rate stays 10000000 and the version 1,
    // not 30000000 and 9, so nothing after a missing IQ file is read.
    const Row rows[] = {
        {"example", ex, k2GiB, true, 30000000, 1, 17, 2400000000u, 1, 1, 1},
        {"20 MHz", Header(Example().Set("IQ Rate", "20000000")), 2000000000, true, 20000000, 2, 25},
        {"10 MHz is class 0", Header(Example().Set("IQ Rate", "10000000")), k2GiB, true, 10000000, 0, 53},
        {"rate below the least", Header(Example().Set("IQ Rate", "1249999")), k2GiB, false},
        {"rate at the least", Header(Example().Set("IQ Rate", "1250000")), k2GiB, true, 1250000, 2, 429},
        {"rate at the most", Header(Example().Set("IQ Rate", "70000000")), k2GiB, true, 70000000, 2, 7},
        {"rate past 32 bits", Header(Example().Set("IQ Rate", "4304967296")), k2GiB, false},
        {"rate negative", Header(Example().Set("IQ Rate", "-30000000")), k2GiB, false},
        {"centre below the least", Header(Example().Set("Center", "99999")), k2GiB, false},
        {"centre at the least", Header(Example().Set("Center", "100000")), k2GiB, true, {}, {}, {}, 100000},
        {"centre negative", Header(Example().Set("Center", "-5")), k2GiB, false},
        {"centre at the most", Header(Example().Set("Center", "2700000000")), k2GiB, true, {}, {}, {}, 2700000000u},
        {"centre 2^32", Header(Example().Set("Center", "4294967296")), k2GiB, false},
        {"AGC 2", Header(Example().Set("AGC", "2")), k2GiB, false},
        {"AGC 0", Header(Example().Set("AGC", "0")), k2GiB, true, {}, {}, {}, {}, 0},
        {"no $Ver", Header(Example().Remove("$Ver")), k2GiB, false},
        {"no IQ FileName", Header(Example().Remove("IQ FileName")), k2GiB, false},
        {"no IQ Rate", Header(Example().Remove("IQ Rate")), k2GiB, false},
        {"no Center", Header(Example().Remove("Center")), k2GiB, false},
        {"no Tracking", Header(Example().Remove("Tracking")), k2GiB, false},
        {"no AGC", Header(Example().Remove("AGC")), k2GiB, false},
        {"AGC key without value", ex.substr(0, ex.size() - 2), k2GiB, false},
        {"a repeated accepted pair", ex + ",AGC,1", k2GiB, false},
        {"a repeated version", "$Ver,1," + ex, k2GiB, false},
        {"six pairs of one key are not six keys", "$Ver,1,$Ver,1,$Ver,1,$Ver,1,$Ver,1,$Ver,1", k2GiB, false},
        {"a rejected pair then an accepted one", "AGC,2," + ex, k2GiB, true, {}, {}, {}, {}, 1},
        {"unknown pair between known ones", "$Ver,1,Gain Mode,auto,IQ FileName,rec.iqq,IQ Rate,30000000,"
                                            "Center,2400000000,Tracking,1,AGC,1", k2GiB, true},
        {"empty fields", "$Ver,1,,IQ FileName,rec.iqq,,,IQ Rate,30000000,Center,2400000000,Tracking,1,AGC,1,",
         k2GiB, true},
        {"key in other case is skipped alone", "IQ rate,5," + ex, k2GiB, true, 30000000},
        {"only a key in other case", Header(Example().Remove("IQ Rate")) + ",IQ rate,30000000", k2GiB, false},
        {"IQ file one byte short of 1 MiB", ex, kMiB - 1, false},
        {"IQ file of 1 MiB", ex, kMiB, true, {}, {}, 0},
        {"IQ file missing stops the walk", "IQ FileName,gone.iqq,$Ver,9,IQ Rate,30000000", k2GiB, false,
         10000000, {}, {}, {}, {}, 1},
        {"IQ name with a trailing space", Header(Example().Set("IQ FileName", "rec.iqq ")), k2GiB, false},
        {"Tracking before IQ Rate", "$Ver,1,Tracking,1,IQ FileName,rec.iqq,IQ Rate,30000000,Center,2400000000,AGC,1",
         k2GiB, true, 30000000, 1, 17},
        {"IQ Rate before IQ FileName", "$Ver,1,IQ Rate,30000000,IQ FileName,rec.iqq,Center,2400000000,Tracking,1,AGC,1",
         k2GiB, true, 30000000, 1, 17},
        {"version as text", Header(Example().Set("$Ver", "abc")), k2GiB, true, {}, {}, {}, {}, {}, 0},
        {"tracking 5", Header(Example().Set("Tracking", "5")), k2GiB, true, {}, {}, {}, {}, {}, {}, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a fresh folder, so files from one row never make another valid.
        QrTestDir dir;
        QrWriteTestProject(dir / "rec.qpj", [&] {
            QrTestProjectSpec spec;
            // The raw header is written as given, with no canonical fields added.
            spec.rawHeader = row.header;
            return spec;
        }());
        QrWriteSparse(dir / "rec.iqq", row.iqBytes);
        CQrFileManage manage;
        QrProjectInfo_t info;
        // The index passed in is stored even when the header turns out invalid.
        EXPECT_EQ(manage.ReadProjectHeader(dir / "rec.qpj", 3, info), row.valid);
        EXPECT_EQ(info.nIndex, 3);
        // The names and IQ size are only required to be filled in on success.
        if (row.valid) {
            EXPECT_EQ(info.szProjectName, "rec.qpj");
            EXPECT_EQ(info.szIQFileName, "rec.iqq");
            EXPECT_EQ(info.nIQFileSize, row.iqBytes);
        }
        if (row.rate) {
            EXPECT_EQ(info.nIQRate, *row.rate);
        }
        if (row.rateClass) {
            EXPECT_EQ(info.nRateClass, *row.rateClass);
        }
        if (row.seconds) {
            EXPECT_EQ(info.nTotalSeconds, *row.seconds);
        }
        if (row.center) {
            EXPECT_EQ(info.nCenterFreq, *row.center);
        }
        if (row.agc) {
            EXPECT_EQ(info.nAGC, *row.agc);
        }
        if (row.version) {
            EXPECT_EQ(info.nVersion, *row.version);
        }
        if (row.tracking) {
            EXPECT_EQ(info.nTracking, *row.tracking);
        }
    }
}

// A name taken from the header never reaches outside the project's folder, even when
// the file it names exists and is large enough.
TEST(ProjectHeader, HostileIqNamesMakeThePairInvalid) {
    // Every file a hostile name could reach exists and is 2 GiB. If the pair is rejected, it can
    // only be because of the name.
    QrTestDir dir;
    const auto folder = dir / "proj";
    std::filesystem::create_directories(folder / "sub");
    // A folder carrying the IQ extension must not count as an IQ file.
    std::filesystem::create_directories(folder / "dir.iqq");
    QrWriteSparse(dir / "outside.iqq", k2GiB);
    QrWriteSparse(folder / "sub" / "inner.iqq", k2GiB);
    QrWriteSparse(folder / "rec.iqq", k2GiB);
    // These names include absolute and relative escapes, both separators, wildcards, a control
    // character, the dot name, and "./rec.iqq", which names the good file through a separator.
    const std::string names[] = {
        "../outside.iqq", (dir / "outside.iqq").string(), "sub/inner.iqq", "sub\\inner.iqq", "*", "rec.iq?",
        "rec.iqq\x01", ".", "dir.iqq", "./rec.iqq",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        QrWriteTestProject(folder / "rec.qpj", Example().Set("IQ FileName", name));
        CQrFileManage manage;
        QrProjectInfo_t info;
        EXPECT_FALSE(manage.ReadProjectHeader(folder / "rec.qpj", -1, info));
        // A rejected name is not left behind in the result.
        EXPECT_TRUE(info.szIQFileName.empty());
    }
}

// The accepted forms are UTF-16LE with or without a BOM and UTF-8 with a BOM. LF, CR LF and CR CR
// LF endings all work, with or without a final line end. UTF-16BE and ANSI are refused.
TEST(ProjectHeader, EncodingsAndLineEnds) {
    struct Case {
        QrTestEncoding encoding;
        QrTestLineEnd end;
        bool finalEnd;
        bool valid;
    } cases[] = {
        {QrTestEncoding::Utf16LeBom, QrTestLineEnd::CrLf, true, true},
        {QrTestEncoding::Utf16LeBom, QrTestLineEnd::Lf, true, true},
        {QrTestEncoding::Utf16LeBom, QrTestLineEnd::CrCrLf, true, true},
        {QrTestEncoding::Utf16LeBom, QrTestLineEnd::CrLf, false, true},
        {QrTestEncoding::Utf16LeNoBom, QrTestLineEnd::CrLf, true, true},
        {QrTestEncoding::Utf8Bom, QrTestLineEnd::Lf, true, true},
        {QrTestEncoding::Utf8Bom, QrTestLineEnd::CrCrLf, true, true},
        // The utility has no reading of its own for these: they are not listed.
        {QrTestEncoding::Utf16BeBom, QrTestLineEnd::CrLf, true, false},
        {QrTestEncoding::Ansi, QrTestLineEnd::CrLf, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.encoding) << "/" << static_cast<int>(c.end));
        QrTestDir dir;
        QrTestProjectSpec spec = QrTestProjectSpec::Canonical("rec.iqq", 30000000, 2400000000u, true, 3);
        spec.encoding = c.encoding;
        spec.lineEnd = c.end;
        spec.finalLineEnd = c.finalEnd;
        QrWriteTestProject(dir / "rec.qpj", spec);
        QrWriteSparse(dir / "rec.iqq", k2GiB);
        CQrFileManage manage;
        QrProjectInfo_t info;
        // A valid read must yield the header's AGC of 1 and 2 GiB / (4 * 30000000) = 17 seconds.
        EXPECT_EQ(manage.ReadProjectHeader(dir / "rec.qpj", 0, info), c.valid);
        if (c.valid) {
            EXPECT_EQ(info.nAGC, 1);
            EXPECT_EQ(info.nTotalSeconds, 17u);
        }
    }
}

TEST(ProjectHeader, EmptyUnreadableAndLongNamedFiles) {
    QrTestDir dir;
    QrWriteSparse(dir / "rec.iqq", k2GiB);
    CQrFileManage manage;

    // The table stores the index even for an unparseable header. A path that cannot be read as a
    // file, here a missing file or a folder, leaves the whole struct as it was.
    QrProjectInfo_t untouched;
    untouched.nIndex = 42;
    untouched.szProjectName = "kept";
    EXPECT_FALSE(manage.ReadProjectHeader(dir / "missing.qpj", 0, untouched));
    EXPECT_EQ(untouched.nIndex, 42);
    EXPECT_EQ(untouched.szProjectName, "kept");
    EXPECT_FALSE(manage.ReadProjectHeader(dir.Path(), 0, untouched));
    EXPECT_EQ(untouched.nIndex, 42);

    // An empty file and a file holding only a UTF-16LE BOM both have no header line to read.
    QrWriteFileBytes(dir / "empty.qpj", "");
    QrWriteFileBytes(dir / "bom.qpj", "\xFF\xFE");
    QrProjectInfo_t info;
    EXPECT_FALSE(manage.ReadProjectHeader(dir / "empty.qpj", 0, info));
    EXPECT_FALSE(manage.ReadProjectHeader(dir / "bom.qpj", 0, info));

    // Names well past 99 characters are kept whole.
    const std::string base(150, 'n');
    QrWriteSparse(dir / (base + ".iqq"), k2GiB);
    // The IQ name here is a valid plain name of 154 characters.
    QrWriteTestProject(dir / (base + ".qpj"), Example().Set("IQ FileName", base + ".iqq"));
    ASSERT_TRUE(manage.ReadProjectHeader(dir / (base + ".qpj"), 0, info));
    EXPECT_EQ(info.szProjectName, base + ".qpj");
    EXPECT_EQ(info.szIQFileName, base + ".iqq");
}
