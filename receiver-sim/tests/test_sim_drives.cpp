// The stand-in's drive folders: how receiver paths map to files, and that no path from
// the network leaves its drive; the records it sends; the pairs it writes and reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Quorel2FileUtil/CQrFileManage.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestProject.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrText.h"
#include "receiversim/CSimDrives.h"
#include "receiversim/CSimPlayFile.h"
#include "receiversim/CSimRecordWriter.h"
#include "receiversim/CSimSignal.h"
#include "receiversim/SimRecords.h"

using namespace qrsim;
namespace fs = std::filesystem;

namespace {

// Drive numbers count from A as 0: C is 2, D is 3, and an 'e' folder becomes drive 4 below.
constexpr std::uint32_t kC = 2, kD = 3;

class SimDrives : public ::testing::Test {
protected:
    // Opens drives C and D under root. It then puts a file outside the drives folder and adds two
    // links in D: link-out leads out to that file's folder, and link-in points back into D's
    // QuorelData. The resolve test needs both.
    void SetUp() override {
        root = dir.Path() / "drives";
        std::string why;
        ASSERT_TRUE(drives.Open(root, {kC, kD}, &why)) << why;
        outside = dir.Path() / "outside";
        fs::create_directories(outside);
        qrtest::QrWriteFileBytes(outside / "secret.txt", "keep");
        fs::create_directory_symlink(outside, root / "D" / "link-out");
        fs::create_directory_symlink(root / "D" / "QuorelData", root / "D" / "link-in");
    }
    // Declared first, so it is destroyed last, after drives has let go of the folder.
    qrtest::QrTestDir dir{"simdrives"};
    fs::path root, outside;
    CSimDrives drives;
};

}  // namespace

TEST_F(SimDrives, ReceiverPathsMapIntoTheirDriveAndNeverOutOfIt) {
    // canonical needs the folder to exist, so Open must already have created D's Record folder.
    const fs::path record = fs::canonical(root / "D" / "QuorelData" / "Record");
    struct Case {
        const char* path;
        bool wildcard;
        std::optional<fs::path> expected;  // relative to the drives folder; none: refused
        const char* pattern = "";
    } cases[] = {
        {"D:\\QuorelData\\Record\\a.qpj", false, fs::path("D/QuorelData/Record/a.qpj")},
        {"d:/quoreldata/RECORD/", false, fs::path("D/QuorelData/Record")},  // names match without case
        {"D:\\", false, fs::path("D")},
        {"D:", false, fs::path("D")},
        {"C:\\QuorelData\\.\\Record\\\\b.iqq", false, fs::path("C/QuorelData/Record/b.iqq")},
        {"D:\\link-in\\Record\\x.qpj", false, fs::path("D/QuorelData/Record/x.qpj")},  // a link that stays inside
        {"D:\\QuorelData\\Record\\s_s*.*", true, fs::path("D/QuorelData/Record"), "s_s*.*"},
        {"D:\\..\\C\\x", false, std::nullopt},
        {"D:\\QuorelData\\..\\..\\outside\\secret.txt", false, std::nullopt},
        {"D:\\QuorelData\\...\\x", false, std::nullopt},
        {"D:\\link-out\\secret.txt", false, std::nullopt},  // a link that leads out
        {"D:\\link-out", false, std::nullopt},
        {"D:QuorelData", false, std::nullopt},
        {"\\\\server\\share\\x", false, std::nullopt},
        {"/etc/passwd", false, std::nullopt},
        {"\\etc\\passwd", false, std::nullopt},
        {"Z:\\x", false, std::nullopt},  // no such drive
        {"E:\\x", false, std::nullopt},
        {"D:\\a:b", false, std::nullopt},
        {"D:\\a\x01" "b", false, std::nullopt},
        {"D:\\a|b", false, std::nullopt},
        {"D:\\QuorelData\\Record\\a*.qpj", false, std::nullopt},  // wildcards only where asked for
        {"D:\\Quorel*\\Record\\a.qpj", true, std::nullopt},       // and only in the last name
        {"", false, std::nullopt},
    };
    // ASSERT_EQ inside the loop ends the whole test at the first path that is accepted or refused
    // wrongly; SCOPED_TRACE names that path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto r = drives.Resolve(c.path, c.wildcard);
        ASSERT_EQ(r.has_value(), c.expected.has_value());
        if (!r) continue;
        // Compared after weakly_canonical, so the link-in case must land on the real QuorelData
        // folder.
        EXPECT_EQ(r->path, fs::weakly_canonical(root / *c.expected));
        EXPECT_EQ(r->pattern, c.pattern);
    }
    EXPECT_EQ(*drives.RecordFolder(kD), record);
    EXPECT_EQ(drives.WindowsPath(kD, record / "a.qpj"), "D:\\QuorelData\\Record\\a.qpj");
    // None of the refused paths may have changed the file outside the drives.
    EXPECT_EQ(qrtest::QrReadFileBytes(outside / "secret.txt"), "keep");
}

TEST_F(SimDrives, DrivesWildcardsAndTheSamePlaceOnAnotherDrive) {
    EXPECT_EQ(drives.Drives(), (std::vector<std::uint32_t>{kC, kD}));
    // The single-letter 'e' folder joins as drive 4; "EX" has two letters and is no drive.
    fs::create_directory(root / "e");  // a lower-case letter folder is a drive too
    fs::create_directory(root / "EX");
    EXPECT_EQ(drives.Drives(), (std::vector<std::uint32_t>{kC, kD, 4}));
    EXPECT_EQ(CSimDrives::RecordFolderText(kD), "D:\\QuorelData\\Record\\");

    struct Match {
        const char* pattern;
        const char* name;
        bool matches;
    } matches[] = {
        {"*.qpj", "a.QPJ", true},         {"name_s*.*", "name_s1_record_0.iqq", true},
        {"name_s*.*", "name_t1.iqq", false}, {"a?c", "abc", true},
        {"a?c", "ac", false},             {"*", "", true},
        {"bbr_record_*.*", "bbr_record_0001.qpj", true}, {"x*", "y", false},
        {"*a*b", "xxaxxb", true},         {"*a*b", "xxaxxbc", false},
    };
    // Matching ignores case ("*.qpj" matches "a.QPJ"), and '?' takes exactly one character ("ac"
    // fails "a?c"). '*' may match nothing. "*a*b" fails "xxaxxbc" because the text after the last
    // '*' must end the name.
    for (const Match& m : matches) {
        EXPECT_EQ(CSimDrives::MatchWildcard(m.pattern, m.name), m.matches) << m.pattern << " " << m.name;
    }

    fs::create_directories(root / "C" / "quoreldata");  // an existing folder of another case is used
    const fs::path source = *drives.RecordFolder(kD) / "a.qpj";
    const auto target = drives.OnDrive(source, kD, kC);
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, fs::weakly_canonical(root / "C" / "QuorelData" / "Record" / "a.qpj"));
    // A path outside every drive has no counterpart on another drive.
    EXPECT_FALSE(drives.OnDrive(outside / "secret.txt", kD, kC));
}

TEST_F(SimDrives, ConfiguredSizesShrinkByWhatIsWritten) {
    constexpr std::uint64_t kGB = 1ull << 30, kMB = 1ull << 20;
    qrtest::QrWriteFileBytes(*drives.RecordFolder(kD) / "old.iqq", std::string(kMB, 'x'));
    // Free space starts at 2 GB when configured and drops by what is written after that. Writing 3
    // MB gives 2 GB − 3 MB. Removing the 1 MB file that was there before gives 2 GB − (3 MB − 1
    // MB) = 2 GB − 2 MB. C is counted on its own and stays at 2 GB.
    drives.ConfigureDisk(10 * kGB, 2 * kGB);
    EXPECT_EQ(drives.DiskSpace(kD).total, 10 * kGB);
    EXPECT_EQ(drives.DiskSpace(kD).free, 2 * kGB);  // what was there before counts as used already
    qrtest::QrWriteFileBytes(*drives.RecordFolder(kD) / "new.iqq", std::string(3 * kMB, 'x'));
    EXPECT_EQ(drives.DiskSpace(kD).free, 2 * kGB - 3 * kMB);
    EXPECT_EQ(drives.DiskSpace(kC).free, 2 * kGB);
    fs::remove(*drives.RecordFolder(kD) / "old.iqq");
    EXPECT_EQ(drives.DiskSpace(kD).free, 2 * kGB - 2 * kMB);
    drives.UseRealDisk();
    EXPECT_GT(drives.DiskSpace(kD).total, 0u);
    // Drive 7 (H) was never opened, so it reports a total of zero.
    EXPECT_EQ(drives.DiskSpace(7).total, 0u);  // no such drive
}

TEST(SimDriveScratch, AScratchFolderGoesWithItsOwner) {
    fs::path root;
    {
        CSimDrives drives;
        // An empty root makes Open create a scratch folder of its own, which goes away when drives
        // is destroyed. A null `why` is accepted.
        ASSERT_TRUE(drives.Open({}, {kD}, nullptr));
        root = drives.Root();
        EXPECT_TRUE(fs::is_directory(root / "D" / "QuorelData" / "Record"));
    }
    EXPECT_FALSE(fs::exists(root));
}

TEST(SimRecords, RecordsAreWrittenFieldByFieldAtTheirOffsets) {
    SimFileInfo info;
    info.name = "take1.qpj";
    // 0x1'0000'0002 needs more than 32 bits, so the size field must keep all 64.
    info.sizeBytes = 0x1'0000'0002ull;
    info.iqRate = 30'000'000;
    info.bandType = 1;
    info.centerHz = 2'400'000'000u;
    info.seconds = 3661;
    info.agc = 1;
    info.fileTime = 133'000'000'000'000'000ull;
    info.note = "event";
    const auto r = EncodeFileRecord(info);
    ASSERT_TRUE(r);
    EXPECT_EQ(qr::QrUtf16LeToUtf8({r->data() + kFileNameOffset, 2 * kFileNameUnits}), "take1.qpj");
    EXPECT_EQ(qr::GetLE64(r->data() + kFileSizeOffset), info.sizeBytes);
    EXPECT_EQ(qr::GetLE32(r->data() + kFileRateOffset), info.iqRate);
    EXPECT_EQ(qr::GetLE32(r->data() + kFileBandOffset), 1u);
    EXPECT_EQ(qr::GetLE32(r->data() + kFileCenterOffset), info.centerHz);
    EXPECT_EQ(qr::GetLE32(r->data() + kFileSecondsOffset), 3661u);
    EXPECT_EQ(qr::GetLE32(r->data() + kFileAgcOffset), 1u);
    EXPECT_EQ(qr::GetLE64(r->data() + kFileTimeOffset), info.fileTime);
    EXPECT_EQ(qr::QrUtf16LeToUtf8({r->data() + kFileNoteOffset, 2 * kFileNoteUnits}), "event");

    // A name of kFileNameUnits characters leaves no unit for the terminator and is refused; one
    // character fewer fits.
    info.name = std::string(kFileNameUnits, 'n');  // no room for the terminator
    EXPECT_FALSE(EncodeFileRecord(info));
    info.name.pop_back();
    EXPECT_TRUE(EncodeFileRecord(info));
    // Malformed: the name fills its field without a terminator.
    const auto bad = EncodeFileRecord(info, true);
    ASSERT_TRUE(bad);
    for (std::size_t u = 0; u < kFileNameUnits; ++u) EXPECT_NE(qr::GetLE16(bad->data() + kFileNameOffset + 2 * u), 0);

    const auto folder = EncodeFolderRecord(0xFFFF0000, "D:\\");
    ASSERT_TRUE(folder);
    EXPECT_EQ(qr::GetLE32(folder->data()), 0xFFFF0000u);
    EXPECT_EQ(qr::QrUtf16LeToUtf8({folder->data() + kFolderNameOffset, 2 * kFolderNameUnits}), "D:\\");

    std::vector<std::uint8_t> request(kListRequestSize, 0);
    qr::PutLE32(request.data(), 42);
    const auto path = qr::QrUtf8ToUtf16Le("D:\\QuorelData\\", false);
    std::copy(path.begin(), path.end(), request.begin() + kListRequestPathOffset);
    const SimListRequest decoded = DecodeListRequest(request);
    EXPECT_EQ(decoded.treeItem, 42u);
    EXPECT_EQ(decoded.path, "D:\\QuorelData\\");
    // A request cut to 10 bytes decodes only the path units that arrived, here the first three.
    request.resize(10);  // cut short: what arrived is read, nothing beyond
    EXPECT_EQ(DecodeListRequest(request).path, "D:\\");

    std::vector<std::uint8_t> event(kBBRecEventSize, 0);
    qr::PutLE32(event.data(), 7);
    qr::PutLE32(event.data() + kBBRecEventStampOffset, 3);
    // The event's values are doubles; the second starts 8 bytes into the values field.
    qr::PutLEDouble(event.data() + kBBRecEventValuesOffset + 8, -30.5);
    const auto e = DecodeBBRecEvent(event);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, 7u);
    EXPECT_EQ(e->unit, 3u);
    EXPECT_EQ(e->values[1], -30.5);
    // One byte short of kBBRecEventSize, and the event is refused.
    event.pop_back();
    EXPECT_FALSE(DecodeBBRecEvent(event));

    SimEvtStatus s;
    s.total = 1;
    // Above 32 bits, so the 64-bit field at byte 48 must keep all of it; eventFiles is a 32-bit
    // word at byte 64.
    s.eventAvailable = 0x1234'5678'9ull;
    s.eventFiles = 5;
    const auto status = EncodeEvtStatus(s);
    EXPECT_EQ(qr::GetLE64(status.data()), 1u);
    EXPECT_EQ(qr::GetLE64(status.data() + 48), s.eventAvailable);
    EXPECT_EQ(qr::GetLE32(status.data() + 64), 5u);
}

TEST(SimPairs, AWrittenPairReadsBackAndOpensInTheFileUtility) {
    qrtest::QrTestDir dir("simpair");
    SimOptions options;
    CSimSignal signal(options);
    constexpr std::uint32_t kRate = 1'250'000;  // the smallest rate the utility lists
    const auto& pattern = signal.IqPattern(kRate);
    CSimRecordWriter writer;
    ASSERT_EQ(writer.Create(dir.Path(), "take", kRate, 474'000'000, true), 0);
    CSimRecordWriter second;
    // Create returns an errno-style code: 0 on success, and EEXIST when a pair of that name is
    // already there.
    EXPECT_EQ(second.Create(dir.Path(), "take", kRate, 474'000'000, true), EEXIST);  // never over a pair
    for (int s = 1; s <= 2; ++s) {
        // Each call appends one second: its power line, its GPS line and 4 × kRate bytes of
        // samples, since a sample is 4 bytes and a second holds kRate of them.
        ASSERT_EQ(writer.AppendSecond("$GAIN,1.5,POWER,-40.00,AGC,1,TIME," + std::to_string(s),
                                      "$GPRMC,100000.000,A,4807.0380,N,01131.0000,E,19.4,45.0,010124,,,A", pattern,
                                      4ull * kRate),
                  0);
    }
    ASSERT_EQ(writer.Close(), 0);

    qr::CQrFileManage manager;
    manager.ScanFolder(dir.Path());
    // The file utility's own scan must find exactly one project carrying the written rate, center
    // frequency, two seconds and AGC.
    ASSERT_EQ(manager.m_vecProject.size(), 1u);
    EXPECT_EQ(manager.m_vecProject[0].szIQFileName, "take.iqq");
    EXPECT_EQ(manager.m_vecProject[0].nIQRate, kRate);
    EXPECT_EQ(manager.m_vecProject[0].nCenterFreq, 474'000'000u);
    EXPECT_EQ(manager.m_vecProject[0].nTotalSeconds, 2u);
    EXPECT_EQ(manager.m_vecProject[0].nAGC, 1);

    CSimPlayFile play;
    std::string why;
    ASSERT_TRUE(play.Open(dir / "take.qpj", &why)) << why;
    EXPECT_EQ(play.Seconds(), 2u);
    ASSERT_EQ(play.PowerLines().size(), 2u);
    EXPECT_EQ(play.PowerLines()[1], "$GAIN,1.5,POWER,-40.00,AGC,1,TIME,2");
    EXPECT_EQ(play.GpsLines()[0].rfind("$GPRMC,", 0), 0u);
    std::vector<std::uint8_t> samples;
    play.ReadSamples(0, 4, samples);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), pattern.begin()));
    // Four samples from index 2 × kRate − 1: the last real sample takes 4 bytes, and the three
    // past the end fill the other 12 bytes with zeros.
    play.ReadSamples(2ull * kRate - 1, 4, samples);  // the last sample, then zeros past the end
    EXPECT_EQ(std::count(samples.begin() + 4, samples.end(), 0), 12);

    // A file without a valid header makes both Open and ReadHeader fail.
    qrtest::QrWriteFileBytes(dir / "bad.qpj", "no header here");
    EXPECT_FALSE(play.Open(dir / "bad.qpj", &why));
    EXPECT_FALSE(CSimPlayFile::ReadHeader(dir / "bad.qpj"));
}
