// After an open was given up, the play bar shows the file the receiver stand-in holds
// (told by its length) or no file, and Play plays that same file or is off: the
// stand-in's answers are held past the give-up and let go in their order, or lost. Play
// clicked while an open waits sends nothing. The status texts of an open are readable in
// full in the main window at its first size.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "BarIds.h"
#include "CDumpPlayBar.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "IPrompter.h"
#include "PlayOpenTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrtest {
namespace {

using namespace qrex::bars;
namespace fs = std::filesystem;
using qrex::CDialogPlayFolderList;

// The main window's first size, with no stored one.
const QSize kFirstWindowSize(960, 745);
// Short enough for a test, and never reached once the answers are let go.
constexpr int kGiveUpMs = 1000;
constexpr int kNoGiveUpMs = 600'000;

class GivenUpFixture : public PlayOpenFixture {
protected:
    // Pane 0 shows the text, all of it, in the main window at its first size. A grab of
    // the window is kept to look at.
    void ExpectStatusInFull(const QString& text, const QString& shot) {
        auto* pane = qobject_cast<QLabel*>(frame->StatusBar()->Pane(0));
        ASSERT_NE(pane, nullptr);
        ProcessEvents();
        EXPECT_EQ(frame->size(), kFirstWindowSize);
        const QString path = Shot(frame, shot);
        EXPECT_EQ(pane->text().toStdString(), text.toStdString());
        EXPECT_LE(pane->fontMetrics().horizontalAdvance(text), pane->contentsRect().width()) << path.toStdString();
        EXPECT_GE(pane->width(), pane->sizeHint().width()) << path.toStdString();
    }

    // The bar with no file: no name, no length or position, nothing to play or step to;
    // and not for a link lost to a long hold, which resets the bars too.
    void ExpectNoFile() {
        ProcessEvents();
        EXPECT_EQ(Ctx().LinkState.load(), qr::LINK_CONNECTED);
        EXPECT_TRUE(PlayBar().m_strPlayFile.isEmpty()) << PlayBar().m_strPlayFile.toStdString();
        EXPECT_EQ(TotalOnWheels(), 0u);
        EXPECT_EQ(PositionOnWheels(), 0u);
        EXPECT_EQ(Buttons(), "EDDDD");
    }

    // The bar shows this file, which Play plays on the stand-in and Stop stops.
    void ExpectPlaysOnTheStandIn(const QString& file) {
        ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == file; }))
            << PlayBar().m_strPlayFile.toStdString();
        const std::uint32_t seconds = SecondsOf(file);
        EXPECT_EQ(TotalOnWheels(), seconds);
        EXPECT_EQ(Folders().m_strChosenName.toStdString(), file.toStdString());
        EXPECT_NE(frame->StatusBar()->PaneText(0).toStdString(),
                  CDialogPlayFolderList::OpenUnansweredText().toStdString());
        ASSERT_TRUE(WaitForLog(seconds));
        ClickPlayButton(IDC_PLAY_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Playing; }));
        EXPECT_EQ(sim->Status().PlayRepeat[0], seconds);
        ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying; }));
        EXPECT_EQ(Buttons().substr(0, 3), "DEE");
        ClickPlayButton(IDC_PLAY_STOP);
        EXPECT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Stopped; }));
    }

    void ClickDelete() {
        prompter.answers.push_back(qrex::IPrompter::IDYES);
        QTest::mouseClick(Folders().m_pDelete, Qt::LeftButton);
        ProcessEvents();
    }
};

// What comes of the open of rec_d that Prev asks for.
enum class Road {
    LateConfirmation,   // confirmed after the give-up
    LateRefusal,        // refused after the give-up
    SecondOpen,         // rec_b opened after the give-up; the first is refused, the second confirmed
    DeleteThenGiveUp,   // rec_d deleted while its open waits
    ModeSwitch,         // Capture and back to Play while it waits
    LinkLoss,           // the link drops while it waits; connected again, rec_c is opened
    LostAnswer,         // its answer never comes; after a wait more, rec_c is opened
};

struct GivenUpRow {
    const char* name;
    Road road;
    std::uint32_t catalog;
    const char* standInHas;  // nullptr: no file
    const char* barShows;    // nullptr: no file
};

void PrintTo(const GivenUpRow& row, std::ostream* os) { *os << row.name; }

class GivenUpOpen : public GivenUpFixture, public ::testing::WithParamInterface<GivenUpRow> {};

TEST_P(GivenUpOpen, TheBarShowsTheStandInsFileOrNone) {
    const GivenUpRow row = GetParam();
    Start(row.catalog);
    ASSERT_FALSE(HasFatalFailure());
    // No give-up until the row has done what it does while the open waits.
    Folders().OpenAnswerTimer()->setInterval(kNoGiveUpMs);
    const std::uint32_t fileOpen = Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN);
    if (row.road == Road::LateRefusal || row.road == Road::SecondOpen) sim->InjectFailure(fileOpen);
    Mark();
    const bool lost = row.road == Road::LostAnswer;
    // The next open is matched with its own answer again.
    const bool reopen = lost || row.road == Road::LinkLoss;
    if (lost) {
        sim->SetSilent(true);
    } else {
        sim->HoldCommands(true);
    }

    ClickPlayButton(IDC_PLAY_PREV);
    ASSERT_TRUE(WaitUntil([&] { return Folders().IsOpenWaiting(); }));
    // Another step is refused, and the status says why.
    ClickPlayButton(IDC_PLAY_NEXT);
    ExpectStatusInFull(CDialogPlayFolderList::OpenWaitingText(), QStringLiteral("open_waiting.png"));
    if (row.road == Road::DeleteThenGiveUp) {
        CheckOnly({"rec_d"});
        ASSERT_FALSE(HasFatalFailure());
        ClickDelete();
    }
    if (row.road == Road::ModeSwitch) {
        Command(secondGeneration ? qrex::ID_MODE2_HF_NORMAL : qrex::ID_MODE_CAPTURE);
        Command(secondGeneration ? qrex::ID_MODE2_PLAY : qrex::ID_MODE_PLAY);
        EXPECT_FALSE(Folders().IsOpenWaiting());
    } else if (row.road == Road::LinkLoss) {
        // The receiver drops the link ("drop 48" on its console); the open's answer goes
        // nowhere, and the link connects anew.
        sim->DropLink(qr::CMD_LINK_CLOSED);
        ASSERT_TRUE(WaitUntil([&] { return Ctx().LinkState.load() == qr::LINK_OFF; }));
        ProcessEvents();
        EXPECT_FALSE(Folders().IsOpenWaiting());
        sim->HoldCommands(false);
        ASSERT_TRUE(WaitUntil([&] { return sim->Status().PlayRepeat[0] == SecondsOf(Qpj("rec_d")); }));
        StopTestUnless(ConnectLinkToStandIn(*app, *sim, frame->Handle()));
        StopTestUnless(SettleConnectedStart(*app, *sim));
        Command(secondGeneration ? qrex::ID_MODE2_PLAY : qrex::ID_MODE_PLAY);
    } else {
        Folders().OpenAnswerTimer()->setInterval(kGiveUpMs);  // restarts the wait
        ASSERT_TRUE(WaitUntil([&] { return !Folders().IsOpenWaiting(); }));
        ExpectStatusInFull(CDialogPlayFolderList::OpenUnansweredText(), QStringLiteral("open_given_up.png"));
    }
    ExpectNoFile();
    if (row.road == Road::SecondOpen) {
        CheckOnly({"rec_b"});
        ASSERT_FALSE(HasFatalFailure());
        QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return Folders().IsOpenWaiting(); }));
    }

    if (lost) {
        // A wait more, and the answer is taken as lost.
        Folders().OpenAnswerTimer()->setInterval(kGiveUpMs);
        sim->SetSilent(false);
    } else {
        Folders().OpenAnswerTimer()->setInterval(kNoGiveUpMs);
        sim->HoldCommands(false);
    }
    ASSERT_TRUE(WaitUntil([&] { return Folders().AnswersOwed() == 0; }));
    if (row.road == Road::DeleteThenGiveUp) {
        ASSERT_TRUE(WaitUntil([&] { return !fs::exists(DriveRecordFolder('D') / "rec_d.qpj"); }));
    }
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    ASSERT_TRUE(SettleIfConnected());

    if (row.standInHas == nullptr) {
        EXPECT_EQ(sim->Playing(), qrsim::SimPlayState::Closed);
    } else {
        EXPECT_NE(sim->Playing(), qrsim::SimPlayState::Closed);
        EXPECT_EQ(sim->Status().PlayRepeat[0], SecondsOf(Qpj(row.standInHas)));
    }
    if (row.barShows == nullptr) {
        ExpectNoFile();
    } else {
        ExpectPlaysOnTheStandIn(Qpj(row.barShows));
    }
    if (reopen) {
        // The folders listed went with the link.
        if (row.road == Road::LinkLoss) BrowseToRecordFolder(kFileCount);
        ASSERT_FALSE(HasFatalFailure());
        CheckOnly({"rec_c"});
        ASSERT_FALSE(HasFatalFailure());
        QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
        ExpectPlaysOnTheStandIn(Qpj("rec_c"));
    }
    // No open reached the stand-in but those the clicks asked for.
    const auto opens = SinceWith(fileOpen);
    EXPECT_EQ(opens.size(), row.road == Road::SecondOpen || reopen ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, GivenUpOpen,
    ::testing::Values(
        GivenUpRow{"LateConfirmation", Road::LateConfirmation, kFirstGeneration, "rec_d", "rec_d"},
        GivenUpRow{"Gen2LateConfirmation", Road::LateConfirmation, kSecondGeneration, "rec_d", "rec_d"},
        GivenUpRow{"LateRefusal", Road::LateRefusal, kFirstGeneration, "rec_a", nullptr},
        GivenUpRow{"Gen2LateRefusal", Road::LateRefusal, kSecondGeneration, "rec_a", nullptr},
        GivenUpRow{"SecondOpen", Road::SecondOpen, kFirstGeneration, "rec_b", "rec_b"},
        GivenUpRow{"Gen2SecondOpen", Road::SecondOpen, kSecondGeneration, "rec_b", "rec_b"},
        GivenUpRow{"DeleteThenGiveUp", Road::DeleteThenGiveUp, kFirstGeneration, nullptr, nullptr},
        GivenUpRow{"Gen2DeleteThenGiveUp", Road::DeleteThenGiveUp, kSecondGeneration, nullptr, nullptr},
        GivenUpRow{"ModeSwitch", Road::ModeSwitch, kFirstGeneration, nullptr, nullptr},
        GivenUpRow{"Gen2ModeSwitch", Road::ModeSwitch, kSecondGeneration, nullptr, nullptr},
        GivenUpRow{"LinkLoss", Road::LinkLoss, kFirstGeneration, "rec_d", nullptr},
        GivenUpRow{"Gen2LinkLoss", Road::LinkLoss, kSecondGeneration, "rec_d", nullptr},
        GivenUpRow{"LostAnswer", Road::LostAnswer, kFirstGeneration, "rec_d", nullptr},
        GivenUpRow{"Gen2LostAnswer", Road::LostAnswer, kSecondGeneration, "rec_d", nullptr}),
    [](const ::testing::TestParamInfo<GivenUpRow>& info) { return std::string(info.param.name); });

// Play clicked while the open of Next's file waits, or as its answer has come in and
// the file is not on the bar yet: nothing goes out (the status says why) or, had a start
// gone out, the bar would end playing with Stop live. Either way the file loaded once
// the answers are let go plays and stops on the stand-in.
enum class PlayAt { OpenWaits, AnswerIn };

struct PlayRow {
    const char* name;
    PlayAt at;
    std::uint32_t catalog;
};

void PrintTo(const PlayRow& row, std::ostream* os) { *os << row.name; }

class PlayWhileOpenWaits : public GivenUpFixture, public ::testing::WithParamInterface<PlayRow> {};

TEST_P(PlayWhileOpenWaits, SendsNothingOrEndsPlaying) {
    const PlayRow row = GetParam();
    Start(row.catalog);
    ASSERT_FALSE(HasFatalFailure());
    Folders().OpenAnswerTimer()->setInterval(kNoGiveUpMs);
    Mark();
    sim->HoldCommands(true);
    ClickPlayButton(IDC_PLAY_NEXT);
    ASSERT_TRUE(WaitUntil([&] { return Folders().IsOpenWaiting(); }));
    if (row.at == PlayAt::AnswerIn) {
        sim->HoldCommands(false);
        // One pass of the events at a time: the answer is taken, and the file it loads
        // is posted to the frame, not yet on the bar.
        QElapsedTimer clock;
        clock.start();
        while (Folders().IsOpenWaiting() && clock.elapsed() < kStandInSettleMs) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        ASSERT_EQ(Folders().m_strChosenName.toStdString(), "rec_b.qpj");
        ASSERT_EQ(PlayBar().m_strPlayFile.toStdString(), "rec_a.qpj");
    }
    ASSERT_TRUE(PlayBar().IsButtonEnabled(IDC_PLAY_PLAY));
    QTest::mouseClick(PlayBar().Button(IDC_PLAY_PLAY), Qt::LeftButton);
    EXPECT_EQ(frame->StatusBar()->PaneText(0).toStdString(), CDialogPlayFolderList::OpenWaitingText().toStdString());
    sim->HoldCommands(false);
    ASSERT_TRUE(WaitUntil([&] { return Folders().AnswersOwed() == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == Qpj("rec_b"); }));
    ASSERT_TRUE(SettleIfConnected());

    const std::uint32_t start = Id(qr::CMD_PLAY_START, qr::CMD2_PLAY_START);
    if (SinceWith(start).empty()) {
        EXPECT_EQ(sim->Playing(), qrsim::SimPlayState::Open);
        EXPECT_EQ(Buttons(), "EEDEE");
        ExpectPlaysOnTheStandIn(Qpj("rec_b"));
    } else {
        EXPECT_EQ(Buttons().substr(0, 3), "DEE");
        ClickPlayButton(IDC_PLAY_STOP);
        EXPECT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Stopped; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, PlayWhileOpenWaits,
                         ::testing::Values(PlayRow{"OpenWaits", PlayAt::OpenWaits, kFirstGeneration},
                                           PlayRow{"Gen2OpenWaits", PlayAt::OpenWaits, kSecondGeneration},
                                           PlayRow{"AnswerIn", PlayAt::AnswerIn, kFirstGeneration},
                                           PlayRow{"Gen2AnswerIn", PlayAt::AnswerIn, kSecondGeneration}),
                         [](const ::testing::TestParamInfo<PlayRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
