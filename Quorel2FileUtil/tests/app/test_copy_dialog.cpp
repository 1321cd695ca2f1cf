// The copy dialog: totals, the walk over the pairs, overwrite questions, Cancel, and
// failures that must never read "Completed".
#include <gtest/gtest.h>

#include <QPushButton>

#include <cerrno>
#include <memory>

#include "CDialogCopy.h"
#include "FileUtilTestSupport.h"
#include "Quorel2FileUtil/CQrFileCopyJob.h"
#include "RecordingPrompter.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestFault.h"
#include "QrTestKit/QrTestIq.h"
#include "QrTestKit/QrTestProject.h"

using namespace qrtest;
namespace fs = std::filesystem;

namespace {
constexpr std::uint32_t kRate = 1250000;
// Equals kRate times four bytes per sample, the size of one second of pattern IQ.
constexpr std::uint64_t kSecondBytes = 5000000;
}  // namespace

// Each test gets a fresh scratch folder with "from" and "to" subfolders. Pairs are written into
// "from", and the dialog copies them into "to".
class CopyDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureFileUtilApp();
        fs::create_directory(From());
        fs::create_directory(To());
    }
    fs::path From() const { return dir_ / "from"; }
    fs::path To() const { return dir_ / "to"; }

    // Writes a real pair with the test kit and describes it for the dialog. The destination paths
    // are in To(), and iqBytes is taken from the file actually written.
    QrCopyPair Pair(const std::string& base, int seconds = 1) {
        QrWriteTestPair(From(), base, kRate, 100000000, seconds);
        QrCopyPair pair;
        pair.projectName = base + ".qpj";
        pair.sourceProject = From() / (base + ".qpj");
        pair.sourceIq = From() / (base + ".iqq");
        pair.destProject = To() / (base + ".qpj");
        pair.destIq = To() / (base + ".iqq");
        pair.iqBytes = fs::file_size(pair.sourceIq);
        return pair;
    }
    std::unique_ptr<CDialogCopy> Make(std::vector<QrCopyPair> pairs, qr::QrFreeSpaceQuery freeSpace = {}) {
        // An empty freeSpace function is passed unless a test supplies one.
        return std::make_unique<CDialogCopy>(prompter_, std::move(pairs), To(), nullptr, std::move(freeSpace));
    }
    bool WaitForEnd(const CDialogCopy& dialog) {
        // Waits until copying has stopped and the prompter has shown at least one message.
        return WaitFor([&] { return !dialog.IsCopying() && !prompter_.texts.isEmpty(); });
    }

    QrTestDir dir_;
    RecordingPrompter prompter_;
};

TEST_F(CopyDialogTest, ShowsTheTotalsBeforeTheStart) {
    // No files exist and Start is never pressed; the total comes from iqBytes alone, 2 ×
    // 1610612736 = 3221225472, shown as 3.0 GB.
    QrCopyPair a;
    a.projectName = "a.qpj";
    a.iqBytes = 1610612736;  // 1.5 GiB
    QrCopyPair b = a;
    b.projectName = "b.qpj";
    auto dialog = Make({a, b});
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Copy"));
    EXPECT_EQ(dialog->ProgressText(), QStringLiteral("Total : 3.0 GB(3221225472 Bytes)"));
    EXPECT_EQ(dialog->NamesText(), QStringLiteral("\"a.qpj\", \"b.qpj\", "));
    EXPECT_EQ(dialog->CounterText(), QStringLiteral("0/2"));
    EXPECT_EQ(dialog->StartButtonText(), QStringLiteral("Start"));
    EXPECT_EQ(dialog->m_nTotalBytes, 3221225472u);
}

TEST_F(CopyDialogTest, CopiesEveryPairByteForByte) {
    // Two seconds for a gives 10000000 bytes. The final progress and name show b, the last pair,
    // at 5000000 of 5000000.
    auto dialog = Make({Pair("a", 2), Pair("b")});
    dialog->OnBnClickedStart();
    EXPECT_EQ(dialog->StartButtonText(), QStringLiteral("Cancel"));
    ASSERT_TRUE(WaitForEnd(*dialog));
    EXPECT_EQ(prompter_.texts, QStringList{"Completed"});
    EXPECT_EQ(dialog->CounterText(), QStringLiteral("2/2"));
    EXPECT_EQ(dialog->NamesText(), QStringLiteral("b.qpj"));
    EXPECT_EQ(dialog->ProgressText(), QStringLiteral("5000000/5000000(100%)"));
    for (const char* name : {"a.qpj", "a.iqq", "b.qpj", "b.iqq"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(QrReadFileBytes(To() / name), QrReadFileBytes(From() / name));
    }
    EXPECT_EQ(fs::file_size(To() / "a.iqq"), 2 * kSecondBytes);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(CopyDialogTest, NoToAnOverwriteSkipsTheWholePair) {
    const QrCopyPair a = Pair("a");
    const QrCopyPair b = Pair("b");
    const QrCopyPair c = Pair("c");
    QrWriteFileBytes(a.destProject, "old project");  // asked first: No
    QrWriteFileBytes(b.destIq, "old iq");            // asked second: No
    QrWriteFileBytes(c.destProject, "old c");        // Yes: replaced
    // Answers are used in the order the questions come. A No on either file of a pair skips the
    // pair's other file as well: a keeps its old project and gets no IQ, and b keeps its old IQ
    // and gets no project.
    prompter_.answers = {RecordingPrompter::IDNO, RecordingPrompter::IDNO, RecordingPrompter::IDYES};
    auto dialog = Make({a, b, c});
    dialog->OnBnClickedStart();
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsCopying() && prompter_.texts.size() == 4; }));
    EXPECT_EQ(prompter_.texts, (QStringList{
                                   QStringLiteral("%1\nFile is Exist! Overwrite?").arg(a.destProject.c_str()),
                                   QStringLiteral("%1\nFile is Exist! Overwrite?").arg(b.destIq.c_str()),
                                   QStringLiteral("%1\nFile is Exist! Overwrite?").arg(c.destProject.c_str()),
                                   "Completed"}));
    EXPECT_EQ(QrReadFileBytes(a.destProject), "old project");
    EXPECT_FALSE(fs::exists(a.destIq));
    EXPECT_EQ(QrReadFileBytes(b.destIq), "old iq");
    EXPECT_FALSE(fs::exists(b.destProject));
    EXPECT_EQ(QrReadFileBytes(c.destProject), QrReadFileBytes(c.sourceProject));
    EXPECT_EQ(QrReadFileBytes(c.destIq), QrReadFileBytes(c.sourceIq));
}

TEST_F(CopyDialogTest, CancelDuringTheFirstIqFileLeavesTheDestinationAsItWas) {
    const QrCopyPair a = Pair("a", 3);
    const QrCopyPair b = Pair("b");
    QrWriteFileBytes(a.destIq, "old a");
    prompter_.answers = {RecordingPrompter::IDYES};
    const QrFolderSnapshot before = QrSnapshotFolder(To());
    std::atomic<bool> reached{false};
    auto dialog = Make({a, b});
    // HoldUntilStopped parks the worker in its first progress report, so Cancel arrives during a's
    // IQ file. Equal snapshots (size, inode, mtime and edge hash) show that the old a.iqq is back
    // unchanged, and the counter 1/2 shows b never started.
    dialog->SetJobHook([&](qr::CQrFileCopyJob& job) { HoldUntilStopped(job, reached); });
    dialog->OnBnClickedStart();
    ASSERT_TRUE(WaitFor([&] { return reached.load(); }));
    EXPECT_TRUE(dialog->IsCopying());
    dialog->OnBnClickedStart();  // now "Cancel"
    ASSERT_TRUE(WaitForEnd(*dialog));
    EXPECT_EQ(prompter_.texts.last(), QStringLiteral("Stop"));
    EXPECT_EQ(dialog->CounterText(), QStringLiteral("1/2"));
    EXPECT_EQ(QrSnapshotFolder(To()), before);
}

TEST_F(CopyDialogTest, ClosingWhileCopyingIsACancel) {
    const QrCopyPair a = Pair("a", 2);
    std::atomic<bool> reached{false};
    auto dialog = Make({a});
    dialog->SetJobHook([&](qr::CQrFileCopyJob& job) { HoldUntilStopped(job, reached); });
    dialog->show();
    dialog->OnBnClickedStart();
    ASSERT_TRUE(WaitFor([&] { return reached.load(); }));
    // close() during a copy only asks the job to stop. The dialog closes itself after the job ends
    // and leaves the destination empty.
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());  // stays until the job has ended
    ASSERT_TRUE(WaitForEnd(*dialog));
    EXPECT_EQ(prompter_.texts, QStringList{"Stop"});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QrSnapshotFolder(To()).empty());
}

TEST_F(CopyDialogTest, AFullDiskNeverEndsCompleted) {
    const QrCopyPair a = Pair("a");
    const QrCopyPair b = Pair("b");
    QrWriteFileBytes(b.destIq, "old b");
    prompter_.answers = {RecordingPrompter::IDYES};
    const QrFolderSnapshot before = QrSnapshotFolder(To());
    auto dialog = Make({a, b});
    {
        // Under the 1 MiB limit every 5000000-byte IQ write fails, so the message after b's
        // overwrite question must name both destination IQ files. The limit ends with this scope,
        // before the folder is snapshotted again.
        const QrScopedFileSizeLimit full(1u << 20);
        dialog->OnBnClickedStart();
        ASSERT_TRUE(WaitFor([&] { return !dialog->IsCopying() && prompter_.texts.size() == 2; }));
    }
    const QString end = prompter_.texts.last();
    EXPECT_NE(end, QStringLiteral("Completed"));
    EXPECT_TRUE(end.contains(QStringLiteral("File Write Error"))) << end.toStdString();
    EXPECT_TRUE(end.contains(QString::fromStdString(a.destIq.string()))) << end.toStdString();
    EXPECT_TRUE(end.contains(QString::fromStdString(b.destIq.string()))) << end.toStdString();
    EXPECT_EQ(QrSnapshotFolder(To()), before);
}

TEST_F(CopyDialogTest, AnEmptyIqFileIsCopiedAtFullProgress) {
    QrCopyPair pair = Pair("a");
    QrWriteFileBytes(pair.sourceIq, "");
    // With iqBytes 0, progress must read 100% rather than divide by zero.
    pair.iqBytes = 0;
    auto dialog = Make({pair});
    dialog->OnBnClickedStart();
    ASSERT_TRUE(WaitForEnd(*dialog));
    EXPECT_EQ(prompter_.texts, QStringList{"Completed"});
    EXPECT_EQ(dialog->ProgressText(), QStringLiteral("0/0(100%)"));
    EXPECT_EQ(dialog->ProgressPercent(), 100);
    EXPECT_EQ(fs::file_size(pair.destIq), 0u);
}

// The copy folder's free space is asked before anything is copied. A folder that
// cannot be asked (missing, out of reach, on a read-only volume) is named as such and
// never reported as full; only a real shortage reads "Free space insufficient ".
// Either way nothing is copied, even when Start is pressed before the dialog closes.
TEST_F(CopyDialogTest, AFolderThatCannotTakeFilesIsNotAFullOne) {
    const QrCopyPair a = Pair("a");
    const QString folder = QString::fromStdString(To().string());
    // Each row gives the query's errno and free byte count. The query runs while the dialog is
    // being made, so the folder asked about and the message are checked before any click.
    const FreeSpaceRow rows[] = {
        {"missing", ENOENT, 0, QStringLiteral("Copy Folder Not Found\n(%1)").arg(folder)},
        {"out of reach", EACCES, 0, QStringLiteral("Copy Folder Read and Write Access Error\n(%1)").arg(folder)},
        {"read-only volume", EROFS, 0, QStringLiteral("Copy Folder Read and Write Access Error\n(%1)").arg(folder)},
        {"full", 0, a.iqBytes - 1, QStringLiteral("Free space insufficient ")},
    };
    for (const FreeSpaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        prompter_.texts.clear();
        std::filesystem::path asked;
        auto dialog = Make({a}, AnswerFreeSpace(row, &asked));
        EXPECT_EQ(asked, To());
        EXPECT_EQ(prompter_.texts, QStringList{row.message});
        // The QPushButton found must be disabled after any refusal.
        EXPECT_FALSE(dialog->findChild<QPushButton*>()->isEnabled());
        // Pressing Start anyway must neither copy anything nor show another message.
        dialog->OnBnClickedStart();
        ProcessEvents();
        EXPECT_FALSE(dialog->IsCopying());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(prompter_.texts, QStringList{row.message});
        EXPECT_TRUE(QrSnapshotFolder(To()).empty());
    }

    // Room for exactly the total: the copy runs.
    prompter_.texts.clear();
    // Taken with the full row above, this shows that iqBytes - 1 free bytes are refused while
    // exactly iqBytes are enough.
    auto dialog = Make({a}, AnswerFreeSpace({"room for the total", 0, a.iqBytes, {}}));
    dialog->OnBnClickedStart();
    ASSERT_TRUE(WaitForEnd(*dialog));
    EXPECT_EQ(prompter_.texts, QStringList{"Completed"});
}
