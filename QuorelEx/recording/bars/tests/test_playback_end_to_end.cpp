// Playback against the receiver stand-in as a user drives it: files opened with clicks
// in the play-folder dialog, the play bar's buttons and slider, and what the power and
// GPS graphs and the play bar show after seeks, with no file and after a delete.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <thread>

#include "BarIds.h"
#include "CBitmapSlider.h"
#include "CDumpPlayBar.h"
#include "CFolderFileListCtrl.h"
#include "CKbcButton.h"
#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CTreeFolderListCtrl.h"
#include "PlaybackTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrtest {
namespace {

using namespace qrex::bars;

constexpr double kSecondMs = 300;
constexpr std::int32_t kMs = 1000;
constexpr int kLong = 8, kShort = 6;
constexpr std::uint32_t kSeekTo = 4;

class PlaybackEndToEnd : public PlaybackFixture {
protected:
    void StartInPlayMode(const std::vector<std::pair<std::string, int>>& files) {
        for (const auto& [base, seconds] : files) Seed({base}, seconds);
        StartConnected(0, kSecondMs);
        ASSERT_FALSE(HasFatalFailure());
        OpenGraphViews();
        ASSERT_FALSE(HasFatalFailure());
        sim->SetStreaming(true);
        Command(qrex::ID_MODE_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    }
    // Both markers stand on the second the receiver reports last.
    bool MarkersAtLogIndex() {
        const std::int32_t ms = link->GetQrUCPtr()->LogIndex * kMs;
        return ms > 0 && MarkMs(kPowerGraph) == ms && MarkMs(kGpsGraph) == ms;
    }
    void ShotGraphs(const QString& name) {
        for (int g : {kPowerGraph, kGpsGraph}) {
            QWidget* view = g == kPowerGraph ? static_cast<QWidget*>(app->m_pPowerFrame.data())
                                             : static_cast<QWidget*>(app->m_pGpsFrame.data());
            app->Graph().Render(g, 0.0F);
            ProcessEvents();
            Shot(view, QStringLiteral("%1_%2.png").arg(name, g == kPowerGraph ? "power" : "gps"));
        }
    }
};

TEST_F(PlaybackEndToEnd, SeekWhilePausedKeepsCurveAndTrackThroughTheEndOfTheFile) {
    StartInPlayMode({{"rec_a", kLong}});
    OpenByClicks({QStringLiteral("rec_a.qpj")}, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(HoldsLog(kPowerGraph, kLong));
    EXPECT_TRUE(HoldsLog(kGpsGraph, kLong));

    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() >= 1; }));
    ClickPlayButton(IDC_PLAY_PLAY);  // pause
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPaused; }));
    SeekWithSlider(kSeekTo);
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() == kSeekTo && PlayBar().Slider()->GetPos() == 4; }));
    EXPECT_TRUE(HoldsLog(kPowerGraph, kLong));
    EXPECT_TRUE(HoldsLog(kGpsGraph, kLong));

    // Resumed from there: the markers follow each reported second.
    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying && link->GetQrUCPtr()->LogIndex > 4; }));
    EXPECT_TRUE(WaitUntil([&] { return MarkersAtLogIndex(); }));
    // The file plays out; its curve and track stay for the next play.
    ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Stopped; }));
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() == 0 && PlayBar().IsButtonEnabled(IDC_PLAY_PLAY); }));
    EXPECT_TRUE(HoldsLog(kPowerGraph, kLong));
    EXPECT_TRUE(HoldsLog(kGpsGraph, kLong));
    ShotGraphs(QStringLiteral("playback_after_end"));

    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying && link->GetQrUCPtr()->LogIndex >= 2; }));
    EXPECT_TRUE(WaitUntil([&] { return MarkersAtLogIndex(); }));
    EXPECT_TRUE(HoldsLog(kPowerGraph, kLong));
}

TEST_F(PlaybackEndToEnd, SeekInTheSecondFileMovesTheMarkersOnItsOwnCurve) {
    StartInPlayMode({{"rec_a", kLong}, {"rec_b", kShort}});
    OpenByClicks({QStringLiteral("rec_a.qpj"), QStringLiteral("rec_b.qpj")}, 2);
    ASSERT_FALSE(HasFatalFailure());
    // Not continuous: the first file plays out and stays, the second is the user's Next.
    ASSERT_TRUE(PlayBar().ContinuousBox()->isChecked());
    QTest::mouseClick(PlayBar().ContinuousBox(), Qt::LeftButton, {}, QPoint(4, PlayBar().ContinuousBox()->height() / 2));
    ASSERT_EQ(Ctx().PlayContinuous.load(), 0);
    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Stopped; }))
        << int(sim->Playing()) << " run " << Live().RunState << " log " << link->GetQrUCPtr()->LogIndex;
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlayStopped; }));
    EXPECT_TRUE(HoldsLog(kPowerGraph, kLong));

    ClickPlayButton(IDC_PLAY_NEXT);
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("rec_b.qpj"); }));
    ASSERT_TRUE(WaitForLog(kShort));
    EXPECT_EQ(TotalOnWheels(), static_cast<std::uint32_t>(kShort));
    // Only the second file's curve and track: the first one's went when it opened.
    EXPECT_TRUE(HoldsLog(kPowerGraph, kShort));
    EXPECT_TRUE(HoldsLog(kGpsGraph, kShort));
    EXPECT_FALSE(HoldsLog(kPowerGraph, kLong));
    EXPECT_FALSE(HoldsLog(kGpsGraph, kLong));

    SeekWithSlider(kSeekTo);
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() == kSeekTo; }))
        << "wheels " << PositionOnWheels() << " slider " << PlayBar().Slider()->GetPos() << "/"
        << PlayBar().Slider()->m_nMax << " log " << link->GetQrUCPtr()->LogIndex << " run " << Live().RunState;
    EXPECT_TRUE(WaitUntil([&] { return MarkMs(kPowerGraph) == 4 * kMs && MarkMs(kGpsGraph) == 4 * kMs; }))
        << "power " << MarkMs(kPowerGraph).value_or(-1) << " gps " << MarkMs(kGpsGraph).value_or(-1);
    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return link->GetQrUCPtr()->LogIndex > 4; }))
        << int(sim->Playing()) << " run " << Live().RunState << " log " << link->GetQrUCPtr()->LogIndex;
    EXPECT_TRUE(WaitUntil([&] { return MarkersAtLogIndex(); }));
    ShotGraphs(QStringLiteral("playback_second_file"));
}

// A seek with the play bar's slider in each state a loaded file can be in: the power and
// GPS marks and the maps' play marker stand where the slider and the position wheels say.
enum class Before { Stopped, Paused, Playing };

struct SeekRow {
    const char* name;
    Before state;
    std::uint32_t seekTo;
};

void PrintTo(const SeekRow& row, std::ostream* os) { *os << row.name << ", to " << row.seekTo << " s"; }

class PlaybackSeekByState : public PlaybackEndToEnd, public ::testing::WithParamInterface<SeekRow> {
protected:
    static constexpr int kSeekFile = 16;
    // Plays until the receiver reports that second.
    void PlayTo(std::int32_t second) {
        ClickPlayButton(IDC_PLAY_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return link->GetQrUCPtr()->LogIndex >= second; }));
    }
    bool MarksAt(std::uint32_t second) {
        const auto ms = static_cast<std::int32_t>(second) * kMs;
        return MarkMs(kPowerGraph) == ms && MarkMs(kGpsGraph) == ms;
    }
};

TEST_P(PlaybackSeekByState, TheMarksFollowTheSlider) {
    const SeekRow row = GetParam();
    UseRecordingMapPages();
    StartInPlayMode({{"rec_a", kSeekFile}});
    ASSERT_FALSE(HasFatalFailure());
    OpenMapViews();
    ASSERT_FALSE(HasFatalFailure());
    OpenByClicks({QStringLiteral("rec_a.qpj")}, 1);
    ASSERT_FALSE(HasFatalFailure());

    switch (row.state) {
    case Before::Stopped:
        PlayTo(3);
        ClickPlayButton(IDC_PLAY_STOP);
        ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlayStopped && PositionOnWheels() == 0; }));
        // Stopped, the play bar is back at the start, and so are the marks.
        EXPECT_TRUE(WaitUntil([&] { return MarksAt(1); }));
        break;
    case Before::Paused:
        PlayTo(5);
        ClickPlayButton(IDC_PLAY_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPaused; }));
        break;
    case Before::Playing: PlayTo(6); break;
    }
    ASSERT_FALSE(HasFatalFailure());
    const std::int32_t before = link->GetQrUCPtr()->LogIndex;
    SeekWithSlider(row.seekTo);

    if (row.state == Before::Playing) {
        // Back to an earlier second, and on from there: the marks go along.
        EXPECT_TRUE(WaitUntil([&] {
            const std::int32_t now = link->GetQrUCPtr()->LogIndex;
            return now < before && now >= static_cast<std::int32_t>(row.seekTo) && MarkersAtLogIndex();
        })) << "log " << link->GetQrUCPtr()->LogIndex << " power " << MarkMs(kPowerGraph).value_or(-1);
        return;
    }
    ASSERT_TRUE(WaitUntil([&] {
        return PositionOnWheels() == row.seekTo && PlayBar().Slider()->GetPos() == static_cast<int>(row.seekTo);
    })) << "wheels " << PositionOnWheels();
    EXPECT_TRUE(WaitUntil([&] { return MarksAt(row.seekTo); }))
        << "power " << MarkMs(kPowerGraph).value_or(-1) << " gps " << MarkMs(kGpsGraph).value_or(-1);
    EXPECT_EQ(LastPlaySecond(*googlePage), static_cast<int>(row.seekTo));
    EXPECT_EQ(LastPlaySecond(*baiduPage), static_cast<int>(row.seekTo));
    // Still where it was: the seek started nothing, and the curve and track are whole.
    EXPECT_EQ(Live().RunState, row.state == Before::Paused ? kRunPaused : kRunPlayStopped);
    EXPECT_TRUE(HoldsLog(kPowerGraph, kSeekFile));
    EXPECT_TRUE(HoldsLog(kGpsGraph, kSeekFile));
    ShotGraphs(QStringLiteral("playback_seek_%1").arg(QLatin1String(row.name)));
}

INSTANTIATE_TEST_SUITE_P(States, PlaybackSeekByState,
                         ::testing::Values(SeekRow{"stopped", Before::Stopped, 12}, SeekRow{"paused", Before::Paused, 12},
                                           SeekRow{"playing", Before::Playing, 2}),
                         [](const ::testing::TestParamInfo<SeekRow>& info) { return std::string(info.param.name); });

TEST_F(PlaybackEndToEnd, WithNoFileThePositionStaysAtZero) {
    StartConnected(0, kSecondMs);
    ASSERT_FALSE(HasFatalFailure());
    OpenGraphViews();
    ASSERT_FALSE(HasFatalFailure());
    sim->SetStreaming(true);
    // Capture for a while: the live lines count the seconds since the connect.
    ASSERT_TRUE(WaitUntil([&] { return link->GetQrUCPtr()->LogIndex >= 3; }));
    // Just after a second's lines were drawn, the program is busy for a moment when the
    // user picks Play: a frame taken in capture is still waiting and is shown in play mode.
    ASSERT_TRUE(WaitUntil([&] {
        const std::int32_t ms = link->GetQrUCPtr()->LogIndex * kMs;
        return MarkMs(kGpsGraph) == ms && MarkMs(kPowerGraph) == ms;
    }));
    ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kSecondMs / 2)));
    Command(qrex::ID_MODE_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    // The waiting frame and all the stand-in sent since have been shown.
    ASSERT_TRUE(SettleIfConnected());
    EXPECT_GE(link->GetQrUCPtr()->LogIndex, 3);
    EXPECT_TRUE(PlayBar().m_strPlayFile.isEmpty());
    EXPECT_EQ(TotalOnWheels(), 0u);
    EXPECT_EQ(PositionOnWheels(), 0u);
    Shot(&PlayBar(), QStringLiteral("playback_no_file.png"));
}

TEST_F(PlaybackEndToEnd, DeletingTheOpenFileLeavesThePlayBarWithoutAFile) {
    UseRecordingMapPages();
    StartInPlayMode({{"rec_a", kLong}, {"rec_b", kShort}});
    ASSERT_FALSE(HasFatalFailure());
    OpenMapViews();
    ASSERT_FALSE(HasFatalFailure());
    OpenByClicks({QStringLiteral("rec_a.qpj")}, 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PlayBar().IsButtonEnabled(IDC_PLAY_PLAY));
    ASSERT_TRUE(HoldsLog(kPowerGraph, kLong));
    ASSERT_TRUE(HoldsLog(kGpsGraph, kLong));
    auto drawn = [](const RecordingMapPage* page) {
        return std::count_if(page->calls.begin(), page->calls.end(),
                             [](const MapScriptCall& c) { return c.name == QLatin1String("Drive_Route"); });
    };
    ASSERT_EQ(drawn(googlePage), kLong);
    ASSERT_EQ(drawn(baiduPage), kLong);
    // The open's own position reply may still be on its way to the maps.
    ASSERT_TRUE(SettleIfConnected());
    googlePage->calls.clear();
    baiduPage->calls.clear();

    // Open again: the list still has the file checked; Delete it.
    ClickPlayButton(IDC_PLAY_OPEN);
    ASSERT_TRUE(Folders().isVisible());
    ASSERT_EQ(Folders().CheckedNames(), QStringList{QStringLiteral("rec_a.qpj")});
    ASSERT_TRUE(Folders().m_pDelete->isEnabled());
    prompter.answers.push_back(qrex::IPrompter::IDYES);
    QTest::mouseClick(Folders().m_pDelete, Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(prompter.texts.back(), QStringLiteral("Delete File?"));
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(DriveRecordFolder('D') / "rec_a.qpj"); }));
    EXPECT_EQ(sim->Playing(), qrsim::SimPlayState::Closed);

    // The play bar has no file: nothing to play or step to, no times.
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile.isEmpty(); }));
    EXPECT_TRUE(PlayBar().FileEdit()->text().isEmpty());
    EXPECT_TRUE(PlayBar().IsButtonEnabled(IDC_PLAY_OPEN));
    for (int id : {IDC_PLAY_PLAY, IDC_PLAY_STOP, IDC_PLAY_PREV, IDC_PLAY_NEXT}) {
        EXPECT_FALSE(PlayBar().IsButtonEnabled(id)) << id;
    }
    EXPECT_EQ(TotalOnWheels(), 0u);
    EXPECT_EQ(PositionOnWheels(), 0u);
    EXPECT_EQ(PlayBar().m_nTotalSec, 0u);
    EXPECT_TRUE(Folders().m_vecPlayList.empty());
    EXPECT_EQ(Ctx().PlayListCount, 0);
    Shot(&PlayBar(), QStringLiteral("playback_deleted_file.png"));
    // Its curve and track went with it, from the graphs, the maps and the link's logs.
    EXPECT_TRUE(HoldsNoPoint(kPowerGraph, kLong));
    EXPECT_TRUE(HoldsNoPoint(kGpsGraph, kLong));
    EXPECT_EQ(googlePage->calls, (std::vector<MapScriptCall>{{"command", "3"}, {"command", "6"}}));
    EXPECT_EQ(baiduPage->calls, (std::vector<MapScriptCall>{{"ClearAll", ""}}));
    EXPECT_TRUE(link->CopyPowerLog().empty());
    EXPECT_TRUE(link->CopyGpsLog().empty());
    ShotGraphs(QStringLiteral("playback_deleted_file"));

    // The report has no file to write about.
    prompter.texts.clear();
    Command(qrex::ID_LOG_TO_EXCEL);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("Select Play File.")});
    EXPECT_TRUE(prompter.dialogs.isEmpty());

    // Deleting a file that is not the open one leaves the loaded file alone.
    Folders().hide();
    OpenByClicks({QStringLiteral("rec_b.qpj")}, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(PlayBar().m_strPlayFile, QStringLiteral("rec_b.qpj"));
    Seed({"rec_c"}, kShort);
    ClickPlayButton(IDC_PLAY_OPEN);
    // The folder listed again: a click on its parent, then on it.
    QTreeWidgetItem* data = Folders().m_pTree->currentItem()->parent();
    ClickTreeItem(data);
    QTreeWidgetItem* record = WaitForFolder(data, QStringLiteral("Record"));
    ASSERT_NE(record, nullptr);
    ClickTreeItem(record);
    ASSERT_TRUE(WaitUntil([&] { return RowOf(QStringLiteral("rec_c.qpj")) >= 0; }));
    ClickRow(QStringLiteral("rec_c.qpj"));
    prompter.answers.push_back(qrex::IPrompter::IDYES);
    QTest::mouseClick(Folders().m_pDelete, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(DriveRecordFolder('D') / "rec_c.qpj"); }));
    ASSERT_TRUE(SettleIfConnected());  // what the stand-in said about it has been taken
    EXPECT_EQ(PlayBar().m_strPlayFile, QStringLiteral("rec_b.qpj"));
    EXPECT_TRUE(PlayBar().IsButtonEnabled(IDC_PLAY_PLAY));
    EXPECT_EQ(Folders().m_strChosenName, QStringLiteral("rec_b.qpj"));
    EXPECT_TRUE(HoldsLog(kPowerGraph, kShort));
    EXPECT_TRUE(HoldsLog(kGpsGraph, kShort));
}

// The user opens the list again, unchecks everything and closes it: "None" is chosen,
// and nothing of the file chosen before stays on screen, as after deleting it.
TEST_F(PlaybackEndToEnd, ChoosingNoneAfterAFileClearsItsCurveTrackMapsAndTotal) {
    UseRecordingMapPages();
    StartInPlayMode({{"rec_a", kLong}});
    ASSERT_FALSE(HasFatalFailure());
    OpenMapViews();
    ASSERT_FALSE(HasFatalFailure());
    OpenByClicks({QStringLiteral("rec_a.qpj")}, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(TotalOnWheels(), static_cast<std::uint32_t>(kLong));
    ASSERT_TRUE(HoldsLog(kPowerGraph, kLong));
    ASSERT_TRUE(HoldsLog(kGpsGraph, kLong));
    // The open's own position reply may still be on its way to the maps.
    ASSERT_TRUE(SettleIfConnected());
    googlePage->calls.clear();
    baiduPage->calls.clear();

    ClickPlayButton(IDC_PLAY_OPEN);
    ASSERT_TRUE(Folders().isVisible());
    QTest::mouseClick(Folders().m_pUnselectAll, Qt::LeftButton);
    ASSERT_TRUE(Folders().CheckedNames().isEmpty());
    // With nothing checked Open Files is off; closing the list opens what is checked.
    EXPECT_FALSE(Folders().m_pOpenFiles->isEnabled());
    Folders().close();
    ProcessEvents();
    ASSERT_EQ(Folders().m_strChosenName, QStringLiteral("None"));

    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile.isEmpty(); }));
    EXPECT_TRUE(PlayBar().FileEdit()->text().isEmpty());
    for (int id : {IDC_PLAY_PLAY, IDC_PLAY_STOP, IDC_PLAY_PREV, IDC_PLAY_NEXT}) {
        EXPECT_FALSE(PlayBar().IsButtonEnabled(id)) << id;
    }
    EXPECT_EQ(TotalOnWheels(), 0u);
    EXPECT_EQ(PositionOnWheels(), 0u);
    EXPECT_EQ(PlayBar().m_nTotalSec, 0u);
    EXPECT_TRUE(HoldsNoPoint(kPowerGraph, kLong));
    EXPECT_TRUE(HoldsNoPoint(kGpsGraph, kLong));
    EXPECT_EQ(googlePage->calls, (std::vector<MapScriptCall>{{"command", "3"}, {"command", "6"}}));
    EXPECT_EQ(baiduPage->calls, (std::vector<MapScriptCall>{{"ClearAll", ""}}));
    EXPECT_TRUE(link->CopyPowerLog().empty());
    EXPECT_TRUE(link->CopyGpsLog().empty());
    Shot(&PlayBar(), QStringLiteral("playback_none_chosen.png"));
    ShotGraphs(QStringLiteral("playback_none_chosen"));

    prompter.texts.clear();
    Command(qrex::ID_LOG_TO_EXCEL);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("Select Play File.")});
    EXPECT_TRUE(prompter.dialogs.isEmpty());
}

}  // namespace
}  // namespace qrtest
