// Copying one file of a pair to another folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "Quorel2FileUtil/CQrFileCopyJob.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestFault.h"
#include "QrTestKit/QrTestIq.h"

using namespace qr;
using namespace qrtest;
namespace fs = std::filesystem;

namespace {
constexpr std::uint64_t kIqBytes = 20000003;  // not a whole number of copy steps or samples
}

// Each test gets empty from and to folders and a source IQ file of kIqBytes bytes, written in a
// pattern that QrFindPatternMismatch checks by offset.
class FileCopy : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_ / "from");
        fs::create_directory(dir_ / "to");
        QrWriteIqPattern(Source(), kIqBytes);
    }
    fs::path Source() const { return dir_ / "from" / "rec.iqq"; }
    fs::path Dest() const { return dir_ / "to" / "rec.iqq"; }

    QrTestDir dir_;
};

TEST_F(FileCopy, CopiesAndReplacesOnlyWhenAllowed) {
    // The braced input is source, destination and whether an existing destination may be replaced.
    CQrFileCopyJob first({Source(), Dest(), false});
    EXPECT_EQ(first.Run().status, QrJobStatus::Completed);
    // -1 means every byte from offset 0 matches the pattern.
    EXPECT_EQ(QrFindPatternMismatch(Dest(), 0, kIqBytes), -1);
    EXPECT_EQ(first.Percent(), 100);
    EXPECT_EQ(first.ByteCount(), kIqBytes);

    QrWriteFileBytes(Dest(), "old");
    // Without replacement an existing destination is refused and keeps its old bytes; with
    // replacement the copy overwrites it.
    const QrJobResult refused = CQrFileCopyJob({Source(), Dest(), false}).Run();
    EXPECT_EQ(refused.status, QrJobStatus::TargetExists);
    EXPECT_EQ(QrReadFileBytes(Dest()), "old");
    EXPECT_EQ(CQrFileCopyJob({Source(), Dest(), true}).Run().status, QrJobStatus::Completed);
    EXPECT_EQ(QrFindPatternMismatch(Dest(), 0, kIqBytes), -1);

    // An empty file copies, at 100 percent.
    QrWriteFileBytes(dir_ / "from" / "empty.qpj", "");
    CQrFileCopyJob empty({dir_ / "from" / "empty.qpj", dir_ / "to" / "empty.qpj", false});
    EXPECT_EQ(empty.Run().status, QrJobStatus::Completed);
    EXPECT_EQ(empty.Percent(), 100);
    EXPECT_EQ(fs::file_size(dir_ / "to" / "empty.qpj"), 0u);
}

TEST_F(FileCopy, RefusesTheSameFile) {
    fs::create_symlink(dir_ / "from", dir_ / "alias");
    const QrFolderSnapshot before = QrSnapshotFolder(dir_ / "from");
    // The same file named three ways: the identical path, a path through a symbolic link to the
    // folder, and one with a "." step; each is refused even with replacing allowed, and the folder
    // stays as it was.
    for (const fs::path& dest : {Source(), dir_ / "alias" / "rec.iqq", dir_ / "from" / "." / "rec.iqq"}) {
        SCOPED_TRACE(dest.string());
        EXPECT_EQ(CQrFileCopyJob({Source(), dest, true}).Run().status, QrJobStatus::SameFile);
    }
    EXPECT_EQ(QrSnapshotFolder(dir_ / "from"), before);
}

TEST_F(FileCopy, StopAndFailuresLeaveTheOldDestination) {
    QrWriteFileBytes(Dest(), "old");
    const QrFolderSnapshot before = QrSnapshotFolder(dir_ / "to");

    CQrFileCopyJob stopped({Source(), Dest(), true});
    // The first progress report asks for a stop, so the run ends Canceled.
    stopped.SetProgressCallback([&](std::uint64_t) { stopped.RequestStop(); });
    EXPECT_EQ(stopped.Run().status, QrJobStatus::Canceled);
    EXPECT_EQ(QrSnapshotFolder(dir_ / "to"), before);

    {
        // Capping file size at a third of the source makes the write fail part way with EFBIG, and
        // the old destination is still whole afterwards.
        QrScopedFileSizeLimit limit(kIqBytes / 3);
        const QrJobResult full = CQrFileCopyJob({Source(), Dest(), true}).Run();
        EXPECT_EQ(full.status, QrJobStatus::WriteError);
        EXPECT_EQ(full.error, EFBIG);
    }
    EXPECT_EQ(QrSnapshotFolder(dir_ / "to"), before);

    // A missing source and a folder given as source both fail on opening; a destination in a
    // missing folder fails on creation.
    EXPECT_EQ(CQrFileCopyJob({dir_ / "from" / "none.iqq", Dest(), true}).Run().status, QrJobStatus::SourceOpenError);
    EXPECT_EQ(CQrFileCopyJob({dir_ / "from", Dest(), true}).Run().status, QrJobStatus::SourceOpenError);
    EXPECT_EQ(CQrFileCopyJob({Source(), dir_ / "absent" / "rec.iqq", true}).Run().status,
              QrJobStatus::TargetCreateError);
    EXPECT_EQ(QrSnapshotFolder(dir_ / "to"), before);
}

// The worker thread: started, stopped from another thread, joined; the done callback
// sees the result.
TEST_F(FileCopy, WorkerThreadStopsOnRequest) {
    CQrFileCopyJob job({Source(), Dest(), false});
    QrJobStatus seen = QrJobStatus::Busy;
    job.SetDoneCallback([&](const QrJobResult& r) { seen = r.status; });
    ASSERT_TRUE(job.Start());
    // A second Start on the same job returns false.
    EXPECT_FALSE(job.Start());
    // Stop can race the end of the copy, so either result is accepted; the done callback reports
    // the same status that Stop returns.
    const QrJobResult result = job.Stop();
    EXPECT_TRUE(result.status == QrJobStatus::Canceled || result.status == QrJobStatus::Completed);
    EXPECT_EQ(seen, result.status);
    EXPECT_FALSE(job.IsRunning());
    // A canceled copy leaves no destination file.
    if (result.status == QrJobStatus::Canceled) {
        EXPECT_FALSE(fs::exists(Dest()));
    }
}
