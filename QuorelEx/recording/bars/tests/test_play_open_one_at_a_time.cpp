// What the play bar and the play-folder list show is the file the receiver stand-in
// opened. A second open clicked while one waits for the stand-in's answer (its commands
// held) is refused with a status and never sent, and so is a report of the loaded file; Prev and Next are live only while the
// play list holds a neighbour; and the list's file buttons follow the checks again
// after every road out of playback, not only after the stop reply.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <ostream>
#include <string>

#include "BarIds.h"
#include "CDumpPlayBar.h"
#include "CFolderFileListCtrl.h"
#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CTreeFolderListCtrl.h"
#include "IPrompter.h"
#include "PlayOpenTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrtest {
namespace {

using namespace qrex::bars;
namespace fs = std::filesystem;

// The open that waits, and what the user clicks meanwhile.
enum class Then { OpenFiles, Next, Report };

struct SecondOpenRow {
    const char* name;
    Then then;
    bool firstRefused;  // else the first is opened and the second one's file is gone
    std::uint32_t catalog;
};

void PrintTo(const SecondOpenRow& row, std::ostream* os) { *os << row.name; }

class SecondOpen : public PlayOpenFixture, public ::testing::WithParamInterface<SecondOpenRow> {};

TEST_P(SecondOpen, WhileOneWaitsIsRefusedAndTheBarShowsWhatTheStandInOpened) {
    const SecondOpenRow row = GetParam();
    Start(row.catalog);
    ASSERT_FALSE(HasFatalFailure());
    if (row.then == Then::Report) OpenGraphViews();  // a report needs the power and GPS views
    ASSERT_FALSE(HasFatalFailure());

    // rec_c alone checked in the list.
    CheckOnly({"rec_c"});
    ASSERT_FALSE(HasFatalFailure());
    const char* secondFile = row.then == Then::OpenFiles ? "rec_d" : "rec_b";
    if (row.firstRefused) {
        sim->InjectFailure(Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN));
    } else {
        RemoveFromDrive(secondFile);
    }
    Mark();

    // The stand-in is busy: what is sent now waits there unanswered.
    sim->HoldCommands(true);
    QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
    ProcessEvents();
    ASSERT_EQ(Folders().m_nOpenPending, 1);
    if (row.then == Then::OpenFiles) {
        ClickRow(Qpj("rec_c"));
        ClickRow(Qpj("rec_d"));
        ASSERT_EQ(Folders().CheckedNames(), QStringList{Qpj("rec_d")});
        QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
        ProcessEvents();
    } else if (row.then == Then::Next) {
        ClickPlayButton(IDC_PLAY_NEXT);
        // A step would ask for rec_b after its wait.
        ASSERT_TRUE(WaitUntil([&] { return !PlayBar().IsSteppingFile(); }));
    } else {
        // Log to Excel: the link's logs are rec_c's to come, not the loaded file's. No
        // file is asked for and no report starts.
        Command(qrex::ID_LOG_TO_EXCEL);
        EXPECT_TRUE(prompter.saveExisting.empty());
        EXPECT_EQ(frame->m_bReportIdle.load(), 1);
    }
    const std::string waiting = qrex::CDialogPlayFolderList::OpenWaitingText().toStdString();
    EXPECT_EQ(frame->StatusBar()->PaneText(0).toStdString(), waiting);
    sim->HoldCommands(false);

    ASSERT_TRUE(WaitUntil([&] { return Folders().m_nOpenPending == -1; }));
    ASSERT_TRUE(SettleIfConnected());
    const QString expected = row.firstRefused ? Qpj("rec_a") : Qpj("rec_c");
    const std::uint32_t seconds = SecondsOf(expected);
    // The file the stand-in holds, and what the program shows.
    EXPECT_EQ(sim->Status().PlayRepeat[0], seconds);
    EXPECT_EQ(PlayBar().m_strPlayFile.toStdString(), expected.toStdString());
    EXPECT_EQ(PlayBar().FileEdit()->text().toStdString(), expected.toStdString());
    EXPECT_EQ(TotalOnWheels(), seconds);
    EXPECT_EQ(Folders().m_strChosenName.toStdString(), expected.toStdString());
    EXPECT_EQ(Folders().m_nChosenDuration, seconds);
    EXPECT_EQ(Live().PlayRepeat[0], seconds);
    // One open went out; the status of the refused click has gone with its answer.
    const auto opens = SinceWith(Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN));
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(OpenedLast().toStdString(), "rec_c.qpj");
    EXPECT_NE(frame->StatusBar()->PaneText(0).toStdString(), waiting);
    // rec_c was opened as a play list of its own: no neighbour to step to.
    EXPECT_EQ(Buttons(), row.firstRefused ? "EEDEE" : "EEDDD");
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SecondOpen,
    ::testing::Values(SecondOpenRow{"OpenFilesFirstOpened", Then::OpenFiles, false, kFirstGeneration},
                      SecondOpenRow{"Gen2OpenFilesFirstRefused", Then::OpenFiles, true, kSecondGeneration},
                      SecondOpenRow{"NextFirstOpened", Then::Next, false, kFirstGeneration},
                      SecondOpenRow{"Gen2NextFirstOpened", Then::Next, false, kSecondGeneration},
                      SecondOpenRow{"NextFirstRefused", Then::Next, true, kFirstGeneration},
                      SecondOpenRow{"ReportFirstOpened", Then::Report, false, kFirstGeneration},
                      SecondOpenRow{"Gen2ReportFirstRefused", Then::Report, true, kSecondGeneration}),
    [](const ::testing::TestParamInfo<SecondOpenRow>& info) { return std::string(info.param.name); });

// The file whose open is on its way is deleted meanwhile: the receiver opens it, then
// closes and deletes it, so no file is loaded, and nothing of rec_a comes back.
using OpenWaiting = PlayOpenFixture;

TEST_F(OpenWaiting, ADeleteWhileItsOpenWaitsLeavesNoFile) {
    Start(kFirstGeneration);
    ASSERT_FALSE(HasFatalFailure());
    ClickPlayButton(IDC_PLAY_OPEN);
    for (const char* base : {"rec_a", "rec_b", "rec_d"}) ClickRow(Qpj(base));
    ASSERT_EQ(Folders().CheckedNames(), QStringList{Qpj("rec_c")});
    Mark();
    sim->HoldCommands(true);
    QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
    ProcessEvents();
    ASSERT_EQ(Folders().m_nOpenPending, 1);
    prompter.answers.push_back(qrex::IPrompter::IDYES);
    QTest::mouseClick(Folders().m_pDelete, Qt::LeftButton);
    ProcessEvents();
    sim->HoldCommands(false);

    ASSERT_TRUE(WaitUntil([&] { return !fs::exists(DriveRecordFolder('D') / "rec_c.qpj"); }));
    ASSERT_TRUE(SettleIfConnected());
    EXPECT_EQ(sim->Playing(), qrsim::SimPlayState::Closed);
    EXPECT_EQ(Folders().m_nOpenPending, -1);
    EXPECT_EQ(Folders().m_strChosenName.toStdString(), "None");
    EXPECT_TRUE(Folders().m_vecPlayList.empty());
    EXPECT_TRUE(PlayBar().m_strPlayFile.isEmpty());
    EXPECT_EQ(Buttons(), "EDDDD");
}

// The answer to an open is lost: the open is given up after its wait and no file is
// loaded (the stand-in opened rec_c, which the program cannot know); a wait more and the
// answer is taken as lost, and the next Open Files goes out and loads what the stand-in
// opens.
TEST_F(OpenWaiting, ALostAnswerEndsTheWaitAndTheNextOpenGoesOut) {
    Start(kFirstGeneration);
    ASSERT_FALSE(HasFatalFailure());
    ClickPlayButton(IDC_PLAY_OPEN);
    for (const char* base : {"rec_a", "rec_b", "rec_d"}) ClickRow(Qpj(base));
    ASSERT_EQ(Folders().CheckedNames(), QStringList{Qpj("rec_c")});
    Folders().OpenAnswerTimer()->setInterval(1500);
    Mark();

    const std::size_t before = sim->Journal().size();
    sim->SetSilent(true);
    QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return ReceivedSince(before, Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN)); }));
    ASSERT_TRUE(WaitUntil([&] { return Folders().m_nOpenPending == -1; }));
    sim->SetSilent(false);
    EXPECT_EQ(frame->StatusBar()->PaneText(0), qrex::CDialogPlayFolderList::OpenUnansweredText());
    EXPECT_EQ(Folders().m_strChosenName.toStdString(), "None");
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile.isEmpty(); }));
    ASSERT_TRUE(WaitUntil([&] { return Folders().AnswersOwed() == 0; }));

    ASSERT_TRUE(Folders().isVisible());
    QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Folders().m_nOpenPending == -1; }));
    ASSERT_TRUE(SettleIfConnected());
    EXPECT_EQ(SinceWith(Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN)).size(), 2u);
    EXPECT_EQ(sim->Status().PlayRepeat[0], SecondsOf(Qpj("rec_c")));
    EXPECT_EQ(Folders().m_strChosenName.toStdString(), "rec_c.qpj");
    EXPECT_EQ(PlayBar().m_strPlayFile.toStdString(), "rec_c.qpj");
    EXPECT_EQ(TotalOnWheels(), SecondsOf(Qpj("rec_c")));
}

using PlayListNeighbours = PlayOpenFixture;

// A folder clicked in the backup role lists its files and ends the play list; the loaded
// file stays, with no neighbour to step to, also once it plays.
TEST_F(PlayListNeighbours, AnEmptiedPlayListLeavesPrevAndNextOff) {
    Start(kFirstGeneration);
    ASSERT_FALSE(HasFatalFailure());
    Command(qrex::ID_BACKUP);
    ASSERT_TRUE(Folders().isVisible());
    QTreeWidgetItem* record = Folders().m_pTree->currentItem();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->parent(), nullptr);
    ClickTreeItem(record->parent());
    ASSERT_TRUE(WaitUntil([&] { return Folders().RowCount() == 0 && Folders().m_vecPlayList.empty(); }));
    ProcessEvents();
    EXPECT_EQ(PlayBar().m_strPlayFile.toStdString(), "rec_a.qpj");
    EXPECT_EQ(Buttons(), "EEDDD");

    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying; }));
    EXPECT_EQ(Buttons(), "DEEDD");
    EXPECT_FALSE(PlayBar().IsSteppingFile());
}

// How playback ends before the list is shown again.
enum class Out { LostStopReply, CaptureWhilePlaying, CaptureAfterLostStopReply };

struct OutRow {
    const char* name;
    Out out;
    std::uint32_t catalog;
};

void PrintTo(const OutRow& row, std::ostream* os) { *os << row.name; }

class FileButtonsAfterPlay : public PlayOpenFixture, public ::testing::WithParamInterface<OutRow> {};

TEST_P(FileButtonsAfterPlay, FollowTheChecksOnceBackInPlay) {
    const OutRow row = GetParam();
    Start(row.catalog);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Folders().CheckedNames().size(), 4);
    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying; }));
    ASSERT_TRUE(SettleIfConnected());  // the start's answers are in
    ASSERT_EQ(FileButtons(), "DDD");

    if (row.out != Out::CaptureWhilePlaying) {
        // The stand-in takes the stop; its reply is lost.
        sim->SetSilent(true);
        const std::size_t before = sim->Journal().size();
        ClickPlayButton(IDC_PLAY_STOP);
        ASSERT_TRUE(WaitUntil([&] { return ReceivedSince(before, Id(qr::CMD_PLAY_STOP, qr::CMD2_PLAY_STOP)); }));
        sim->SetSilent(false);
    }
    if (row.out != Out::LostStopReply) {
        Command(qrex::ID_MODE_CAPTURE);
        ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Capture; }));
        Command(qrex::ID_MODE_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    }
    ASSERT_TRUE(SettleIfConnected());
    ClickPlayButton(IDC_PLAY_OPEN);
    ASSERT_TRUE(Folders().isVisible());
    EXPECT_EQ(Folders().CheckedNames().size(), 4);
    EXPECT_EQ(FileButtons(), "EEE");
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FileButtonsAfterPlay,
    ::testing::Values(OutRow{"LostStopReply", Out::LostStopReply, kFirstGeneration},
                      OutRow{"Gen2LostStopReply", Out::LostStopReply, kSecondGeneration},
                      OutRow{"CaptureWhilePlaying", Out::CaptureWhilePlaying, kFirstGeneration},
                      OutRow{"CaptureAfterLostStopReply", Out::CaptureAfterLostStopReply, kFirstGeneration}),
    [](const ::testing::TestParamInfo<OutRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
