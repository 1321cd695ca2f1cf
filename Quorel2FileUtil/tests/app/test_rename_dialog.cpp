// The rename dialog: time lists and the proposed name, the name's characters, the
// rename's answers, and the partial save it runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

#include <cerrno>

#include <memory>

#include "CDialogRename.h"
#include "CFileUtilListCtrl.h"
#include "CQuorelFileUtilDlg.h"
#include "FileUtilTestSupport.h"
#include "Quorel2FileUtil/CQrFileManage.h"
#include "Quorel2FileUtil/CQrPartialSaveJob.h"
#include "Quorel2FileUtil/QrProjectFormat.h"
#include "RecordingPrompter.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestIq.h"
#include "QrTestKit/QrTestProject.h"

using namespace qrtest;
namespace fs = std::filesystem;

namespace {
constexpr std::uint32_t kRate = 1250000;
constexpr std::uint32_t kCenter = 433920000;
// At four bytes per sample, each second at 1,250,000 samples is 5,000,000 bytes of IQ data.
constexpr std::uint64_t kBytesPerSecond = 4ull * kRate;

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Copies the second, replaces its time field with the given index and renders its power line. This
// builds the expected power lines of a cut project.
std::string Renumbered(QrTestSecond second, int index) {
    second.time = std::to_string(index);
    return second.PowerLine();
}
}  // namespace

// Each test gets a temporary folder, a file manager that scans it and a RecordingPrompter. Rename
// dialogs are built against these directly, without the main dialog.
class RenameDialogTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureFileUtilApp(); }
    void TearDown() override { CancelWhenModal(); }

    // A pair of `seconds` seconds; a sparse IQ file, unless its bytes matter.
    QrTestPair WritePair(const std::string& base, int seconds, bool pattern = false) {
        // A patterned pair has real bytes to compare a cut against. Otherwise the IQ file is
        // sparse: 125 seconds gives 625,000,000 bytes without writing them.
        if (pattern) return QrWriteTestPair(dir_.Path(), base, kRate, kCenter, seconds);
        // Fills the paths and spec by hand, so callers can read spec.seconds just as with
        // QrWriteTestPair.
        QrTestPair pair;
        pair.project = dir_ / (base + ".qpj");
        pair.iq = dir_ / (base + ".iqq");
        pair.spec = QrTestProjectSpec::Canonical(base + ".iqq", kRate, kCenter, true, seconds);
        QrWriteTestProject(pair.project, pair.spec);
        QrWriteSparse(pair.iq, kBytesPerSecond * static_cast<std::uint64_t>(seconds));
        return pair;
    }
    // Scans first so the manager holds the records the dialog reads. row picks a record by its
    // position in m_vecProject, and at() throws if the folder has fewer pairs.
    std::unique_ptr<CDialogRename> Make(int row = 0) {
        manage_.ScanFolder(dir_.Path());
        const QString name = QString::fromStdString(manage_.m_vecProject.at(static_cast<std::size_t>(row)).szProjectName);
        return std::make_unique<CDialogRename>(prompter_, manage_, dir_.Path(), row, name);
    }

    QrTestDir dir_;
    qr::CQrFileManage manage_;
    RecordingPrompter prompter_;
};

// 125 seconds gives 126 entries, 0 to 125 inclusive, so the last is 00:02:05. Both lists stay
// disabled until Partial Saving is checked; From starts at the first entry and To at the last.
TEST_F(RenameDialogTest, TimeListsCoverEverySecondAndProposeAName) {
    WritePair("rec", 125);
    auto dialog = Make();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rename"));
    for (QComboBox* combo : {dialog->FromCombo(), dialog->ToCombo()}) {
        EXPECT_EQ(combo->count(), 126);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("00:00:00"));
        EXPECT_EQ(combo->itemText(125), QStringLiteral("00:02:05"));
        EXPECT_FALSE(combo->isEnabled());
    }
    EXPECT_EQ(dialog->FromCombo()->currentIndex(), 0);
    EXPECT_EQ(dialog->ToCombo()->currentIndex(), 125);
    EXPECT_EQ(dialog->ProgressText(), QStringLiteral("0%"));

    dialog->PartialSavingBox()->setChecked(true);
    EXPECT_TRUE(dialog->FromCombo()->isEnabled());
    dialog->FromCombo()->setCurrentIndex(10);
    dialog->ToCombo()->setCurrentIndex(20);
    // The proposed name is the base followed by the From and To indices: rec_10_20.
    EXPECT_EQ(dialog->NewNameEdit()->text(), QStringLiteral("rec_10_20"));

    // A day: 86,401 entries, cheaply.
    QrTestDir day;
    QrWriteTestProject(day / "day.qpj", QrTestProjectSpec::Canonical("day.iqq", kRate, kCenter, true, 0));
    QrWriteSparse(day / "day.iqq", kBytesPerSecond * 86400);
    qr::CQrFileManage dayManage;
    dayManage.ScanFolder(day.Path());
    CDialogRename dayDialog(prompter_, dayManage, day.Path(), 0, QStringLiteral("day.qpj"));
    EXPECT_EQ(dayDialog.ToCombo()->count(), 86401);
    EXPECT_EQ(dayDialog.ToCombo()->currentText(), QStringLiteral("24:00:00"));
}

// Equal times and a From after To both cut nothing. Each gives "Invalid Time" once, and no job
// starts.
TEST_F(RenameDialogTest, RefusesTimesThatCutNothing) {
    WritePair("rec", 30);
    auto dialog = Make();
    dialog->PartialSavingBox()->setChecked(true);
    for (auto [from, to] : {std::pair{5, 5}, std::pair{7, 3}}) {
        dialog->FromCombo()->setCurrentIndex(from);
        dialog->ToCombo()->setCurrentIndex(to);
        dialog->accept();
        EXPECT_EQ(prompter_.texts.last(), QStringLiteral("Invalid Time"));
    }
    EXPECT_EQ(prompter_.texts.size(), 2);
    EXPECT_FALSE(dialog->IsPartialSaveRunning());
}

TEST_F(RenameDialogTest, NewNameRefusesWhatAFileNameOrTheHeaderCannotHold) {
    WritePair("rec", 1);
    auto dialog = Make();
    QLineEdit* edit = dialog->NewNameEdit();
    dialog->show();
    edit->setFocus();
    // Each of these characters is refused as it is typed, so typing a, the character, then b
    // leaves "ab".
    const QString refused = QStringLiteral("\\/:*?\"<>|,");
    for (QChar c : refused) {
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("a") + c + QStringLiteral("b"));
        EXPECT_EQ(edit->text(), QStringLiteral("ab")) << QString(c).toStdString();
    }
    // Pasted text with one refused character is refused whole.
    edit->clear();
    // A comma or a tab makes the whole paste be dropped, while a space is allowed.
    QGuiApplication::clipboard()->setText(QStringLiteral("x,y"));
    edit->paste();
    EXPECT_EQ(edit->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("tab\there"));
    edit->paste();
    EXPECT_EQ(edit->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("rec 2"));
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("rec 2"));

    // What reaches the edit another way is checked again on Ok; nothing is renamed.
    const QrFolderSnapshot before = QrSnapshotFolder(dir_.Path());
    for (const QString& name : {QStringLiteral("a,b"), QStringLiteral("../up"), QStringLiteral("a\nb")}) {
        edit->setText(name);
        dialog->accept();
        EXPECT_EQ(prompter_.texts.last(), QStringLiteral("Invalid Filename!\n(%1.qpj)").arg(name));
    }
    EXPECT_EQ(QrSnapshotFolder(dir_.Path()), before);

    // Surrounding spaces are trimmed.
    edit->setText(QStringLiteral("  rec2  "));
    // The name is trimmed to rec2, and both files of the pair are renamed.
    dialog->accept();
    EXPECT_EQ(prompter_.texts.last(), QStringLiteral("Completed!"));
    EXPECT_TRUE(fs::exists(dir_ / "rec2.qpj"));
    EXPECT_TRUE(fs::exists(dir_ / "rec2.iqq"));
}

// Each case rebuilds the pair and the dialog, then breaks one thing after the scan. After Ok, the
// folder must be exactly as it was just before.
TEST_F(RenameDialogTest, EachRenameFailureNamesItsFile) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString expected;
    };
    const fs::path qpj = dir_ / "rec.qpj";
    const fs::path iqq = dir_ / "rec.iqq";
    const Case cases[] = {
        {"empty name", [] {}, QStringLiteral("New Filename in Null!")},
        {"new project exists", [&] { QrWriteFileBytes(dir_ / "new.qpj", "x"); },
         QStringLiteral("QPJ File Exist\n(%1)").arg(Q(dir_ / "new.qpj"))},
        {"new IQ exists", [&] { QrWriteFileBytes(dir_ / "new.iqq", "x"); },
         QStringLiteral("IQQ File Exist\n(%1)").arg(Q(dir_ / "new.iqq"))},
        {"header gone", [&] { QrWriteFileBytes(qpj, "nothing"); },
         QStringLiteral("No QPJ File Info\n(%1)").arg(Q(qpj))},
        {"project read-only", [&] { ::chmod(qpj.c_str(), 0444); },
         QStringLiteral("QPJ File Read and Write Access Error\n(%1)").arg(Q(qpj))},
        {"IQ read-only", [&] { ::chmod(iqq.c_str(), 0444); },
         QStringLiteral("IQQ File Read and Write Access Error\n(%1)").arg(Q(iqq))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the folder so that leftovers from an earlier case, such as new.qpj, cannot
        // trigger the wrong message.
        for (const auto& entry : fs::directory_iterator(dir_.Path())) fs::remove(entry.path());
        WritePair("rec", 1);
        auto dialog = Make();
        // arrange runs after Make, so the scan saw the intact pair.
        c.arrange();
        const QrFolderSnapshot before = QrSnapshotFolder(dir_.Path());
        // Only the empty-name case keeps the edit as the dialog opened it; its expected answer is
        // the null-name message.
        if (std::string(c.what) != "empty name") dialog->NewNameEdit()->setText(QStringLiteral("new"));
        dialog->accept();
        EXPECT_EQ(prompter_.texts.last(), c.expected);
        EXPECT_EQ(QrSnapshotFolder(dir_.Path()), before);
    }
}

TEST_F(RenameDialogTest, RenamedRowUpdatesInPlaceAndStaysChecked) {
    for (const char* base : {"a", "b", "c"}) WritePair(base, 1);
    CQuorelFileUtilDlg main(prompter_, StubGraphLibrary());
    main.OpenFolder(Q(dir_.Path()));
    main.SetRowChecked(1, true);
    bool seen = false;
    // WhenModal drives the rename dialog once OnBnClickedRename shows it modally.
    WhenModal<CDialogRename>(
        [](CDialogRename& d) {
            d.NewNameEdit()->setText(QStringLiteral("renamed"));
            d.accept();
        },
        &seen);
    main.OnBnClickedRename();
    ASSERT_TRUE(seen);
    EXPECT_EQ(prompter_.texts, QStringList{"Completed!"});
    // The renamed pair keeps row 1: the row and its record change in place, and the row stays
    // checked.
    EXPECT_EQ(main.RowTexts(1).mid(0, 2), (QStringList{"renamed.qpj", "renamed.iqq"}));
    EXPECT_EQ(main.m_FileManage.m_vecProject.at(1).szProjectName, "renamed.qpj");
    EXPECT_EQ(main.m_FileManage.m_vecProject.at(1).szIQFileName, "renamed.iqq");
    EXPECT_TRUE(main.IsRowChecked(1));
    EXPECT_EQ(main.FileList()->rowCount(), 3);
    EXPECT_TRUE(fs::exists(dir_ / "renamed.iqq"));
    EXPECT_FALSE(fs::exists(dir_ / "b.qpj"));
}

TEST_F(RenameDialogTest, PartialSaveWritesTheCutPair) {
    // The pair is 5 seconds of patterned data. From 1 to To 3 keeps seconds 1 and 2, so 2 ×
    // 5,000,000 = 10,000,000 bytes are written, matching the progress text.
    const QrTestPair pair = WritePair("rec", 5, true);
    auto dialog = Make();
    QSignalSpy refresh(dialog.get(), &CDialogRename::RefreshList);
    dialog->PartialSavingBox()->setChecked(true);
    dialog->FromCombo()->setCurrentIndex(1);
    dialog->ToCombo()->setCurrentIndex(3);
    // With the name cleared, the dialog offers rec_1_3, and the queued Yes accepts it.
    dialog->NewNameEdit()->clear();
    prompter_.answers = {RecordingPrompter::IDYES};  // the proposed name
    dialog->accept();
    // The save runs as a job; WaitFor polls until it reports that it is no longer running.
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsPartialSaveRunning(); }));
    EXPECT_EQ(prompter_.texts, (QStringList{"New Filename : rec_1_3.qpj\nOk?", "Completed"}));
    // RefreshList is emitted once on success, and the dialog ends Accepted.
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->ProgressText(), QStringLiteral("10000000/10000000(100%)"));
    EXPECT_EQ(dialog->ProgressValue(), 100);

    // kBytesPerSecond and 2 * kBytesPerSecond place the pattern check at second 1 over two
    // seconds; -1 is the expected result.
    EXPECT_EQ(QrFindPatternMismatch(dir_ / "rec_1_3.iqq", kBytesPerSecond, 2 * kBytesPerSecond), -1);
    const auto& s = pair.spec.seconds;
    // The new project holds a header naming rec_1_3.iqq. After it, each kept second has a power
    // line carrying its index, followed by the source's GPS line.
    EXPECT_EQ(QrReadProjectLines(dir_ / "rec_1_3.qpj"),
              (std::vector<std::string>{qr::QrFormatProjectHeader("rec_1_3.iqq", kRate, kCenter, true),
                                        Renumbered(s[1], 1), s[1].GpsLine(), Renumbered(s[2], 2), s[2].GpsLine()}));
}

TEST_F(RenameDialogTest, PartialSaveOntoAnExistingPairAsksAndRefusesItsOwnSource) {
    WritePair("rec", 5, true);
    WritePair("old", 1, true);
    auto dialog = Make(1);  // rec
    dialog->PartialSavingBox()->setChecked(true);
    dialog->FromCombo()->setCurrentIndex(0);
    dialog->ToCombo()->setCurrentIndex(2);

    const QrFolderSnapshot before = QrSnapshotFolder(dir_.Path());
    // Saving onto the source's own name is refused before any overwrite question is asked.
    dialog->NewNameEdit()->setText(QStringLiteral("rec"));
    dialog->accept();
    EXPECT_TRUE(prompter_.texts.last().startsWith(QStringLiteral("Source and destination are the same file")))
        << prompter_.texts.last().toStdString();
    // Yes allows overwriting old.qpj and No refuses old.iqq. That second refusal stops the save
    // before it starts.
    prompter_.answers = {RecordingPrompter::IDYES, RecordingPrompter::IDNO};
    dialog->NewNameEdit()->setText(QStringLiteral("old"));
    dialog->accept();
    // mid(1) skips the same-file message; both overwrite prompts name full paths.
    EXPECT_EQ(prompter_.texts.mid(1), (QStringList{QStringLiteral("%1 Exist!\nOverwrite?").arg(Q(dir_ / "old.qpj")),
                                                   QStringLiteral("%1 Exist!\nOverwrite?").arg(Q(dir_ / "old.iqq"))}));
    EXPECT_FALSE(dialog->IsPartialSaveRunning());
    EXPECT_EQ(QrSnapshotFolder(dir_.Path()), before);
}

TEST_F(RenameDialogTest, CancelledPartialSaveLeavesNothingAndOldFilesWhole) {
    WritePair("rec", 5, true);
    WritePair("old", 1, true);
    auto dialog = Make(1);
    std::atomic<bool> reached{false};
    // The hook receives the job and holds it until it is stopped, setting reached so the test
    // knows the job is under way.
    dialog->SetJobHook([&](qr::CQrPartialSaveJob& job) { HoldUntilStopped(job, reached); });
    dialog->PartialSavingBox()->setChecked(true);
    dialog->FromCombo()->setCurrentIndex(0);
    dialog->ToCombo()->setCurrentIndex(4);
    dialog->NewNameEdit()->setText(QStringLiteral("old"));
    // Two Yes answers allow overwriting both of old's files.
    prompter_.answers = {RecordingPrompter::IDYES, RecordingPrompter::IDYES};
    const QrFolderSnapshot before = QrSnapshotFolder(dir_.Path());
    dialog->show();
    dialog->accept();
    ASSERT_TRUE(WaitFor([&] { return reached.load(); }));
    // While the job runs, Ok and the name edit are disabled.
    EXPECT_FALSE(dialog->OkButton()->isEnabled());
    EXPECT_FALSE(dialog->NewNameEdit()->isEnabled());
    dialog->reject();  // Cancel: stops, the dialog stays
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsPartialSaveRunning(); }));
    EXPECT_EQ(prompter_.texts.last(), QStringLiteral("Canceled"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    // No cut file remains, and old's pair is exactly as before despite both Yes answers.
    EXPECT_EQ(QrSnapshotFolder(dir_.Path()), before);

    // Closing while it runs is a Cancel too, and the dialog goes once the job ended.
    reached = false;
    prompter_.answers = {RecordingPrompter::IDYES, RecordingPrompter::IDYES};
    dialog->accept();
    // reached was reset above, so this wait can only end on the second job, not on the flag left
    // by the first.
    ASSERT_TRUE(WaitFor([&] { return reached.load(); }));
    dialog->close();
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsPartialSaveRunning(); }));
    EXPECT_EQ(prompter_.texts.last(), QStringLiteral("Canceled"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QrSnapshotFolder(dir_.Path()), before);
}

// Partial Saving writes beside its source: a folder that cannot take the new pair is
// named as such, a full one reads "Free space insufficient!", and neither starts.
TEST_F(RenameDialogTest, PartialSaveIntoAFolderThatCannotTakeItSaysWhy) {
    WritePair("rec", 5);
    auto dialog = Make();
    dialog->PartialSavingBox()->setChecked(true);
    dialog->FromCombo()->setCurrentIndex(1);
    dialog->ToCombo()->setCurrentIndex(3);
    dialog->NewNameEdit()->setText(QStringLiteral("cut"));
    const QrFolderSnapshot before = QrSnapshotFolder(dir_.Path());
    const QString folder = Q(dir_.Path());
    // Each row gives the errno the free-space query returns, the free bytes it reports and the
    // expected message. The full case reports 2 × 5,000,000 − 1 = 9,999,999 bytes, one short of
    // what the two-second cut needs.
    const FreeSpaceRow rows[] = {
        {"missing", ENOENT, 0, QStringLiteral("Folder Not Found\n(%1)").arg(folder)},
        {"read-only", EROFS, 0, QStringLiteral("Folder Read and Write Access Error\n(%1)").arg(folder)},
        {"out of reach", EACCES, 0, QStringLiteral("Folder Read and Write Access Error\n(%1)").arg(folder)},
        {"full", 0, 2 * kBytesPerSecond - 1, QStringLiteral("Free space insufficient!")},
    };
    for (const FreeSpaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        prompter_.texts.clear();
        // Replaces the manager's free-space answer for this row; the dialog sees the new answer
        // when Ok is clicked.
        manage_.SetFreeSpaceQuery(AnswerFreeSpace(row));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        EXPECT_EQ(prompter_.texts, QStringList{row.message});
        EXPECT_FALSE(dialog->IsPartialSaveRunning());
        // After each refusal, Ok stays enabled and the folder is unchanged.
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        EXPECT_EQ(QrSnapshotFolder(dir_.Path()), before);
    }
}
