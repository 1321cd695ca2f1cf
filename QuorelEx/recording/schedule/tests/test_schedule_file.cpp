// Schedule files: the bytes of each generation at their offsets, and what a load makes
// of files that are short, foreign, of the other generation or hold more than they say.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QrTestKit/QrTestDir.h"
#include "ScheduleTestEntries.h"
#include "schedule/CScheduleFile.h"

using namespace qrex;
namespace fs = std::filesystem;
using qrtest::QrReadFileBytes;
using qrtest::QrWriteFileBytes;

namespace {

constexpr std::uint32_t kGen1Catalog = 1;
constexpr std::uint32_t kGen2Catalog = 9;

// Writes the low `bytes` bytes of v little-endian from offset at. The string must already be long
// enough.
void Put(std::string& b, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The generation picks which fields are set: bandwidth index and pre-amp for 0, RF port and IQ
// rate for 1.
ScheduleEntry_t Sample(std::uint32_t generation) {
    ScheduleEntry_t e;
    e.generation = generation;
    e.startYear = 2026, e.startMonth = 12, e.startDay = 24, e.startHour = 7, e.startMinute = 30, e.startSecond = 5;
    e.endYear = 2026, e.endMonth = 12, e.endDay = 24, e.endHour = 8, e.endMinute = 0, e.endSecond = 5;
    e.duration = 1800;
    e.size = 51'498;
    e.writeMode = SCHEDULE_FULL_OVER_WRITE;
    e.dayMode = SCHEDULE_EVERY_DAY;
    e.frequency = 474'000'000;
    e.range = -205;
    e.agc = 1;
    e.agcSpeed = 300;
    if (generation == 0) {
        e.bandwidthIndex = 1;
        e.preAmp = 1;
    } else {
        e.rfPort = 2;
        e.iqRate = 30'000'000;
    }
    SetScheduleNameUtf8(e, "Ab");
    return e;
}

// The file as the format says it must look, written out by hand.
std::string Golden(std::uint32_t generation) {
    // A 1024-byte header holds the magic, generation and record count at offsets 0, 4 and 8, with
    // the rest zero. Records are 296 bytes for generation 0 and 304 for generation 1.
    const std::size_t record = generation == 0 ? 296 : 304;
    std::string b(1024 + record, '\0');
    Put(b, 0, 0xEAEA1234, 4);
    Put(b, 4, generation, 4);
    Put(b, 8, 1, 4);
    const std::size_t r = 1024;
    // Twelve 4-byte date fields, start then end, fill offsets 0–47. The duration follows as 8
    // bytes at 48, then size, write mode and day mode.
    const int date[] = {2026, 12, 24, 7, 30, 5, 2026, 12, 24, 8, 0, 5};
    for (int i = 0; i < 12; ++i) Put(b, r + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(date[i]), 4);
    Put(b, r + 48, 1800, 8);
    Put(b, r + 56, 51'498, 4);
    Put(b, r + 60, 2, 4);
    Put(b, r + 64, 1, 4);
    std::size_t name = 0;
    if (generation == 0) {
        Put(b, r + 68, 474'000'000, 4);
        // The range is a 16-bit two's-complement value: 0x10000 − 205 = 0xFF33. The two bytes
        // after it stay zero.
        Put(b, r + 72, 0xFF33, 2);  // -205
        Put(b, r + 76, 1, 4);
        Put(b, r + 80, 1, 4);
        Put(b, r + 84, 1, 4);
        Put(b, r + 88, 300, 4);
        name = r + 92;
    } else {
        // The generation-1 layout moves the frequency to 72 and the range to 76. It puts the IQ
        // rate at 84 and leaves 80 and 88 zero, so the name starts at 100 instead of 92.
        Put(b, r + 68, 2, 4);
        Put(b, r + 72, 474'000'000, 4);
        Put(b, r + 76, 0xFF33, 2);
        Put(b, r + 84, 30'000'000, 4);
        Put(b, r + 92, 1, 4);
        Put(b, r + 96, 300, 4);
        name = r + 100;
    }
    // The name is UTF-16LE units, and the zeroed bytes after them act as its terminator.
    Put(b, name, 'A', 2);
    Put(b, name + 2, 'b', 2);
    return b;
}

// A header of `size` bytes. Below 12 bytes it stays all zero and serves only to test truncated
// headers.
std::string Header(std::uint32_t magic, std::uint32_t generation, std::uint32_t count, std::size_t size = 1024) {
    std::string b(size, '\0');
    if (size >= 12) {
        Put(b, 0, magic, 4);
        Put(b, 4, generation, 4);
        Put(b, 8, count, 4);
    }
    return b;
}

}  // namespace

TEST(ScheduleFile, EachGenerationIsWrittenFieldByFieldAndReadBack) {
    qrtest::QrTestDir dir("qrs");
    for (std::uint32_t gen : {0u, 1u}) {
        const fs::path path = dir / ("gen" + std::to_string(gen) + ".qrs");
        ASSERT_EQ(CScheduleFile::Write(path, gen, {Sample(gen)}), ScheduleFileResult::Ok);
        EXPECT_EQ(QrReadFileBytes(path), Golden(gen)) << "generation " << gen;
        // Each file is read back with the catalog of its own generation, so the load must succeed
        // and replace the list.
        const ScheduleLoad load = CScheduleFile::Read(path, gen == 0 ? kGen1Catalog : kGen2Catalog);
        ASSERT_EQ(load.result, ScheduleFileResult::Ok);
        EXPECT_TRUE(load.replacesList);
        ASSERT_EQ(load.entries.size(), 1u);
        EXPECT_EQ(load.entries[0], Sample(gen));
    }
    // Only the generation asked for is written: a generation-0 entry saved for a
    // second-generation receiver takes the 304-byte layout.
    const fs::path mixed = dir / "mixed.qrs";
    // The generation comes from the catalog, not from the entries, so two entries give 1024 + 2 ×
    // 304 bytes.
    ASSERT_EQ(CScheduleFile::Write(mixed, CScheduleFile::GenerationFor(kGen2Catalog), {Sample(0), Sample(1)}),
              ScheduleFileResult::Ok);
    EXPECT_EQ(fs::file_size(mixed), 1024u + 2 * 304u);
}

TEST(ScheduleFile, SavesReplaceTheFileWholeOrNotAtAll) {
    qrtest::QrTestDir dir("qrs");
    const fs::path path = dir / "QuorelRecordSchedule.qrs";
    ASSERT_EQ(CScheduleFile::Write(path, 1, {Sample(1), Sample(1), Sample(1)}), ScheduleFileResult::Ok);
    // Rewriting a three-record file with one record must leave exactly the one-record bytes. No
    // tail of the older, longer file may remain.
    ASSERT_EQ(CScheduleFile::Write(path, 1, {Sample(1)}), ScheduleFileResult::Ok);
    EXPECT_EQ(QrReadFileBytes(path), Golden(1));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);  // no temporary left

    // A path in a folder that does not exist must fail with WriteFailed.
    EXPECT_EQ(CScheduleFile::Write(dir / "missing" / "x.qrs", 1, {Sample(1)}), ScheduleFileResult::WriteFailed);
    EXPECT_EQ(ScheduleFileResultText(ScheduleFileResult::WriteFailed), "File Wrtie Error");
}

TEST(ScheduleFile, LoadTable) {
    qrtest::QrTestDir dir("qrs");
    std::string twoOfThree = Golden(1);
    Put(twoOfThree, 8, 3, 4);
    twoOfThree += Golden(1).substr(1024);
    std::string unterminated = Golden(0);
    for (std::size_t i = 0; i < 102; ++i) Put(unterminated, 1024 + 92 + 2 * i, 'n', 2);
    std::string shortRecord = Golden(1);
    // A valid header with an incomplete record, a count above the records present, or a count of
    // 0xFFFFFFFF gives OpenFailed. replacesList is still true and no entries are returned.
    shortRecord.resize(shortRecord.size() - 1);

    const struct Case {
        const char* what;
        std::string bytes;
        std::uint32_t catalog;
        ScheduleFileResult result;
        bool replacesList;
        std::size_t entries;
    } cases[] = {
        {"generation 1 on a second-generation receiver", Golden(1), kGen2Catalog, ScheduleFileResult::Ok, true, 1},
        {"bad magic", Header(0xEAEA1235, 1, 0), kGen2Catalog, ScheduleFileResult::InvalidHeader, false, 0},
        {"empty file", "", kGen2Catalog, ScheduleFileResult::InvalidHeader, false, 0},
        {"11 bytes", Header(0xEAEA1234, 1, 0, 11), kGen2Catalog, ScheduleFileResult::InvalidHeader, false, 0},
        {"12 bytes, no records", Header(0xEAEA1234, 1, 0, 12), kGen2Catalog, ScheduleFileResult::Ok, true, 0},
        {"12 bytes announcing one record", Header(0xEAEA1234, 1, 1, 12), kGen2Catalog,
         ScheduleFileResult::OpenFailed, true, 0},
        {"count 3, two records", twoOfThree, kGen2Catalog, ScheduleFileResult::OpenFailed, true, 0},
        {"last record a byte short", shortRecord, kGen2Catalog, ScheduleFileResult::OpenFailed, true, 0},
        {"count of four billion", Header(0xEAEA1234, 1, 0xFFFFFFFF) + Golden(1).substr(1024), kGen2Catalog,
         ScheduleFileResult::OpenFailed, true, 0},
        {"generation 0 file, second-generation receiver", Golden(0), kGen2Catalog,
         ScheduleFileResult::DeviceGen2File1, false, 0},
        {"generation 1 file, first-generation receiver", Golden(1), kGen1Catalog,
         ScheduleFileResult::DeviceGen1File2, false, 0},
        {"generation 2", Header(0xEAEA1234, 2, 1) + Golden(1).substr(1024), kGen2Catalog,
         ScheduleFileResult::InvalidHeader, false, 0},
        {"name without terminator", unterminated, kGen1Catalog, ScheduleFileResult::Ok, true, 1},
    };
    // The same path is overwritten for each case, so no case reads another case's bytes.
    for (const Case& c : cases) {
        const fs::path path = dir / "case.qrs";
        QrWriteFileBytes(path, c.bytes);
        const ScheduleLoad load = CScheduleFile::Read(path, c.catalog);
        EXPECT_EQ(load.result, c.result) << c.what;
        EXPECT_EQ(load.replacesList, c.replacesList) << c.what;
        EXPECT_EQ(load.entries.size(), c.entries) << c.what;
    }
    QrWriteFileBytes(dir / "case.qrs", unterminated);
    EXPECT_EQ(ScheduleNameUtf8(CScheduleFile::Read(dir / "case.qrs", kGen1Catalog).entries.at(0)), std::string(102, 'n'));
    // Both a missing file and a directory given as the path fail to open.
    EXPECT_EQ(CScheduleFile::Read(dir / "none.qrs", kGen1Catalog).result, ScheduleFileResult::OpenFailed);
    EXPECT_EQ(CScheduleFile::Read(dir.Path(), kGen1Catalog).result, ScheduleFileResult::OpenFailed);

    EXPECT_EQ(ScheduleFileResultText(ScheduleFileResult::DeviceGen2File1),
              "Device : Quorel2.0\nSchedule File : Quorel1.0\n Invalid Ver.");
    EXPECT_EQ(ScheduleFileResultText(ScheduleFileResult::DeviceGen1File2),
              "Device : Quorel1.0\nSchedule File : Quorel2.0\n Invalid Ver.");
    EXPECT_EQ(ScheduleFileResultText(ScheduleFileResult::InvalidHeader), "Invalid Header");
    EXPECT_EQ(ScheduleFileResultText(ScheduleFileResult::OpenFailed), "File Open Error");
}
