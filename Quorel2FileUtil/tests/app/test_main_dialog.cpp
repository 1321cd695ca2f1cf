// The main dialog: the list of pairs, its check boxes and buttons, remove, and the
// folder checks before a copy.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <memory>

#include "CDialogCopy.h"
#include "CFileUtilListCtrl.h"
#include "CQuorelFileUtilDlg.h"
#include "FileUtilTestSupport.h"
#include "RecordingPrompter.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestIq.h"
#include "QrTestKit/QrTestProject.h"

using namespace qrtest;
namespace fs = std::filesystem;

namespace {
constexpr std::uint32_t kRate = 1250000;   // the smallest rate: one second is 5 MB
constexpr std::uint32_t kCenter = 433920000;

// Converts a path through its string() form, so expected texts are built the same way as the
// folder strings the dialog shows and the prompter records.
QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

// Each test gets a fresh temporary folder with a "pairs" subfolder and a RecordingPrompter, which
// captures every message, browser request and queued answer instead of showing them.
class MainDialogTest : public ::testing::Test {
protected:
    // The application object must exist before any widget is built. The "pairs" folder is created
    // empty, so a test that writes no pairs still opens an existing folder.
    void SetUp() override {
        EnsureFileUtilApp();
        fs::create_directory(Folder());
    }
    void TearDown() override { CancelWhenModal(); }
    fs::path Folder() const { return dir_ / "pairs"; }
    // Each base gets a project and an IQ file of one second at kRate. That is a 5,000,000-byte IQ
    // file, above the 1 MiB below which a pair is not listed.
    void WritePairs(std::initializer_list<const char*> bases) {
        for (const char* base : bases) QrWriteTestPair(Folder(), base, kRate, kCenter, 1);
    }
    // Builds the dialog on the fixture's prompter and a stub graph library, then loads the pairs
    // folder.
    std::unique_ptr<CQuorelFileUtilDlg> Open() {
        auto dialog = std::make_unique<CQuorelFileUtilDlg>(prompter_, StubGraphLibrary());
        dialog->OpenFolder(Q(Folder()));
        return dialog;
    }
    // Reports the enabled states in a fixed order (Rename, Spectrum, Remove, Copy), so a whole
    // button state compares as one vector.
    static std::vector<bool> Buttons(const CQuorelFileUtilDlg& d) {
        return {d.RenameButton()->isEnabled(), d.SpectrumButton()->isEnabled(), d.RemoveButton()->isEnabled(),
                d.CopyButton()->isEnabled()};
    }

    QrTestDir dir_;
    RecordingPrompter prompter_;
};

// Before any folder is opened, the list already has its eight columns, every action is off and
// nothing has been prompted.
TEST_F(MainDialogTest, StartsEmptyWithTheActionsOff) {
    CQuorelFileUtilDlg dialog(prompter_, StubGraphLibrary());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quorel2FileUtil-2.0.0.4-20140915"));
    EXPECT_EQ(dialog.FileList()->columnCount(), 8);
    EXPECT_EQ(dialog.FileList()->horizontalHeaderItem(3)->text(), QStringLiteral("File Size(Bytes)"));
    EXPECT_EQ(dialog.FileList()->columnWidth(1), 200);
    EXPECT_EQ(Buttons(dialog), std::vector<bool>(4, false));
    EXPECT_TRUE(dialog.Graph().IsUsable());
    EXPECT_TRUE(prompter_.texts.isEmpty());
}

// The IQ sizes agree with the header seconds at four bytes per sample: 2,147,483,648 / (4 ×
// 30,000,000) ≈ 17.9 gives 17, and 2,000,000,000 / (4 × 20,000,000) = 25. The size column shows
// GiB to one decimal: 2^31 bytes is exactly 2.0, while 2,000,000,000 bytes is about 1.86 and shows
// as 1.9.
TEST_F(MainDialogTest, RowShowsTheRecordsFields) {
    QrWriteTestProject(Folder() / "big.qpj", QrTestProjectSpec::Canonical("big.iqq", 30000000, 2400000000u, true, 17));
    QrWriteSparse(Folder() / "big.iqq", 2147483648ull);
    QrWriteTestPair(Folder(), "small", 20000000, 100000, 0, false);  // 0 s: below 1 MiB, not listed
    QrWriteTestProject(Folder() / "off.qpj", QrTestProjectSpec::Canonical("off.iqq", 20000000, 100000, false, 25));
    QrWriteSparse(Folder() / "off.iqq", 2000000000ull);
    auto dialog = Open();
    // Only big and off are listed; the zero-second pair is dropped, so they occupy rows 0 and 1.
    ASSERT_EQ(dialog->FileList()->rowCount(), 2);
    EXPECT_EQ(dialog->RowTexts(0), (QStringList{"big.qpj", "big.iqq", "2147483648(2.0 GB)", "17", "2400000000",
                                                "30000000", "On"}));
    EXPECT_EQ(dialog->RowTexts(1),
              (QStringList{"off.qpj", "off.iqq", "2000000000(1.9 GB)", "25", "100000", "20000000", "Off"}));
    EXPECT_EQ(dialog->OpenPathText(), Q(Folder()));
}

// One checked row enables every action. Rename and Spectrum go off as soon as a second row is
// checked, leaving Remove and Copy.
TEST_F(MainDialogTest, ButtonsFollowEveryCheckChange) {
    WritePairs({"a", "b", "c"});
    auto dialog = Open();
    auto* list = dialog->FileList();
    ASSERT_EQ(list->rowCount(), 3);
    // (Rename, Spectrum, Remove, Copy)
    const std::vector<bool> off(4, false), one(4, true), many = {false, false, true, true};
    EXPECT_EQ(Buttons(*dialog), off);
    dialog->SetRowChecked(1, true);
    EXPECT_EQ(Buttons(*dialog), one);
    dialog->SetRowChecked(2, true);
    EXPECT_EQ(Buttons(*dialog), many);

    // The keyboard: Space on the current row, whichever cell has the focus.
    list->setCurrentCell(2, 4);
    // Space toggles the current row even though the current cell is column 4, not the check-box
    // column. Unchecking row 2 leaves one checked row, so all four buttons come back.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(dialog->IsRowChecked(2));
    EXPECT_EQ(Buttons(*dialog), one);
    list->setCurrentCell(1, 0);
    // Row 1 was the last checked row; Space on column 0 unchecks it and every button goes off.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(Buttons(*dialog), off);
}

TEST_F(MainDialogTest, ColumnZeroHeaderChecksAllThenNone) {
    WritePairs({"a", "b", "c"});
    auto dialog = Open();
    // The dialog must be shown and exposed so the header sections have real geometry for the
    // clicks below.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QHeaderView* header = dialog->FileList()->horizontalHeader();
    // Clicks 5 pixels inside a section's left edge, halfway down the header, so the click lands on
    // that column and not on a boundary.
    auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeader(0);
    // m_bHeaderChecked holds the select-all state: 1 after the header checked every row, 0 after
    // it cleared them.
    EXPECT_EQ(dialog->m_bHeaderChecked, 1);
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(dialog->IsRowChecked(r));
    EXPECT_EQ(Buttons(*dialog), (std::vector<bool>{false, false, true, true}));
    clickHeader(3);  // another column: the checks stay
    EXPECT_TRUE(dialog->IsRowChecked(1));
    clickHeader(0);
    EXPECT_EQ(dialog->m_bHeaderChecked, 0);
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(dialog->IsRowChecked(r));
    EXPECT_EQ(Buttons(*dialog), std::vector<bool>(4, false));

    // Cancelling the folder browser keeps the rows but resets the select-all image.
    clickHeader(0);
    // No folder answer is queued, so the browser returns nothing. The recorded request shows it
    // opened at the current folder.
    dialog->OnBnClickedOpenFolder();
    EXPECT_EQ(prompter_.dialogs.back(), QStringLiteral("folder|Select Open Folder|%1").arg(Q(Folder())));
    EXPECT_EQ(dialog->FileList()->rowCount(), 3);
    // The header state is reset to 0 even though the three rows remain checked or listed as
    // before.
    EXPECT_EQ(dialog->m_bHeaderChecked, 0);
}

// Rows a and c are checked and c's IQ removal is forced to fail. The outcome: a disappears, while
// c keeps its row, its check and both files.
TEST_F(MainDialogTest, RemoveDropsOnlyRowsWhoseFilesAreBothGone) {
    WritePairs({"a", "b", "c", "d"});
    auto dialog = Open();
    const fs::path failing = Folder() / "c.iqq";
    std::vector<fs::path> removed;
    // Root may delete anything: the failure comes through the dialog's seam.
    dialog->SetRemoveFn([&](const fs::path& p) {
        removed.push_back(p);
        // Records each attempted path in order. Only the chosen path reports failure; every other
        // path is really deleted.
        return p == failing ? false : fs::remove(p);
    });
    dialog->SetRowChecked(0, true);
    dialog->SetRowChecked(2, true);
    // The single queued Yes answers the "Delete Files?" confirmation.
    prompter_.answers = {RecordingPrompter::IDYES};
    dialog->OnBnClickedRemove();

    EXPECT_EQ(prompter_.texts.at(0), QStringLiteral("Delete Files?"));
    EXPECT_EQ(prompter_.texts.at(1), QStringLiteral("Removed!\n\nFile Delete Error\n(%1)").arg(Q(failing)));
    // From the last row up, the IQ file first.
    EXPECT_EQ(removed, (std::vector<fs::path>{failing, Folder() / "a.iqq", Folder() / "a.qpj"}));
    EXPECT_FALSE(fs::exists(Folder() / "a.qpj"));
    EXPECT_TRUE(fs::exists(Folder() / "c.qpj"));
    EXPECT_TRUE(fs::exists(Folder() / "c.iqq"));
    // The list and m_vecProject shrink together. The loop checks that each remaining row still
    // matches its record at the same index.
    ASSERT_EQ(dialog->FileList()->rowCount(), 3);
    ASSERT_EQ(dialog->m_FileManage.m_vecProject.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(dialog->RowTexts(r).at(0), QString::fromStdString(dialog->m_FileManage.m_vecProject[r].szProjectName));
    }
    EXPECT_EQ(dialog->RowTexts(1).at(0), QStringLiteral("c.qpj"));
    // c moved up from row 2 to row 1 and kept its check; with one checked row, all four buttons
    // are on.
    EXPECT_TRUE(dialog->IsRowChecked(1));
    EXPECT_EQ(Buttons(*dialog), std::vector<bool>(4, true));

    // A project file that will not go keeps its row too (its IQ file is gone).
    dialog->SetRemoveFn([&](const fs::path& p) { return p.extension() == ".qpj" ? false : fs::remove(p); });
    prompter_.answers = {RecordingPrompter::IDYES};
    dialog->OnBnClickedRemove();
    // With one row checked, the prompt is the singular "Delete File?".
    EXPECT_EQ(prompter_.texts.at(2), QStringLiteral("Delete File?"));
    // c.iqq goes but c.qpj stays, so c's row stays and the count is still 3.
    EXPECT_EQ(dialog->FileList()->rowCount(), 3);
    EXPECT_FALSE(fs::exists(Folder() / "c.iqq"));

    // No: nothing happens.
    dialog->SetRowChecked(1, false);
    // Only d (row 2) is checked now. Answering No reports "Canceled!" and leaves d's files in
    // place.
    dialog->SetRowChecked(2, true);
    prompter_.answers = {RecordingPrompter::IDNO};
    dialog->OnBnClickedRemove();
    EXPECT_EQ(prompter_.texts.last(), QStringLiteral("Canceled!"));
    EXPECT_TRUE(fs::exists(Folder() / "d.iqq"));
}

// Copy compares folders by what they name. The same path is refused whether given plainly, with a
// trailing slash, through a directory symlink, or with "/." appended.
TEST_F(MainDialogTest, CopyRefusesOneFolderHoweverItIsSpelled) {
    WritePairs({"a"});
    fs::create_directory_symlink(Folder(), dir_ / "alias");
    auto dialog = Open();
    dialog->SetRowChecked(0, true);

    dialog->OnBnClickedCopy();
    // Before any copy folder has been chosen, Copy stops at this message.
    EXPECT_EQ(prompter_.texts.last(), QStringLiteral("Copy Folder is NULL!"));
    for (const QString& copy : {Q(Folder()), Q(Folder()) + "/", Q(dir_ / "alias"), Q(Folder() / "." )}) {
        SCOPED_TRACE(copy.toStdString());
        prompter_.fileAnswers = {copy};
        dialog->OnBnClickedCopyFolder();
        // The field shows the folder exactly as it was chosen, in each of the four spellings.
        EXPECT_EQ(dialog->CopyPathText(), copy);
        dialog->OnBnClickedCopy();
        EXPECT_EQ(prompter_.texts.last(), QStringLiteral("Open and Copy Folder is the same!"));
    }
    // The IQ file still holds its one-second 5,000,000 bytes, so no copy ran onto its own source.
    EXPECT_EQ(fs::file_size(Folder() / "a.iqq"), 5000000u);

    // Cancelling the browser keeps the folder chosen before.
    dialog->OnBnClickedCopyFolder();
    // fileAnswers was used up by the loop, so the browser returns nothing and the last spelling,
    // with "/.", is kept.
    EXPECT_EQ(dialog->m_strCopyFolder, Q(Folder() / "."));
}

// Both folder fields are read-only and drawn in the window colour; the copy folder changes only
// through its button.
TEST_F(MainDialogTest, FolderFieldsShowTheChosenFoldersAndTakeNoTyping) {
    WritePairs({"a"});
    fs::create_directory(dir_ / "copy");
    auto dialog = Open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // A default QLineEdit supplies the usual writable base colour to compare against.
    const QLineEdit writable;
    for (QLineEdit* field : {dialog->OpenPathEdit(), dialog->CopyPathEdit()}) {
        EXPECT_TRUE(field->isReadOnly());
        // Drawn on the dialog's face, not as a field to write in.
        EXPECT_EQ(field->palette().color(QPalette::Base), dialog->palette().color(QPalette::Window));
        EXPECT_NE(field->palette().color(QPalette::Base), writable.palette().color(QPalette::Base));
    }

    // Typing into the copy field changes nothing; the button is the way to choose.
    QLineEdit* copy = dialog->CopyPathEdit();
    // Clicking and typing into the read-only copy field leaves its text empty.
    QTest::mouseClick(copy, Qt::LeftButton);
    QTest::keyClicks(copy, "/tmp/typed");
    EXPECT_EQ(copy->text(), QString());
    prompter_.fileAnswers = {Q(dir_ / "copy")};
    QTest::mouseClick(dialog->CopyFolderButton(), Qt::LeftButton);
    // The browser opens with an empty start path because no copy folder was set before.
    EXPECT_EQ(prompter_.dialogs.last(), QStringLiteral("folder|Select Copy Folder|"));
    EXPECT_EQ(copy->text(), Q(dir_ / "copy"));

    // A small pair's size keeps the one-decimal gigabytes.
    EXPECT_EQ(dialog->RowTexts(0)[2], QStringLiteral("5000000(0.0 GB)"));
    // For the small pair, 5,000,000 / 2^30 ≈ 0.005 rounds to 0.0 above. A screenshot is saved only
    // when QUOREL_SCREENSHOT_DIR is set.
    if (const QByteArray folder = qgetenv("QUOREL_SCREENSHOT_DIR"); !folder.isEmpty())
        dialog->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/fileutil_folders.png"));
}

// With no checked row, Rename, Remove and Spectrum each answer "No Selected!" exactly once and
// prompt nothing else.
TEST_F(MainDialogTest, ActionsWithoutACheckedRowAnswerNoSelected) {
    WritePairs({"a"});
    auto dialog = Open();
    dialog->OnBnClickedRename();
    dialog->OnBnClickedRemove();
    dialog->OnBnClickedSpectrum();
    EXPECT_EQ(prompter_.texts, QStringList(3, QStringLiteral("No Selected!")));
}

TEST_F(MainDialogTest, CopyTakesTheCheckedPairsFromTheirRecords) {
    WritePairs({"a", "b", "c"});
    fs::create_directory(dir_ / "copy");
    auto dialog = Open();
    dialog->SetRowChecked(0, true);
    dialog->SetRowChecked(2, true);
    prompter_.fileAnswers = {Q(dir_ / "copy")};
    dialog->OnBnClickedCopyFolder();
    bool seen = false;
    QString names;
    // WhenModal runs the lambda when the copy dialog comes up modally inside OnBnClickedCopy. The
    // lambda sets seen, captures the names and starts the copy.
    WhenModal<CDialogCopy>(
        [&](CDialogCopy& copy) {
            names = copy.NamesText();
            copy.OnBnClickedStart();
        },
        &seen);
    dialog->OnBnClickedCopy();
    ASSERT_TRUE(seen);
    // Each checked project name is quoted and followed by ", ", including the last one.
    EXPECT_EQ(names, QStringLiteral("\"a.qpj\", \"c.qpj\", "));
    EXPECT_EQ(prompter_.texts, QStringList{"Completed"});
    // The copies match their sources byte for byte, and the unchecked pair b is not copied.
    for (const char* name : {"a.qpj", "a.iqq", "c.qpj", "c.iqq"}) {
        EXPECT_EQ(QrReadFileBytes(dir_ / "copy" / name), QrReadFileBytes(Folder() / name)) << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "copy" / "b.qpj"));
}

// A copy folder removed after it was chosen: Copy names the missing folder, copies
// nothing and creates nothing; it is not a full disk. The same for a folder the
// file manager finds read-only.
TEST_F(MainDialogTest, CopyIntoAFolderThatIsGoneOrReadOnlySaysSo) {
    WritePairs({"a"});
    const fs::path copy = dir_ / "copy";
    fs::create_directory(copy);
    auto dialog = Open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->SetRowChecked(0, true);
    prompter_.fileAnswers = {Q(copy)};
    QTest::mouseClick(dialog->CopyFolderButton(), Qt::LeftButton);
    ASSERT_EQ(dialog->CopyPathText(), Q(copy));
    // The folder is deleted after it was chosen, so the field still shows it.
    fs::remove(copy);

    QTest::mouseClick(dialog->CopyButton(), Qt::LeftButton);
    // The only message names the missing folder. No copy dialog is left open, and Copy does not
    // recreate the folder.
    EXPECT_EQ(prompter_.texts, QStringList{QStringLiteral("Copy Folder Not Found\n(%1)").arg(Q(copy))});
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    fs::create_directory(copy);
    prompter_.texts.clear();
    // The free-space query now answers EROFS, the read-only filesystem errno, so Copy reports an
    // access error and the folder stays empty.
    dialog->m_FileManage.SetFreeSpaceQuery([](const fs::path&, std::uint64_t&) { return EROFS; });
    QTest::mouseClick(dialog->CopyButton(), Qt::LeftButton);
    EXPECT_EQ(prompter_.texts,
              QStringList{QStringLiteral("Copy Folder Read and Write Access Error\n(%1)").arg(Q(copy))});
    EXPECT_TRUE(fs::is_empty(copy));
}
