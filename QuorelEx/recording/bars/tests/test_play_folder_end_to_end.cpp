// The play-folder list against the receiver stand-in, whose drives C:, D: and E: hold
// recordings written by the file-pair test kit: browsing, opening a play list, Next
// and Prev, deleting, renaming, copying to another drive and cancelling a copy, and the
// spreadsheet report of the opened recording.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "BarIds.h"
#include "BarsTestSupport.h"
#include "CDumpRecordBar.h"
#include "CKbcButton.h"
#include "connection/CDialogWaitMessage.h"
#include "CDialogCopyDrive.h"
#include "CDumpPlayBar.h"
#include "CFolderFileListCtrl.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CQtPrompter.h"
#include "CReportRun.h"
#include "CReportWriter.h"
#include "CTreeFolderListCtrl.h"
#include "CWorkbookReader.h"
#include "PlayFolderRecords.h"
#include "QrTestKit/QrTestProject.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrProtocol.h"

namespace {

namespace fs = std::filesystem;
using namespace qrex;

constexpr std::uint32_t kRate = 20'000;
constexpr std::uint32_t kCenter = 98'500'000;

class PlayFolderEndToEnd : public qrtest::BarsFixture {
protected:
    fs::path Drive(char letter) const { return fs::path(drives.path().toStdString()) / std::string(1, letter); }
    fs::path Record(char letter) const { return Drive(letter) / "QuorelData" / "Record"; }

    void SeedAndConnect(int seconds) {
        for (char d : {'C', 'D', 'E'}) fs::create_directories(Record(d));
        qrtest::QrWriteTestPair(Record('C'), "c_only", kRate, kCenter, 2);
        for (const char* base : {"rec_a", "rec_b", "rec_c", "rec_d"}) {
            qrtest::QrWriteTestPair(Record('D'), base, kRate, kCenter, seconds);
        }
        StartConnected();
    }

    // Selects the tree item of that text under the current one (or at the top) and
    // waits for its children or files.
    QTreeWidgetItem* Open(QTreeWidgetItem* parent, const QString& text) {
        CDialogPlayFolderList& f = Folders();
        QTreeWidgetItem* found = nullptr;
        WaitUntil([&] {
            const int n = parent != nullptr ? parent->childCount() : f.m_pTree->topLevelItemCount();
            for (int i = 0; i < n; ++i) {
                QTreeWidgetItem* item = parent != nullptr ? parent->child(i) : f.m_pTree->topLevelItem(i);
                if (item->text(0) == text) found = item;
            }
            return found != nullptr;
        });
        if (found != nullptr) f.m_pTree->setCurrentItem(found);
        return found;
    }

    void OpenRecordFolder() {
        Folders().show();
        Folders().RefreshIfNeeded();
        QTreeWidgetItem* d = Open(nullptr, QStringLiteral("D:\\"));
        ASSERT_NE(d, nullptr);
        QTreeWidgetItem* data = Open(d, QStringLiteral("QuorelData"));
        ASSERT_NE(data, nullptr);
        ASSERT_NE(Open(data, QStringLiteral("Record")), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Folders().m_pList->RowCount() == 4; }));
    }

    QStringList Names() {
        QStringList names;
        for (int r = 0; r < Folders().m_pList->RowCount(); ++r) names << Folders().m_pList->Text(r, COL_NAME);
        return names;
    }

    int Row(const QString& name) {
        for (int r = 0; r < Folders().m_pList->RowCount(); ++r)
            if (Folders().m_pList->Text(r, COL_NAME) == name) return r;
        return -1;
    }

    void Check(const QStringList& names) {
        Folders().OnUnselectAll();
        for (const QString& n : names) Folders().m_pList->SetChecked(Row(n), true);
        Folders().OnPlaylistSelChange();
    }

    int Count(std::uint32_t cmd) {
        int n = 0;
        for (const auto& e : Since()) n += e.cmd == cmd ? 1 : 0;
        return n;
    }
};

TEST_F(PlayFolderEndToEnd, BrowseOpenStepDeleteAndRename) {
    SeedAndConnect(3);
    CDialogPlayFolderList& f = Folders();
    Mark();
    OpenRecordFolder();
    EXPECT_EQ(f.TopLevelFolderTexts(), (QStringList{"C:\\", "D:\\", "E:\\"}));
    EXPECT_EQ(f.GetSelectedFolderPath(), QStringLiteral("D:\\QuorelData\\Record\\"));
    EXPECT_EQ(f.m_pList->Text(0, COL_NAME), QStringLiteral("rec_a.qpj"));
    EXPECT_EQ(f.m_pList->Text(0, COL_SECONDS), QStringLiteral("3"));
    EXPECT_EQ(f.m_pList->Text(0, COL_CENTER), QStringLiteral("98500000"));
    const auto requests = SinceWith(qr::CMD_FOLDER_LIST);
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(qrtest::PayloadU32(requests.front()), kTreeRootItem);
    // Selecting a folder again lists its subfolders and its files again, without doubles.
    QTreeWidgetItem* data = f.m_pTree->currentItem()->parent();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        f.m_pTree->setCurrentItem(data);
        ASSERT_TRUE(WaitUntil([&] { return data->childCount() == 1 && f.m_pList->RowCount() == 0; }));
        ASSERT_NE(Open(data, QStringLiteral("Record")), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return f.m_pList->RowCount() == 4; }));
        Wait(300);  // any late reply would show up as a double now
        ASSERT_EQ(data->childCount(), 1);
        EXPECT_EQ(data->child(0)->text(0), QStringLiteral("Record"));
        EXPECT_EQ(Names(), (QStringList{"rec_a.qpj", "rec_b.qpj", "rec_c.qpj", "rec_d.qpj"}));
    }

    Check({"rec_a.qpj", "rec_c.qpj"});
    Mark();
    f.OnOpenFiles();
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("rec_a.qpj"); }));
    EXPECT_FALSE(f.isVisible());
    const auto sent = Since();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, qr::CMD_PLAY_GAIN);
    EXPECT_EQ(qrtest::PayloadU16(sent[0]), 0u);
    EXPECT_EQ(sent[1].cmd, qr::CMD_FILE_OPEN);
    EXPECT_EQ(qrtest::PayloadText(sent[1]), QStringLiteral("D:\\QuorelData\\Record\\rec_a.qpj"));
    EXPECT_EQ(f.m_nPlayCount, 2);
    EXPECT_EQ(Ctx().PlayListCount, 2);
    EXPECT_EQ(Live().PlayRepeat[0], 3u);

    f.PlayNextFile();
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("rec_c.qpj"); }));
    f.PlayNextFile();  // after the last: the first
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("rec_a.qpj"); }));
    f.PlayPrevFile();  // before the first: the last
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("rec_c.qpj"); }));

    // Delete removes the pair on the receiver's drive.
    f.show();
    Check({"rec_b.qpj"});
    prompter.answers.push_back(IPrompter::IDYES);
    f.OnDelete();
    EXPECT_EQ(prompter.texts.back(), QStringLiteral("Delete File?"));
    EXPECT_EQ(Row(QStringLiteral("rec_b.qpj")), -1);
    ASSERT_TRUE(WaitUntil([&] { return !fs::exists(Record('D') / "rec_b.qpj"); }));
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(Record('D') / "rec_b.iqq"); }));

    // A plain new name renames the pair; one that leaves the folder sends nothing.
    Mark();
    f.OnNameEdited(Row(QStringLiteral("rec_d.qpj")), QStringLiteral("..\\x.qpj"));
    f.OnNameEdited(Row(QStringLiteral("rec_d.qpj")), QStringLiteral("x*.qpj"));
    EXPECT_EQ(Count(qr::CMD_RENAME_FROM) + Count(qr::CMD_RENAME_TO), 0);
    f.OnNameEdited(Row(QStringLiteral("rec_d.qpj")), QStringLiteral("renamed.qpj"));
    ASSERT_TRUE(WaitUntil([&] { return Row(QStringLiteral("renamed.qpj")) >= 0; }));
    EXPECT_TRUE(fs::exists(Record('D') / "renamed.qpj"));
    EXPECT_FALSE(fs::exists(Record('D') / "rec_d.qpj"));
    EXPECT_EQ(f.m_nRenameRow, -1);

    const QString shot = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("play_folder_list.png"));
    EXPECT_TRUE(f.grab().save(shot));
}

// An open the receiver does not confirm (it refuses it, or answers anything but a
// confirmation) leaves the file opened before chosen with its play list, and puts back
// what went out before the open: the play gain on the receiver and in the status, the
// file's length and its logs in the link.
TEST_F(PlayFolderEndToEnd, AnUnconfirmedOpenPutsBackWhatItChanged) {
    SeedAndConnect(3);
    CDialogPlayFolderList& f = Folders();
    OpenRecordFolder();
    Ctx().RecordPlayMode = qr::MODE_PLAY;  // the link takes logged lines in play mode only
    Check({"rec_a.qpj", "rec_b.qpj"});
    f.OnOpenFiles();
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("rec_a.qpj"); }));
    ASSERT_TRUE(WaitUntil([&] {
        const auto log = link->CopyPowerLog();
        return log.size() >= 3 && log[2].Index == 3 && link->GetQrUCPtr()->LogIndex == 0;
    }));
    const std::int16_t gain = -50;  // the user's play gain for rec_a
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayGain, gain);
    const auto logBefore = link->CopyPowerLog();

    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "answered but not confirmed");
        f.show();
        Check({"rec_c.qpj", "rec_d.qpj"});
        sim->InjectFailure(qr::CMD_FILE_OPEN);
        Mark();
        if (!refused) sim->SetSilent(true);  // its refusal does not arrive
        f.OnOpenFiles();
        if (!refused) {
            ASSERT_TRUE(WaitUntil([&] {
                const auto j = sim->Journal();
                return std::any_of(j.begin() + static_cast<std::ptrdiff_t>(mark), j.end(),
                                   [](const auto& e) { return e.cmd == qr::CMD_FILE_OPEN; });
            }));
            EXPECT_EQ(f.m_nOpenPending, 1);
            qrplat::PostMessage(f.Handle(), qr::WM_FILE_OPENED, 3, 0);
            ASSERT_TRUE(WaitUntil([&] { return f.m_nOpenPending == -1; }));
            sim->SetSilent(false);
        }
        std::vector<std::pair<std::uint32_t, QString>> wire;
        for (const auto& e : Since()) {
            if (e.cmd == qr::CMD_PLAY_GAIN) wire.emplace_back(e.cmd, QString::number(qrtest::PayloadU16(e)));
            if (e.cmd == qr::CMD_FILE_OPEN) wire.emplace_back(e.cmd, qrtest::PayloadText(e));
        }
        const std::vector<std::pair<std::uint32_t, QString>> expected = {
            {qr::CMD_PLAY_GAIN, QStringLiteral("0")},
            {qr::CMD_FILE_OPEN, QStringLiteral("D:\\QuorelData\\Record\\rec_c.qpj")},
            {qr::CMD_PLAY_GAIN, QString::number(static_cast<std::uint16_t>(gain))}};
        EXPECT_EQ(wire, expected);
        EXPECT_EQ(f.m_nOpenPending, -1);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Live().PlayGain, gain);
        EXPECT_EQ(Live().PlayRepeat[0], 3u);
        const auto log = link->CopyPowerLog();
        ASSERT_EQ(log.size(), logBefore.size());
        for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].Index, logBefore[i].Index) << i;
        EXPECT_EQ(f.m_strChosenName, QStringLiteral("rec_a.qpj"));
        EXPECT_EQ(f.m_nChosenDuration, 3u);
        EXPECT_EQ(f.m_nPlayIndex, 0);
        ASSERT_EQ(f.m_vecPlayList.size(), 2u);
        EXPECT_EQ(f.m_vecPlayList[1].strName, QStringLiteral("rec_b.qpj"));
        EXPECT_EQ(Ctx().PlayListCount, 2);
        EXPECT_EQ(PlayBar().m_strPlayFile, QStringLiteral("rec_a.qpj"));
    }
}

TEST_F(PlayFolderEndToEnd, CopyToAnotherDriveShowsProgressAndCancelLeavesNothing) {
    recordIqRate = kRate;
    copyMBPerSecond = 0.2;  // 2 MB a real second at 100 ms a receiver second
    SeedAndConnect(12);     // 12 s x 20,000 x 4 bytes: nearly 1 MB each
    CDialogPlayFolderList& f = Folders();
    OpenRecordFolder();
    CDialogCopyDrive& copy = *f.m_pDlgCopy;
    std::vector<int> steps;
    QObject::connect(copy.m_pFileProgress, &QProgressBar::valueChanged, [&](int v) { steps.push_back(v); });

    Check({"rec_a.qpj", "rec_b.qpj"});
    Mark();
    copy.InitCopyDialog();
    copy.show();
    copy.m_pDrive->setCurrentText(QStringLiteral("E:\\"));
    QString seenDone;
    copy.OnCopy();
    ASSERT_TRUE(WaitUntil([&] {
        if (copy.m_pDone->text() != QStringLiteral("0/2")) seenDone = copy.m_pDone->text();
        return !copy.isVisible();
    }, 15000));
    EXPECT_EQ(seenDone, QStringLiteral("2/2"));
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](int v) { return v > 0 && v < 100; }));
    for (const char* name : {"rec_a.qpj", "rec_a.iqq", "rec_b.qpj", "rec_b.iqq"}) {
        EXPECT_TRUE(fs::exists(Record('E') / name)) << name;
    }
    const auto sent = Since();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& e) { return e.cmd == qr::CMD_COPY_TO_DRIVE; }), 1);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& e) { return e.cmd == qr::CMD_COPY_FILE; }), 2);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& e) { return e.cmd == qr::CMD_COPY_CANCEL; }), 1);

    // Cancel halfway: the cancel goes twice and the target keeps nothing of it.
    Check({"rec_c.qpj", "rec_d.qpj"});
    Mark();
    steps.clear();
    copy.InitCopyDialog();
    copy.show();
    copy.m_pDrive->setCurrentText(QStringLiteral("E:\\"));
    copy.OnCopy();
    ASSERT_TRUE(WaitUntil([&] { return !steps.empty() && steps.back() > 0; }));
    copy.m_pCancel->click();
    ASSERT_TRUE(WaitUntil([&] { return !copy.isVisible(); }));
    EXPECT_EQ(Count(qr::CMD_COPY_CANCEL), 2);
    // The stand-in's copier has let go of what it wrote.
    const auto partial = [&] {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(Record('E'))) {
            const std::string name = e.path().filename().string();
            n += name.front() == '.' || name.rfind("rec_c.", 0) == 0 || name.rfind("rec_d.", 0) == 0 ? 1 : 0;
        }
        return n;
    };
    EXPECT_TRUE(WaitUntil([&] { return partial() == 0; }));
    for (const char* name : {"rec_c.qpj", "rec_c.iqq", "rec_d.qpj", "rec_d.iqq"}) {
        EXPECT_FALSE(fs::exists(Record('E') / name)) << name;
    }
    EXPECT_EQ(partial(), 0u);

    // "Select" and the source's own drive are refused.
    for (const char* target : {"Select", "D:\\"}) {
        copy.InitCopyDialog();
        copy.show();
        copy.m_pDrive->setCurrentText(QString::fromLatin1(target));
        copy.OnCopy();
        EXPECT_FALSE(copy.isVisible());
    }
    EXPECT_EQ(prompter.texts.mid(prompter.texts.size() - 2),
              (QStringList{"Invalid!\n(Select Disk!)", "Invalid!\n(Disk is the same!)"}));
}

TEST_F(PlayFolderEndToEnd, ReportOfTheOpenedRecording) {
    SeedAndConnect(5);
    CDialogPlayFolderList& f = Folders();
    CReportRun& report = Pane().Report();
    report.m_nPauseMs = 0;
    report.m_fnNow = [] { return QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0)); };
    app->m_bGraphCreated[CReportRun::kPowerGraph] = 1;
    app->m_bGraphCreated[CReportRun::kGpsGraph] = 1;

    // Nothing chosen yet ("None" is no file either).
    prompter.texts.clear();
    frame->OnLogToExcel();
    f.ChooseNone();
    frame->OnLogToExcel();
    EXPECT_EQ(prompter.texts, (QStringList{"Select Play File.", "Select Play File."}));
    EXPECT_EQ(frame->m_bReportIdle.load(), 1);

    // The opened file's log comes with the wait box of its own; the reports below start
    // once that log is over, its box up and down again.
    CDialogWaitMessage* box = frame->m_dlgWaitMessage;
    qrtest::EventCounter boxHides(QEvent::Hide);
    box->installEventFilter(&boxHides);
    OpenRecordFolder();
    Check({"rec_a.qpj"});
    f.OnOpenFiles();
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("rec_a.qpj"); }));
    ASSERT_TRUE(WaitUntil([&] { return report.TakeInput().seconds.size() == 5; }));
    ASSERT_TRUE(WaitUntil([&] { return boxHides.count >= 1 && !box->isVisible(); }));
    box->removeEventFilter(&boxHides);

    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("play_report.xlsx"));
    QFile::remove(path);
    prompter.fileAnswers.push_back(path);
    frame->OnLogToExcel();
    frame->OnLogToExcel();  // a second one while the first runs does nothing
    ASSERT_TRUE(WaitUntil([&] { return frame->m_bReportIdle.load() == 1 && !report.Running(); }));
    EXPECT_EQ(prompter.dialogs.size(), 1);
    EXPECT_TRUE(prompter.dialogs.front().contains(QStringLiteral("Report_20261211_093000.xlsx")));
    EXPECT_TRUE(prompter.dialogs.front().contains(QStringLiteral("Excel file (*.xlsx)")));
    ASSERT_EQ(desktop.openedFiles.size(), 1u);
    EXPECT_EQ(desktop.openedFiles[0], path.toStdString());

    CWorkbookReader r;
    ASSERT_TRUE(r.Read(path)) << r.Error().toStdString();
    ASSERT_EQ(r.Sheets().size(), 1u);
    EXPECT_EQ(r.Sheets()[0].name, QStringLiteral("20261211_093000"));
    int rows = 0;
    for (const auto& c : r.Sheets()[0].cells) rows += (c.column == 0 && c.row >= 9) ? 1 : 0;
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(r.Sheets()[0].cells.front().text, QStringLiteral("FileName:rec_a.qpj"));

    // Cancelled in the wait box before the first row: the header only, still saved. The
    // rows wait long enough for the box to be up and the key pressed however busy the
    // machine is (the pause is not cut short by the key, so it is not longer still).
    report.m_nPauseMs = 2000;
    const QString cancelled = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("play_report_cancelled.xlsx"));
    QFile::remove(cancelled);
    prompter.fileAnswers.push_back(cancelled);
    bool pressed = false;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (pressed || !box->isVisible()) return;
        pressed = true;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    escape.start(10);
    frame->OnLogToExcel();
    ASSERT_TRUE(WaitUntil([&] { return pressed && frame->m_bReportIdle.load() == 1 && !report.Running(); }));
    escape.stop();
    ASSERT_EQ(desktop.openedFiles.size(), 2u);
    ASSERT_TRUE(r.Read(cancelled)) << r.Error().toStdString();
    bool header = false;
    int dataRows = 0;
    for (const auto& c : r.Sheets()[0].cells) {
        header = header || (c.column == 0 && c.row == 8 && c.text == QStringLiteral("Time(s)"));
        dataRows += (c.column == 0 && c.row >= 9) ? 1 : 0;
    }
    EXPECT_TRUE(header);
    EXPECT_EQ(dataRows, 0);
    report.m_nPauseMs = 0;

    // A workbook it cannot carry is left whole and the failure shown.
    QFile bad(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("not_a_book.xlsx")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("text");
    bad.close();
    prompter.fileAnswers.push_back(bad.fileName());
    frame->OnLogToExcel();
    ASSERT_TRUE(WaitUntil([&] { return frame->m_bReportIdle.load() == 1 && !report.Running(); }));
    EXPECT_EQ(prompter.texts.back(), QStringLiteral("Excel File Create Fail"));
    EXPECT_EQ(desktop.openedFiles.size(), 2u);
}

// The report into a workbook that exists, chosen in the real save dialog: the report
// adds a sheet and keeps the old ones, so no box asks whether to replace the workbook
// (a user who fears for the old sheet would answer No and get no report).
TEST_F(PlayFolderEndToEnd, ReportIntoAnExistingWorkbookAsksNothingAboutReplacingIt) {
    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("book.xlsx"));
    // The user: types the workbook's name into the save dialog and saves; a box that
    // asks to replace it is answered No (any other box is closed), and the dialog then
    // cancelled.
    QStringList boxes;
    bool chosen = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            if (QAbstractButton* no = box->button(QMessageBox::No)) {
                no->click();
            } else {
                box->reject();
            }
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (!chosen) {
                chosen = true;
                dialog->selectFile(book);
                // Posted: the dialog's own question would run inside this timer's call,
                // where the timer cannot fire again to answer it.
                QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
            } else {
                dialog->reject();
            }
        }
    });
    user.start(10);
    qrex::CQtPrompter qtPrompter;
    appPrompter = &qtPrompter;
    SeedAndConnect(3);
    CReportRun& report = Pane().Report();
    report.m_nPauseMs = 0;
    report.m_fnNow = [] { return QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0)); };
    app->m_bGraphCreated[CReportRun::kPowerGraph] = 1;
    app->m_bGraphCreated[CReportRun::kGpsGraph] = 1;
    OpenRecordFolder();
    Check({"rec_a.qpj"});
    Folders().OnOpenFiles();
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("rec_a.qpj"); }));
    ASSERT_TRUE(WaitUntil([&] { return report.TakeInput().seconds.size() == 3; }));
    CReportWriter earlier;
    ASSERT_TRUE(earlier.Write(book, QStringLiteral("20261210_080000"), report.TakeInput()));
    boxes.clear();  // the connect's own "Connected!"

    frame->OnLogToExcel();
    ASSERT_TRUE(WaitUntil([&] { return frame->m_bReportIdle.load() == 1 && !report.Running(); }));
    user.stop();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(boxes.join(QLatin1Char('|')).toStdString(), "");
    ASSERT_EQ(desktop.openedFiles.size(), 1u);
    EXPECT_EQ(desktop.openedFiles[0], book.toStdString());
    CWorkbookReader r;
    ASSERT_TRUE(r.Read(book)) << r.Error().toStdString();
    ASSERT_EQ(r.Sheets().size(), 2u);
    EXPECT_EQ(r.Sheets()[0].name, QStringLiteral("20261210_080000"));
    EXPECT_EQ(r.Sheets()[1].name, QStringLiteral("20261211_093000"));
}

// A recording made meanwhile shows on the next Open, under the receiver's own name and
// readable whole; closing the dialog opens the checked file.
TEST_F(PlayFolderEndToEnd, ARecordingIsListedOnTheNextOpenAndClosingOpensTheChecked) {
    SeedAndConnect(3);
    CDialogPlayFolderList& f = Folders();
    OpenRecordFolder();
    f.hide();

    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    Pane().ShowRecordBar();
    RecordBar().NameEdit()->clear();  // the receiver names it
    QTest::mouseClick(RecordBar().Button(bars::IDC_REC_RECORD), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !RecordBar().Button(bars::IDC_REC_STOP)->m_bDisabled; }));
    ASSERT_TRUE(WaitUntil([&] { return !RecordBar().NameEdit()->text().isEmpty(); }));
    const QString recorded = RecordBar().NameEdit()->text() + QStringLiteral(".qpj");
    Wait(300);
    QTest::mouseClick(RecordBar().Button(bars::IDC_REC_STOP), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return sim->Recording() == qrsim::SimRecordKind::None; }));
    EXPECT_EQ(f.m_bRefreshFiles, 1);

    Ctx().RecordPlayMode = qr::MODE_PLAY;
    Pane().ShowPlayBar();
    Mark();
    QTest::mouseClick(PlayBar().Button(bars::IDC_PLAY_OPEN), Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.m_bRefreshFiles, 0);
    ASSERT_TRUE(WaitUntil([&] { return f.m_pList->RowCount() == 5; }));
    const auto lists = SinceWith(qr::CMD_FILE_LIST);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(qrtest::PayloadText(lists[0]).contains(QStringLiteral("D:\\QuorelData\\Record\\")));
    EXPECT_EQ(SinceWith(qr::CMD_FOLDER_LIST).size(), 0u);  // the tree is asked once
    const int row = Row(recorded);
    ASSERT_GE(row, 0) << recorded.toStdString();
    // Every column is as wide as its texts: the name is not cut.
    const QFontMetrics metrics(f.m_pList->font());
    for (int column = 0; column < COL_COUNT; ++column) {
        for (int r = 0; r < f.m_pList->RowCount(); ++r) {
            EXPECT_GE(f.m_pList->columnWidth(column), metrics.horizontalAdvance(f.m_pList->Text(r, column)))
                << column << " " << f.m_pList->Text(r, column).toStdString();
        }
    }
    EXPECT_GE(f.m_pList->columnWidth(COL_NAME), 150);
    // The dialog's icon and the tree's folder images are there.
    EXPECT_FALSE(f.windowIcon().isNull());
    EXPECT_FALSE(f.m_pTree->topLevelItem(0)->icon(0).isNull());
    const QDir here(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(f.grab().save(here.filePath(QStringLiteral("play_folder_new_recording.png"))));
    EXPECT_TRUE(f.windowIcon().pixmap(32).save(here.filePath(QStringLiteral("play_folder_icon.png"))));

    // A second Open without a recording asks for nothing.
    f.hide();
    Mark();
    QTest::mouseClick(PlayBar().Button(bars::IDC_PLAY_OPEN), Qt::LeftButton);
    EXPECT_TRUE(Since().empty());

    // Closing the dialog runs Open Files: the checked recording is opened.
    Check({recorded});
    Mark();
    f.close();
    EXPECT_FALSE(f.isVisible());
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == recorded; }));
    const auto opens = SinceWith(qr::CMD_FILE_OPEN);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(qrtest::PayloadText(opens[0]), QStringLiteral("D:\\QuorelData\\Record\\") + recorded);
    EXPECT_EQ(f.m_nPlayCount, 1);
}

}  // namespace
