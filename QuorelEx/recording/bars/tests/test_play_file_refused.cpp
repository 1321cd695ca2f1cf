// A file the receiver stand-in does not open (a failure armed as its console's "fail"
// arms it, or the file gone from its drive) changes nothing: a continuous-play step at
// a file's end, Next clicked while playing and the folder list's Open Files all end at
// once, and the bar, the play list, the chosen file, the power graph's axis and the
// link's logs stay on the file loaded before. Next then opens that file's real
// neighbour and the play-time entry seeks within it. Both generations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <ostream>
#include <string>

#include "BarIds.h"
#include "CBitmapSlider.h"
#include "CDialogPlayTimeSet.h"
#include "CDravinGraphBinding.h"
#include "CDumpPlayBar.h"
#include "CFolderFileListCtrl.h"
#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "ContinuousPlayTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrtest {
namespace {

using namespace qrex::bars;
namespace fs = std::filesystem;

// The loaded file is longer than every other: a time inside it lies beyond them.
constexpr std::uint32_t kLoadedSeconds = 7;
const char* const kFiles[] = {"rec_a", "rec_b", "rec_c", "rec_d"};
constexpr int kFileSeconds[] = {7, 5, 4, 6};

// How the bar comes to open another file.
enum class Road { FileEnd, Next, OpenFiles };
// Why the stand-in does not open it.
enum class Why { Armed, Deleted };

struct RefusalRow {
    const char* name;
    Road road;
    Why why;
    std::uint32_t catalog;
};

void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.name; }

class RefusedOpen : public ContinuousPlayFixture, public ::testing::WithParamInterface<RefusalRow> {
protected:
    static QString Qpj(const char* base) { return QString::fromLatin1(base) + QStringLiteral(".qpj"); }

    // The four files as the play list with Continuous on, rec_a loaded, the graphs open.
    void Start(std::uint32_t catalog) {
        secondGeneration = catalog != kFirstGeneration;
        for (int i = 0; i < 4; ++i) Seed({kFiles[i]}, kFileSeconds[i]);
        StartConnected(catalog, kSecondMs);
        ASSERT_FALSE(HasFatalFailure());
        OpenGraphViews();
        ASSERT_FALSE(HasFatalFailure());
        Command(secondGeneration ? qrex::ID_MODE2_PLAY : qrex::ID_MODE_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
        OpenByClicks({Qpj("rec_a"), Qpj("rec_b"), Qpj("rec_c"), Qpj("rec_d")}, 4);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(PlayBar().ContinuousBox()->isChecked());
        ASSERT_EQ(Live().PlayRepeat[0], kLoadedSeconds);
    }

    // The stand-in will not open `base`: its next file open fails, as "fail 56" or
    // "fail 106" typed on its console arms it, or the file is gone from its drive.
    void Refuse(Why why, const char* base) {
        if (why == Why::Armed) {
            sim->InjectFailure(Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN));
            return;
        }
        for (const auto& f : fs::directory_iterator(DriveRecordFolder('D'))) {
            if (f.path().stem() == base) fs::remove(f.path());
        }
    }

    // The open went out and the stand-in's answer to it has been handled.
    void WaitForTheAnswer() {
        ASSERT_TRUE(WaitUntil([&] { return ReceivedSince(mark, Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN)); }));
        ASSERT_TRUE(SettleIfConnected());
        EXPECT_EQ(frame->StatusBar()->PaneText(0), QStringLiteral("Err:Play file"));
    }

    std::string Buttons() {
        std::string s;
        for (int id : {IDC_PLAY_OPEN, IDC_PLAY_PLAY, IDC_PLAY_STOP, IDC_PLAY_PREV, IDC_PLAY_NEXT})
            s += PlayBar().IsButtonEnabled(id) ? 'E' : 'D';
        return s;
    }

    std::int32_t PowerGraphLastPoint() {
        GraphDesignInfo_t design{};
        if (app->Graph().GetDesignInfo(kPowerGraph, &design) != dravin::kGraphTrue) return -1;
        return design.nLastPoint;
    }

    // Everything stays on rec_a, stopped, with the whole play list.
    void ExpectStillOnTheLoadedFile() {
        EXPECT_FALSE(PlayBar().IsSteppingFile());
        EXPECT_EQ(Buttons(), "EEDEE");
        EXPECT_EQ(PlayBar().m_strPlayFile, Qpj("rec_a"));
        EXPECT_EQ(TotalOnWheels(), kLoadedSeconds);
        EXPECT_EQ(Ctx().PlayNextPending.load(), 0);
        const qrex::CDialogPlayFolderList& f = Folders();
        EXPECT_EQ(f.m_nOpenPending, -1);
        EXPECT_EQ(f.m_strChosenName, Qpj("rec_a"));
        EXPECT_EQ(f.m_nChosenDuration, kLoadedSeconds);
        EXPECT_EQ(f.m_nPlayIndex, 0);
        ASSERT_EQ(f.m_vecPlayList.size(), 4u);
        EXPECT_EQ(f.m_vecPlayList[0].strName, Qpj("rec_a"));
        EXPECT_EQ(Ctx().PlayListCount, 4);
        EXPECT_EQ(Live().PlayRepeat[0], kLoadedSeconds);
        EXPECT_EQ(PowerGraphLastPoint(), static_cast<std::int32_t>(kLoadedSeconds));
        // Its log in the link and its curve on the graph.
        const auto log = link->CopyPowerLog();
        ASSERT_GE(log.size(), kLoadedSeconds);
        EXPECT_EQ(log[kLoadedSeconds - 1].Index, static_cast<std::int32_t>(kLoadedSeconds));
        EXPECT_TRUE(HoldsLog(kPowerGraph, kLoadedSeconds));
    }

    // The play-time entry as the user works it: the seconds units typed, then Apply.
    void ApplyTime(int seconds) {
        qrex::CDialogPlayTimeSet& t = *PlayBar().TimeSetDialog();
        if (!t.isVisible()) ClickPlayButton(IDC_PLAY_TIMESET);
        ASSERT_TRUE(t.isVisible());
        t.windowHandle()->requestActivate();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &t; }));
        qrex::CBitmapSlider* units = t.Wheel(5);
        units->setFocus();
        QTest::keyClick(units, static_cast<Qt::Key>(Qt::Key_0 + seconds));
        ProcessEvents();
        ASSERT_EQ(t.EnteredSeconds(), static_cast<std::uint32_t>(seconds));
        QTest::mouseClick(t.ApplyButton(), Qt::LeftButton);
        ProcessEvents();
    }
};

TEST_P(RefusedOpen, ChangesNothingAndEndsTheStep) {
    const RefusalRow row = GetParam();
    Start(row.catalog);
    ASSERT_FALSE(HasFatalFailure());

    Mark();
    if (row.road == Road::OpenFiles) {
        // rec_c alone chosen in the folder list, stopped.
        ClickPlayButton(IDC_PLAY_OPEN);
        ASSERT_TRUE(Folders().isVisible());
        for (const char* base : {"rec_a", "rec_b", "rec_d"}) ClickRow(Qpj(base));
        ASSERT_EQ(Folders().CheckedNames(), QStringList{Qpj("rec_c")});
        Refuse(row.why, "rec_c");
        Mark();
        QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
        WaitForTheAnswer();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(OpenedLast(), Qpj("rec_c"));
        // The dialog stays for another choice.
        EXPECT_TRUE(Folders().isVisible());
    } else {
        ClickPlayButton(IDC_PLAY_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying; }));
        Refuse(row.why, "rec_b");
        if (row.road == Road::Next) ClickPlayButton(IDC_PLAY_NEXT);
        // At the file's end the bar moves on by itself.
        WaitForTheAnswer();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(OpenedLast(), Qpj("rec_b"));
        ASSERT_TRUE(WaitUntil([&] { return sim->Playing() != qrsim::SimPlayState::Playing; }));
        ASSERT_TRUE(SettleIfConnected());
    }
    ExpectStillOnTheLoadedFile();
    ASSERT_FALSE(HasFatalFailure());

    // The play-time entry takes a time inside the loaded file, not one beyond it.
    Mark();
    ApplyTime(6);
    ASSERT_FALSE(HasFatalFailure());
    auto seeks = SinceWith(Id(qr::CMD_PLAY_SEEK, qr::CMD2_PLAY_SEEK));
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(PayloadU32(seeks[0]), 6u);
    Mark();
    ApplyTime(8);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(SinceWith(Id(qr::CMD_PLAY_SEEK, qr::CMD2_PLAY_SEEK)).empty());
    PlayBar().TimeSetDialog()->hide();

    // Next opens the loaded file's neighbour in the play list.
    Mark();
    ClickPlayButton(IDC_PLAY_NEXT);
    ASSERT_TRUE(WaitUntil([&] { return ReceivedSince(mark, Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN)); }));
    ASSERT_TRUE(SettleIfConnected());
    EXPECT_EQ(OpenedLast(), Qpj("rec_b"));
    if (row.why == Why::Armed || row.road == Road::OpenFiles) {
        // The failure was for one open only (or for rec_c): rec_b is loaded now, not
        // started.
        ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == Qpj("rec_b"); }));
        EXPECT_EQ(Folders().m_nPlayIndex, 1);
        EXPECT_EQ(Folders().m_nChosenDuration, 5u);
        EXPECT_EQ(Buttons(), "EEDEE");
    } else {
        // rec_b is still gone: refused again, and the bar stays on rec_a.
        ExpectStillOnTheLoadedFile();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, RefusedOpen,
    ::testing::Values(RefusalRow{"FileEndArmed", Road::FileEnd, Why::Armed, kFirstGeneration},
                      RefusalRow{"Gen2FileEndArmed", Road::FileEnd, Why::Armed, kSecondGeneration},
                      RefusalRow{"FileEndDeleted", Road::FileEnd, Why::Deleted, kFirstGeneration},
                      RefusalRow{"NextArmed", Road::Next, Why::Armed, kFirstGeneration},
                      RefusalRow{"Gen2NextArmed", Road::Next, Why::Armed, kSecondGeneration},
                      RefusalRow{"Gen2NextDeleted", Road::Next, Why::Deleted, kSecondGeneration},
                      RefusalRow{"OpenFilesArmed", Road::OpenFiles, Why::Armed, kFirstGeneration},
                      RefusalRow{"Gen2OpenFilesArmed", Road::OpenFiles, Why::Armed, kSecondGeneration},
                      RefusalRow{"OpenFilesDeleted", Road::OpenFiles, Why::Deleted, kFirstGeneration}),
    [](const ::testing::TestParamInfo<RefusalRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
