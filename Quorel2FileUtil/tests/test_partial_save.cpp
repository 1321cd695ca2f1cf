// Partial save: the cut pair byte for byte, the kept power lines, stop, failures and
// the refusal to write over a source file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "Quorel2FileUtil/CQrFileManage.h"
#include "Quorel2FileUtil/CQrPartialSaveJob.h"
#include "Quorel2FileUtil/QrFileOps.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestFault.h"
#include "QrTestKit/QrTestIq.h"
#include "QrTestKit/QrTestProject.h"

using namespace qr;
using namespace qrtest;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRate = 1250000;  // the least rate: 5 MB a second
constexpr std::uint32_t kCenter = 433920000;
// Four bytes per sample gives 4 × 1,250,000 = 5,000,000 bytes a second, so second s of the IQ file
// starts at byte s × 5,000,000.
constexpr std::uint64_t kBytesPerSecond = 4ull * kRate;
constexpr int kSeconds = 5;

// Sets a copy's TIME field to index and formats its power line; a cut writes TIME minus
// fromSecond, so source TIME 3 cut from second 1 becomes 2.
std::string Renumbered(QrTestSecond second, int index) {
    second.time = std::to_string(index);
    return second.PowerLine();
}

// Each test starts with a five-second source pair, rec.qpj and rec.iqq, and info_ holds its parsed
// header.
class PartialSave : public testing::Test {
protected:
    void SetUp() override {
        pair_ = QrWriteTestPair(dir_.Path(), "rec", kRate, kCenter, kSeconds);
        // The test stops here if the source header can't be read.
        ASSERT_TRUE(manage_.ReadProjectHeader(pair_.project, 0, info_));
    }

    // Builds a request that cuts IQ bytes from × 5,000,000 up to to × 5,000,000 into base.qpj and
    // base.iqq in the test folder; replaceExisting is left unset, and the TargetExists row below
    // shows that this does not replace.
    QrPartialSaveInput Input(int from, int to, const std::string& base = "cut") const {
        QrPartialSaveInput in;
        in.sourceProject = pair_.project;
        in.sourceIq = pair_.iq;
        in.newProject = dir_ / (base + ".qpj");
        in.newIq = dir_ / (base + ".iqq");
        in.project = info_;
        in.fromSecond = from;
        in.toSecond = to;
        return in;
    }

    // The header a cut should start with: the new IQ name plus the source's rate, centre and AGC
    // flag.
    std::string Header(const std::string& iqName = "cut.iqq") const {
        return QrFormatProjectHeader(iqName, kRate, kCenter, info_.nAGC != 0);
    }

    QrTestDir dir_;
    QrTestPair pair_;
    CQrFileManage manage_;
    QrProjectInfo_t info_;
};

}  // namespace

TEST_F(PartialSave, CutsTheRangeByteForByte) {
    // Seconds 1 to 3 keep source TIME 2 and 3, IQ bytes 5,000,000 to 15,000,000, checked against
    // the pattern at their source offset.
    CQrPartialSaveJob job(Input(1, 3));
    const QrJobResult result = job.Run();
    ASSERT_EQ(result.status, QrJobStatus::Completed) << result.Describe();
    EXPECT_EQ(QrFindPatternMismatch(dir_ / "cut.iqq", kBytesPerSecond * 1, kBytesPerSecond * 2), -1);
    const auto& s = pair_.spec.seconds;
    EXPECT_EQ(QrReadProjectLines(dir_ / "cut.qpj"),
              (std::vector<std::string>{Header(), Renumbered(s[1], 1), s[1].GpsLine(), Renumbered(s[2], 2),
                                        s[2].GpsLine()}));
    EXPECT_EQ(job.Percent(), 100);
    // Both counts equal the two seconds, 10,000,000 bytes.
    EXPECT_EQ(job.BytesWritten(), kBytesPerSecond * 2);
    EXPECT_EQ(job.ByteCount(), kBytesPerSecond * 2);

    // Nothing else is left in the folder, and the new pair lists with its length.
    std::vector<std::string> names;
    // Only the two cut files are new; nothing else is left in the folder.
    for (const auto& [name, state] : QrSnapshotFolder(dir_.Path())) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"cut.iqq", "cut.qpj", "rec.iqq", "rec.qpj"}));
    // The scan lists cut.qpj first, and its length counts the two kept seconds.
    manage_.ScanFolder(dir_.Path());
    ASSERT_EQ(manage_.m_vecProject.size(), 2u);
    EXPECT_EQ(manage_.m_vecProject[0].szProjectName, "cut.qpj");
    EXPECT_EQ(manage_.m_vecProject[0].nTotalSeconds, 2u);
}

TEST_F(PartialSave, PowerLogCases) {
    // Each row edits a copy of the source project, cuts from..to, and gives the expected status
    // and the project lines after the header.
    struct Row {
        const char* what;
        std::function<void(QrTestProjectSpec&)> edit;
        int from;
        int to;
        QrJobStatus status;
        std::function<std::vector<std::string>(const std::vector<QrTestSecond>&)> lines;  // after the header
    };
    const Row rows[] = {
        {"source ends exactly at the end of the range", [](QrTestProjectSpec&) {}, 3, 5, QrJobStatus::Completed,
         [](const auto& s) {
             // TIME 4 and 5 become 1 and 2, and the cut ends at the source's last second without
             // error.
             return std::vector<std::string>{Renumbered(s[3], 1), s[3].GpsLine(), Renumbered(s[4], 2), s[4].GpsLine()};
         }},
        {"a second missing in the range", [](QrTestProjectSpec& p) { p.seconds.erase(p.seconds.begin() + 2); }, 1, 4,
         QrJobStatus::PowerLogError,
         [](const auto& s) {  // s is the edited list: seconds 1, 2, 4, 5
             // With TIME 3 gone only TIME 2 and 4 are kept, as 1 and 3, so the gap stays and the
             // status reports it; the GPS line of TIME 5 is still copied though its power line is
             // not.
             return std::vector<std::string>{Renumbered(s[1], 1), s[1].GpsLine(), Renumbered(s[2], 3), s[2].GpsLine(),
                                             s[3].GpsLine()};
         }},
        {"power line without TIME, is rebuilt",
         [](QrTestProjectSpec& p) { p.seconds[2].rawPower = "$GAIN,12.5,POWER,-40.75,KEY,3,T,3"; }, 1, 4,
         QrJobStatus::Completed,
         [](const auto& s) {
             // The T,3 line keeps its text except for its index, 3 − 1 = 2.
             return std::vector<std::string>{Renumbered(s[1], 1), s[1].GpsLine(), "$GAIN,12.5,POWER,-40.75,KEY,3,T,2",
                                             s[2].GpsLine(), Renumbered(s[3], 3), s[3].GpsLine()};
         }},
        {"receiver key ending in TIME", [](QrTestProjectSpec& p) { p.seconds[1].key = "XTIME"; }, 1, 2,
         QrJobStatus::Completed,
         [](const auto& s) { return std::vector<std::string>{Renumbered(s[1], 1), s[1].GpsLine()}; }},
        {"extra fields and text after the index", [](QrTestProjectSpec& p) {
             // Only the digits after TIME count: 2 − 1 = 1, the trailing text and field are
             // dropped, and the fields before stay.
             p.seconds[1].rawPower = "$GAIN,12.5,POWER,-40.50,KEY,2,TIME,2abc,more";
         }, 1, 2, QrJobStatus::Completed,
         [](const auto& s) {
             return std::vector<std::string>{"$GAIN,12.5,POWER,-40.50,KEY,2,TIME,1", s[1].GpsLine()};
         }},
        {"other lines: dropped before the first kept second, copied after", [](QrTestProjectSpec& p) {
             // An extra line after the GPS line of TIME 1, before the range, and one after TIME 2,
             // inside it.
             p.seconds[0].rawGps = p.seconds[0].gps.Format() + "\nBEFORE";
             p.seconds[1].rawGps = p.seconds[1].gps.Format() + "\nBETWEEN";
         }, 1, 3, QrJobStatus::Completed,
         [](const auto& s) {
             // BEFORE goes with TIME 1; BETWEEN stays right after the GPS line it followed.
             return std::vector<std::string>{Renumbered(s[1], 1), s[1].gps.Format(), "BETWEEN", Renumbered(s[2], 2),
                                             s[2].GpsLine()};
         }},
        {"time index 0, missing or empty is never kept", [](QrTestProjectSpec& p) {
             // From 0 the kept TIMEs are 1 and 2; here TIME 2 reads 0 and the next two seconds
             // have no usable index, so none of them is kept and the gap is reported.
             p.seconds[1].time = "0";
             p.seconds[2].rawPower = "$GAIN,12.5,POWER,-40.75,KEY,3,TIME";
             p.seconds[3].time = "";
         }, 0, 2, QrJobStatus::PowerLogError,
         [](const auto& s) {
             // TIME 1 becomes 1; each later second leaves only its GPS line.
             return std::vector<std::string>{Renumbered(s[0], 1), s[0].GpsLine(), s[1].GpsLine(), s[2].GpsLine(),
                                             s[3].GpsLine(), s[4].GpsLine()};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from the unedited spec and removes the previous row's cut, so rows do
        // not build on each other.
        QrTestProjectSpec spec = pair_.spec;
        row.edit(spec);
        QrWriteTestProject(pair_.project, spec);
        fs::remove(dir_ / "cut.qpj");
        fs::remove(dir_ / "cut.iqq");
        CQrPartialSaveJob job(Input(row.from, row.to));
        const QrJobResult result = job.Run();
        EXPECT_EQ(result.status, row.status) << result.Describe();
        // Rows that end in PowerLogError still leave both cut files, and these are read like the
        // completed ones.
        std::vector<std::string> expected = row.lines(spec.seconds);
        expected.insert(expected.begin(), Header());
        EXPECT_EQ(QrReadProjectLines(dir_ / "cut.qpj"), expected);
        // The IQ bytes follow the range alone, whatever the power log holds.
        EXPECT_EQ(QrFindPatternMismatch(dir_ / "cut.iqq", kBytesPerSecond * row.from,
                                        kBytesPerSecond * (row.to - row.from)), -1);
    }
}

// A stop during the IQ copy leaves no new file, and destinations that existed before
// are as they were.
TEST_F(PartialSave, StopLeavesNoNewFileAndOldFilesWhole) {
    for (bool targetsExist : {false, true}) {
        SCOPED_TRACE(targetsExist ? "over existing files" : "new files");
        // The second pass cuts over an existing one-second cut pair with replacing on.
        if (targetsExist) QrWriteTestPair(dir_.Path(), "cut", kRate, kCenter, 1);
        const QrFolderSnapshot before = QrSnapshotFolder(dir_.Path());
        // The whole source, 25,000,000 bytes, so the stop comes long before the end.
        QrPartialSaveInput in = Input(0, kSeconds);
        in.replaceExisting = true;
        CQrPartialSaveJob job(in);
        std::mutex m;
        std::condition_variable cv;
        bool firstChunk = false;
        bool stopRequested = false;
        // This runs on the job's thread: it signals the first chunk, then holds that thread until
        // the stop below has been asked, so the job is still running for the checks in between.
        job.SetProgressCallback([&](std::uint64_t) {
            std::unique_lock lock(m);
            firstChunk = true;
            cv.notify_all();
            cv.wait(lock, [&] { return stopRequested; });
        });
        ASSERT_TRUE(job.Start());
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return firstChunk; });
        }
        // Meanwhile no second partial save may start.
        EXPECT_TRUE(CQrPartialSaveJob::IsAnyRunning());
        CQrPartialSaveJob other(Input(0, 1, "other"));
        EXPECT_FALSE(other.Start());
        EXPECT_EQ(other.Run().status, QrJobStatus::Busy);
        // The stop is asked before the callback is released, so the job sees it as soon as it goes
        // on.
        job.RequestStop();
        {
            std::lock_guard lock(m);
            stopRequested = true;
        }
        cv.notify_all();
        // Wait returns the job's result; fewer bytes were written than the range holds, the folder
        // matches its snapshot and the source IQ is unchanged.
        const QrJobResult result = job.Wait();
        EXPECT_EQ(result.status, QrJobStatus::Canceled);
        EXPECT_LT(job.BytesWritten(), job.ByteCount());
        EXPECT_FALSE(CQrPartialSaveJob::IsAnyRunning());
        EXPECT_EQ(QrSnapshotFolder(dir_.Path()), before);
        EXPECT_EQ(QrFindPatternMismatch(pair_.iq, 0, kBytesPerSecond * kSeconds), -1);
    }
}

// A destination that is one of the source files, however it is named, is refused
// before anything is written.
TEST_F(PartialSave, RefusesToWriteOverASource) {
    // A hard link shares the source IQ file and a symbolic link names the source project, so
    // neither can be told apart by path text.
    ASSERT_EQ(::link(pair_.iq.c_str(), (dir_ / "hard.iqq").c_str()), 0);
    fs::create_symlink(pair_.project, dir_ / "link.qpj");
    struct Row {
        const char* what;
        fs::path newProject;
        fs::path newIq;
    } rows[] = {
        {"the same base name", dir_ / "rec.qpj", dir_ / "rec.iqq"},
        {"the same IQ file by another path text", dir_ / "x.qpj", dir_.Path() / "." / "rec.iqq"},
        {"a hard link to the source IQ file", dir_ / "hard.qpj", dir_ / "hard.iqq"},
        {"a symbolic link to the source project", dir_ / "link.qpj", dir_ / "link.iqq"},
    };
    const QrFolderSnapshot before = QrSnapshotFolder(dir_.Path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QrPartialSaveInput in = Input(1, 2);
        in.newProject = row.newProject;
        in.newIq = row.newIq;
        in.replaceExisting = true;
        // Each row is refused with SameFile before any write, even with replacing on.
        const QrJobResult result = CQrPartialSaveJob(in).Run();
        EXPECT_EQ(result.status, QrJobStatus::SameFile) << result.Describe();
        EXPECT_EQ(QrSnapshotFolder(dir_.Path()), before);
    }
    EXPECT_EQ(QrFindPatternMismatch(pair_.iq, 0, kBytesPerSecond * kSeconds), -1);
}

// Every failure ends in an error result, never "Completed", and writes nothing.
TEST_F(PartialSave, FailuresWriteNothing) {
    struct Row {
        const char* what;
        std::function<void(QrPartialSaveInput&)> setup;
        QrJobStatus status;
    };
    const Row rows[] = {
        {"source IQ shorter than the range",
         [&](QrPartialSaveInput&) { fs::resize_file(pair_.iq, kBytesPerSecond * 3 + 3); }, QrJobStatus::SourceShort},
        {"source IQ missing", [&](QrPartialSaveInput&) { fs::remove(pair_.iq); }, QrJobStatus::SourceOpenError},
        {"a folder where the source IQ should be", [&](QrPartialSaveInput&) {
             // A folder in place of the IQ file is refused at opening, as is the named pipe below.
             fs::remove(pair_.iq);
             fs::create_directory(pair_.iq);
         }, QrJobStatus::SourceOpenError},
        {"a pipe where the source IQ should be", [&](QrPartialSaveInput&) {
             fs::remove(pair_.iq);
             ASSERT_EQ(::mkfifo(pair_.iq.c_str(), 0644), 0);
         }, QrJobStatus::SourceOpenError},
        {"source project missing", [&](QrPartialSaveInput&) { fs::remove(pair_.project); },
         QrJobStatus::ProjectOpenError},
        {"a folder where the source project should be", [&](QrPartialSaveInput&) {
             fs::remove(pair_.project);
             fs::create_directory(pair_.project);
         }, QrJobStatus::ProjectOpenError},
        {"destination folder missing", [&](QrPartialSaveInput& in) {
             // Both new files in a missing folder fail at creation.
             in.newProject = dir_ / "absent" / "cut.qpj";
             in.newIq = dir_ / "absent" / "cut.iqq";
         }, QrJobStatus::TargetCreateError},
        {"destination exists, no replacing", [&](QrPartialSaveInput&) { QrWriteFileBytes(dir_ / "cut.iqq", "old"); },
         QrJobStatus::TargetExists},
        {"a folder where the destination should be", [&](QrPartialSaveInput& in) {
             // A folder named like the new project is not replaced, even with replacing on.
             fs::create_directory(dir_ / "cut.qpj");
             in.replaceExisting = true;
         }, QrJobStatus::TargetCreateError},
        {"to not after from", [&](QrPartialSaveInput& in) { in.toSecond = in.fromSecond; }, QrJobStatus::InvalidInput},
        {"negative from", [&](QrPartialSaveInput& in) { in.fromSecond = -1; }, QrJobStatus::InvalidInput},
        {"comma in the new IQ name", [&](QrPartialSaveInput& in) { in.newIq = dir_ / "a,b.iqq"; },
         QrJobStatus::InvalidInput},
        {"new IQ file in another folder", [&](QrPartialSaveInput& in) {
             // The new IQ file must sit beside the new project, whose header names it by file name
             // alone.
             fs::create_directory(dir_ / "sub");
             in.newIq = dir_ / "sub" / "cut.iqq";
         }, QrJobStatus::InvalidInput},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row rebuilds the folder and pair, so a removed file, pipe or folder left by one row
        // cannot reach the next.
        fs::remove_all(dir_.Path());
        fs::create_directory(dir_.Path());
        pair_ = QrWriteTestPair(dir_.Path(), "rec", kRate, kCenter, kSeconds);
        QrPartialSaveInput in = Input(1, 4);
        row.setup(in);
        // The snapshot follows the row's setup, so only what the job writes would show as a
        // change.
        const QrFolderSnapshot before = QrSnapshotFolder(dir_.Path());
        // For the short source, 3 × 5,000,000 + 3 = 15,000,003 bytes falls short of the 20,000,000
        // that seconds 1 to 4 reach.
        const QrJobResult result = CQrPartialSaveJob(in).Run();
        EXPECT_EQ(result.status, row.status) << result.Describe();
        EXPECT_FALSE(result.Written());
        EXPECT_EQ(QrSnapshotFolder(dir_.Path()), before);
    }
}

// A full disk while the IQ file is written: an error result, no new file, and the
// files that were to be replaced are whole.
TEST_F(PartialSave, WriteFailureKeepsOldDestinations) {
    // The existing cut pair's IQ file is 5,000,000 bytes, under the cap below.
    QrWriteTestPair(dir_.Path(), "cut", kRate, kCenter, 1);
    const QrFolderSnapshot before = QrSnapshotFolder(dir_.Path());
    QrPartialSaveInput in = Input(0, 3);
    in.replaceExisting = true;
    QrJobResult result;
    {
        // A cap of 5,000,000 + 12,345 bytes makes the 15,000,000-byte cut of seconds 0 to 3 fail
        // early in its second second, with EFBIG.
        QrScopedFileSizeLimit limit(kBytesPerSecond + 12345);
        result = CQrPartialSaveJob(in).Run();
    }
    EXPECT_EQ(result.status, QrJobStatus::WriteError) << result.Describe();
    EXPECT_EQ(result.error, EFBIG);
    EXPECT_EQ(result.path, dir_ / "cut.iqq");
    EXPECT_EQ(QrSnapshotFolder(dir_.Path()), before);
}

TEST_F(PartialSave, ReplacesExistingDestinationsOnlyWhenComplete) {
    QrWriteTestPair(dir_.Path(), "cut", kRate, kCenter, 1);
    QrPartialSaveInput in = Input(2, 4);
    in.replaceExisting = true;
    // The header's AGC flag comes from the request's project info, not from the source file, so
    // clearing nAGC writes false.
    in.project.nAGC = 0;
    EXPECT_EQ(CQrPartialSaveJob(in).Run().status, QrJobStatus::Completed);
    // Seconds 2 to 4 are source bytes 10,000,000 to 20,000,000.
    EXPECT_EQ(QrFindPatternMismatch(dir_ / "cut.iqq", kBytesPerSecond * 2, kBytesPerSecond * 2), -1);
    EXPECT_EQ(QrReadProjectLines(dir_ / "cut.qpj").at(0), QrFormatProjectHeader("cut.iqq", kRate, kCenter, false));
}

TEST_F(PartialSave, CheckCodes) {
    // Messages name paths from this struct, so the bad.qpj check below still reports rec.qpj.
    const QrPairPaths paths{pair_.project, pair_.iq, {}, {}};
    // The check takes a project and the bytes to write: 5,000,000 fits, the largest int64 does
    // not.
    EXPECT_EQ(manage_.CheckPartialSave(pair_.project, static_cast<std::int64_t>(kBytesPerSecond)), kQrFileOk);
    const int full = manage_.CheckPartialSave(pair_.project, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(full, kQrFileFreeSpace);
    EXPECT_EQ(QrPartialSaveCheckMessage(full, paths), "Free space insufficient!");

    // A read-only IQ file fails the check, which asks for read and write access.
    fs::permissions(pair_.iq, fs::perms::owner_read);
    EXPECT_EQ(manage_.CheckPartialSave(pair_.project, 1), kQrFileIqAccess);
    EXPECT_EQ(QrPartialSaveCheckMessage(kQrFileIqAccess, paths),
              "IQQ File Read and Write Access Error\n(" + pair_.iq.string() + ")");
    // The IQ file is still read-only, yet the project code comes back, so the project is checked
    // first.
    fs::permissions(pair_.project, fs::perms::owner_read);
    EXPECT_EQ(manage_.CheckPartialSave(pair_.project, 1), kQrFileProjectAccess);

    // A project file that yields no header gives NoProjectInfo.
    QrWriteFileBytes(dir_ / "bad.qpj", "\xFF\xFE");
    EXPECT_EQ(manage_.CheckPartialSave(dir_ / "bad.qpj", 1), kQrFileNoProjectInfo);
    EXPECT_EQ(QrPartialSaveCheckMessage(kQrFileNoProjectInfo, paths),
              "No QPJ File Info\n(" + pair_.project.string() + ")");
    // A code with no message of its own gives Failed!.
    EXPECT_EQ(QrPartialSaveCheckMessage(42, paths), "Failed!");
}

// A destination folder whose free space cannot be asked is never reported as full:
// the check names what is wrong with the folder, and only a real shortage is code 9.
TEST_F(PartialSave, CheckTellsAFolderThatCannotTakeFilesFromAFullOne) {
    const QrPairPaths paths{pair_.project, pair_.iq, {}, {}};
    const std::string folder = dir_.Path().string();
    struct Row {
        const char* name;
        int error;
        std::uint64_t freeBytes;
        int code;
        std::string message;
    } rows[] = {
        {"missing", ENOENT, 0, kQrFileFolderMissing, "Folder Not Found\n(" + folder + ")"},
        {"not a folder", ENOTDIR, 0, kQrFileFolderMissing, "Folder Not Found\n(" + folder + ")"},
        {"not reachable", EACCES, 0, kQrFileFolderAccess, "Folder Read and Write Access Error\n(" + folder + ")"},
        {"read-only volume", EROFS, 0, kQrFileFolderAccess, "Folder Read and Write Access Error\n(" + folder + ")"},
        {"full", 0, kBytesPerSecond - 1, kQrFileFreeSpace, "Free space insufficient!"},
        {"room enough", 0, kBytesPerSecond, kQrFileOk, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::path asked;
        // The injected query replaces the free-space lookup: it records the folder asked and
        // answers with the row's error and byte count.
        manage_.SetFreeSpaceQuery([&](const fs::path& f, std::uint64_t& bytes) {
            asked = f;
            bytes = row.freeBytes;
            return row.error;
        });
        // A nonzero error gives a folder code even with 0 bytes free; with no error, 5,000,000
        // free bytes are just enough and one fewer is too few.
        const int code = manage_.CheckPartialSave(pair_.project, static_cast<std::int64_t>(kBytesPerSecond));
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(QrPartialSaveCheckMessage(code, paths), row.message);
        EXPECT_EQ(asked, dir_.Path());  // the cut is written beside its source
    }
}

// The query itself on real folders. Root may write into a folder without write
// rights, so there the locked folder is writable and only others are refused.
TEST(DestinationQuery, RealFolders) {
    QrTestDir dir;
    std::uint64_t bytes = 0;
    // A folder gives 0 and its free bytes; otherwise an errno value comes back.
    EXPECT_EQ(QrQueryWritableBytes(dir.Path(), bytes), 0);
    EXPECT_GT(bytes, 0u);
    EXPECT_EQ(QrQueryWritableBytes(dir / "gone", bytes), ENOENT);
    QrWriteFileBytes(dir / "file", "x");
    // Both a file and a path below a file are ENOTDIR.
    EXPECT_EQ(QrQueryWritableBytes(dir / "file", bytes), ENOTDIR);
    EXPECT_EQ(QrQueryWritableBytes(dir / "file" / "below", bytes), ENOTDIR);

    fs::create_directory(dir / "locked");
    // Owner read and execute only, and full rights are restored before the checks.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const int locked = QrQueryWritableBytes(dir / "locked", bytes);
    fs::permissions(dir / "locked", fs::perms::owner_all);
    // Root passes the write check, so only other users get EACCES.
    EXPECT_EQ(locked, ::geteuid() == 0 ? 0 : EACCES);
    // Missing and not-a-folder map to FolderMissing; no access and a read-only volume map to
    // FolderAccess.
    EXPECT_EQ(QrFolderErrorCode(ENOENT), kQrFileFolderMissing);
    EXPECT_EQ(QrFolderErrorCode(ENOTDIR), kQrFileFolderMissing);
    EXPECT_EQ(QrFolderErrorCode(EACCES), kQrFileFolderAccess);
    EXPECT_EQ(QrFolderErrorCode(EROFS), kQrFileFolderAccess);
}
