// Capture draws the receiver's frames whichever road leads into it, whether or not the
// receiver's one idle-capture report (its record end) arrives: the stand-in is made
// silent while the mode changes, from each state a play file can be in, out of full
// band, and right after a connect. A play reply that comes only after the switch does
// not take capture back. Both generations, with the real bars, play folder and scheduler.
#include <QAction>
#include <QComboBox>
#include <QTest>

#include <chrono>
#include <cstring>
#include <thread>

#include "BarIds.h"
#include "CDumpPlayBar.h"
#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CaptureRoadsSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"
#include "toolbar/CSelectModeComboBox.h"
#include "toolbar/CToolBarMain.h"

namespace qrtest {
namespace {

using namespace std::chrono_literals;
using namespace qrex::bars;

constexpr std::uint32_t kFirst = CaptureRoadsFixture::kFirstGeneration;
constexpr std::uint32_t kSecond = CaptureRoadsFixture::kSecondGeneration;
// A file that still plays whenever the mode changes, also on a slow machine.
constexpr int kFileSeconds = 120;
constexpr double kSecondMs = 1000;
constexpr const char* kFile = "rec_a";

// What the user did before Capture; "silently": the receiver's answer to it is lost.
enum class Before { FileOpened, Playing, PausedSilently, Paused, StoppedSilently, Stopped, StoppedThenFullBand, Connect };
enum class Road { Menu, Combo, Connect };
// A play reply the stand-in sends only after the switch, as a late datagram.
enum class Late { None, Start, Pause, Stop };

struct Row {
    const char* name;
    std::uint32_t catalog;
    Before before;
    Road road;
    Late late;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class CaptureAfterLostReportTest : public CaptureRoadsTable<Row> {
protected:
    // Connected, a file opened from the play folder and, by the row, played, paused or
    // stopped; the stand-in streams.
    void StartWithFileInPlay() {
        Seed({kFile}, kFileSeconds);
        StartConnected(GetParam().catalog, kSecondMs);
        ASSERT_FALSE(HasFatalFailure());
        InstallScheduler();
        OpenGraphViews();
        ASSERT_FALSE(HasFatalFailure());
        sim->SetStreaming(true);
        Command(PlayCommand());
        ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
        OpenByClicks({QString::fromLatin1(kFile) + QStringLiteral(".qpj")}, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return Live().RunState == 13; }));
        if (GetParam().before == Before::FileOpened) return;
        ClickPlayButton(IDC_PLAY_PLAY);
        ASSERT_TRUE(WaitUntil([&] {
            return Live().RunState == kRunPlaying && sim->Playing() == qrsim::SimPlayState::Playing;
        }));
        switch (GetParam().before) {
            case Before::Paused:
                ClickPlayButton(IDC_PLAY_PLAY);
                ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPaused; }));
                break;
            case Before::Stopped:
            case Before::StoppedThenFullBand:
                ClickPlayButton(IDC_PLAY_STOP);
                ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Stopped; }));
                break;
            default:
                break;
        }
        // Every answer so far is in before the receiver falls silent.
        ASSERT_TRUE(SettleIfConnected());
    }

    // The frame connects as after the user's choice. The stand-in's connect reply comes
    // in; then it falls silent before the frame's first command, so that the greeting
    // it sends on that command (disk sizes and the idle-capture report) is lost while
    // the frame applies the stored mode.
    void ConnectLosingTheGreeting() {
        StartStandInOffline(GetParam().catalog, kSecondMs);
        ASSERT_FALSE(HasFatalFailure());
        InstallScheduler();
        frame->ConnectToReceiver(QString::fromLatin1(kStandInAddress));
        // The link takes the reply on its own thread; the frame handles it only once the
        // event loop runs, below.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStandInSettleMs);
        while (std::strcmp(Live().DeviceName, kStandInName) != 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the connect reply never came";
            std::this_thread::sleep_for(1ms);
        }
        sim->SetSilent(true);
        ASSERT_TRUE(WaitUntil([&] { return frame->StatusBar()->PaneText(1) == QStringLiteral("Connected"); }));
        ASSERT_TRUE(WaitUntil([&] { return ModeCommandsSince(0) > 0; })) << "no mode was applied";
        std::size_t arrived = 0;
        ASSERT_TRUE(AwaitSentSoFar(*app, *sim, arrived, kStandInSettleMs, true));
        ASSERT_EQ(sim->Stream(), qrsim::SimStream::Capture);
        sim->SetSilent(false);
        OpenGraphViews();
    }

    int ModeCommandsSince(std::size_t from) const {
        int n = 0;
        const auto journal = sim->Journal();
        for (std::size_t i = from; i < journal.size(); ++i)
            if (journal[i].cmd == qr::CMD_RECORD_PLAY_MODE || journal[i].cmd == qr::CMD_SYSTEM_MODE) ++n;
        return n;
    }

    void ChooseCapture() {
        if (GetParam().road == Road::Menu) {
            Command(CaptureCommand());
            return;
        }
        // The toolbar's mode combo: its first item is capture in both generations.
        QComboBox* combo = frame->ToolBar()->ModeCombo();
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->currentIndex(), 0);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        ASSERT_EQ(combo->currentIndex(), 0);
        ProcessEvents();
    }

    // The switch while the stand-in sends nothing: what it answers to the user's last
    // play command and its idle-capture report are lost. Short, far from the link's
    // silence limit.
    void SwitchToCaptureWhileSilent() {
        sim->SetSilent(true);
        switch (GetParam().before) {
            case Before::PausedSilently:
                ClickPlayButton(IDC_PLAY_PLAY);
                break;
            case Before::StoppedSilently:
                ClickPlayButton(IDC_PLAY_STOP);
                break;
            default:
                break;
        }
        ChooseCapture();
        ASSERT_FALSE(HasFatalFailure());
        std::size_t arrived = 0;
        ASSERT_TRUE(AwaitSentSoFar(*app, *sim, arrived, kStandInSettleMs, true));
        ASSERT_EQ(sim->Stream(), qrsim::SimStream::Capture);
        sim->SetSilent(false);
    }

    void SendLateReply() {
        const bool g2 = Second();
        std::uint32_t cmd = 0;
        switch (GetParam().late) {
            case Late::Start:
                cmd = g2 ? qr::CMD2_PLAY_START : qr::CMD_PLAY_START;
                break;
            case Late::Pause:
                cmd = g2 ? qr::CMD2_PLAY_PAUSE : qr::CMD_PLAY_PAUSE;
                break;
            case Late::Stop:
                cmd = g2 ? qr::CMD2_PLAY_STOP : qr::CMD_PLAY_STOP;
                break;
            case Late::None:
                return;
        }
        ASSERT_TRUE(sim->SendToHost(cmd, qr::RW_REQUEST, nullptr, 0));
    }
};

TEST_P(CaptureAfterLostReportTest, TheNextFrameIsDrawnAndTheSchedulerOpens) {
    const Row& row = GetParam();
    if (row.before == Before::Connect) {
        ConnectLosingTheGreeting();
        ASSERT_FALSE(HasFatalFailure());
    } else {
        StartWithFileInPlay();
        ASSERT_FALSE(HasFatalFailure());
        if (row.before == Before::StoppedThenFullBand) {
            Command(FullBandCommand());
            ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::FullBand; }));
            ExpectNextFrameDrawn("full band");
        }
        SwitchToCaptureWhileSilent();
        ASSERT_FALSE(HasFatalFailure());
        SendLateReply();
    }
    ExpectNextFrameDrawn("capture");
    ExpectSchedulerOpens();
}

INSTANTIATE_TEST_SUITE_P(
    BothGenerations, CaptureAfterLostReportTest,
    ::testing::Values(
        Row{"First_StoppedWhileSilent_Menu", kFirst, Before::StoppedSilently, Road::Menu, Late::Stop},
        Row{"First_StoppedThenSilent_Combo", kFirst, Before::Stopped, Road::Combo, Late::Stop},
        Row{"First_PausedWhileSilent_Menu", kFirst, Before::PausedSilently, Road::Menu, Late::Pause},
        Row{"First_PausedThenSilent_Combo", kFirst, Before::Paused, Road::Combo, Late::Pause},
        Row{"First_Playing_Menu", kFirst, Before::Playing, Road::Menu, Late::Start},
        Row{"First_FileOpened_Combo", kFirst, Before::FileOpened, Road::Combo, Late::None},
        Row{"First_StoppedThenFullBand_Menu", kFirst, Before::StoppedThenFullBand, Road::Menu, Late::Stop},
        Row{"First_ConnectLosingTheGreeting", kFirst, Before::Connect, Road::Connect, Late::None},
        Row{"Second_StoppedWhileSilent_Combo", kSecond, Before::StoppedSilently, Road::Combo, Late::Stop},
        Row{"Second_StoppedThenSilent_Menu", kSecond, Before::Stopped, Road::Menu, Late::Stop},
        Row{"Second_PausedWhileSilent_Combo", kSecond, Before::PausedSilently, Road::Combo, Late::Pause},
        Row{"Second_PausedThenSilent_Menu", kSecond, Before::Paused, Road::Menu, Late::Pause},
        Row{"Second_Playing_Combo", kSecond, Before::Playing, Road::Combo, Late::Start},
        Row{"Second_FileOpened_Menu", kSecond, Before::FileOpened, Road::Menu, Late::None},
        Row{"Second_StoppedThenFullBand_Menu", kSecond, Before::StoppedThenFullBand, Road::Menu, Late::Stop},
        Row{"Second_ConnectLosingTheGreeting", kSecond, Before::Connect, Road::Connect, Late::None}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
