// A Stop clicked at any moment of the play bar's move to the next file of the play list
// ends playback for good: before the receiver's end-of-file report, while the bar
// waits to change the file, once the next file is open and before it starts, and after
// it started. Through the end of a file in continuous play and through Next, in both
// generations, with clicks on the bar and the receiver stand-in on loopback.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "BarIds.h"
#include "CDumpPlayBar.h"
#include "CMainFrame.h"
#include "ContinuousPlayTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrMessages.h"

namespace qrtest {
namespace {

using namespace qrex::bars;

// How the bar comes to move on: the receiver ends the file, or the user clicks Next.
enum class Road { FileEnd, Next };

enum class Moment {
    BeforeTheEndReport,  // the receiver's end-of-file report is on its way
    DuringTheWait,       // the stop went out, the file change waits
    NextFileOpened,      // the next file is on the bar, its log still coming
    AutoStartOnItsWay,   // the link has posted its start for the next file
    AfterTheStart,       // the next file plays
};

struct StopRow {
    const char* name;
    Road road;
    Moment moment;
    std::uint32_t catalog;
};

void PrintTo(const StopRow& row, std::ostream* os) { *os << row.name; }

class StopWhileMovingOn : public ContinuousPlayFixture, public ::testing::WithParamInterface<StopRow> {
protected:
    // Waits until the next file is on the bar while the stand-in holds its log back.
    void WaitForTheNextFileOpened() {
        ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("rec_b.qpj"); }));
        ASSERT_TRUE(ReceivedSince(mark, Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN)));
        ASSERT_FALSE(ReceivedAfter(Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN), Id(qr::CMD_PLAY_START, qr::CMD2_PLAY_START)));
    }
    // The log let go; waits until the link has all of it.
    void LetTheLogCome() {
        sim->HoldLoggedLines(false);
        ASSERT_TRUE(WaitForLog(kSeconds));
    }
};

TEST_P(StopWhileMovingOn, EndsStoppedAndNothingMoreIsOpenedOrStarted) {
    const StopRow row = GetParam();
    StartWithPlayList(row.catalog);
    ASSERT_FALSE(HasFatalFailure());
    const bool holdLog = row.moment == Moment::NextFileOpened || row.moment == Moment::AutoStartOnItsWay;
    if (holdLog) sim->HoldLoggedLines(true);
    Mark();
    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying; }));
    if (row.road == Road::Next) ClickPlayButton(IDC_PLAY_NEXT);

    QString stoppedOn = QStringLiteral("rec_b.qpj");
    switch (row.moment) {
        case Moment::BeforeTheEndReport:
            StopAsTheFileEnds();
            stoppedOn = QStringLiteral("rec_a.qpj");
            break;
        case Moment::DuringTheWait:
            ASSERT_TRUE(WaitUntil([&] { return StepStopAnswered(); }));
            ASSERT_FALSE(ReceivedSince(mark, Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN)));
            ClickStop();
            stoppedOn = QStringLiteral("rec_a.qpj");
            break;
        case Moment::NextFileOpened:
            WaitForTheNextFileOpened();
            ASSERT_FALSE(HasFatalFailure());
            ClickStop();
            ASSERT_FALSE(HasFatalFailure());
            LetTheLogCome();
            break;
        case Moment::AutoStartOnItsWay:
            WaitForTheNextFileOpened();
            ASSERT_FALSE(HasFatalFailure());
            // What the link does when the file's log has come in, done here so that the
            // click lands between the start being posted and its handling.
            Ctx().PlayNextPending.store(0);
            qrplat::PostMessage(frame->Handle(), qr::WM_PLAY_AUTOSTART, 0, 0);
            ClickStop();
            ASSERT_FALSE(HasFatalFailure());
            LetTheLogCome();
            break;
        case Moment::AfterTheStart:
            ASSERT_TRUE(WaitUntil([&] {
                return PlayBar().m_strPlayFile == QStringLiteral("rec_b.qpj") &&
                       sim->Playing() == qrsim::SimPlayState::Playing && Live().RunState == kRunPlaying;
            }));
            ClickStop();
            break;
    }
    ASSERT_FALSE(HasFatalFailure());
    ExpectStoppedOn(stoppedOn);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StopWhileMovingOn,
    ::testing::Values(StopRow{"EndBeforeTheReport", Road::FileEnd, Moment::BeforeTheEndReport, kFirstGeneration},
                      StopRow{"EndDuringTheWait", Road::FileEnd, Moment::DuringTheWait, kFirstGeneration},
                      StopRow{"EndNextFileOpened", Road::FileEnd, Moment::NextFileOpened, kFirstGeneration},
                      StopRow{"EndAutoStartOnItsWay", Road::FileEnd, Moment::AutoStartOnItsWay, kFirstGeneration},
                      StopRow{"EndAfterTheStart", Road::FileEnd, Moment::AfterTheStart, kFirstGeneration},
                      StopRow{"Gen2EndBeforeTheReport", Road::FileEnd, Moment::BeforeTheEndReport, kSecondGeneration},
                      StopRow{"Gen2EndDuringTheWait", Road::FileEnd, Moment::DuringTheWait, kSecondGeneration},
                      StopRow{"Gen2EndNextFileOpened", Road::FileEnd, Moment::NextFileOpened, kSecondGeneration},
                      StopRow{"Gen2EndAutoStartOnItsWay", Road::FileEnd, Moment::AutoStartOnItsWay, kSecondGeneration},
                      StopRow{"Gen2EndAfterTheStart", Road::FileEnd, Moment::AfterTheStart, kSecondGeneration},
                      StopRow{"NextDuringTheWait", Road::Next, Moment::DuringTheWait, kFirstGeneration},
                      StopRow{"NextNextFileOpened", Road::Next, Moment::NextFileOpened, kFirstGeneration},
                      StopRow{"NextAfterTheStart", Road::Next, Moment::AfterTheStart, kFirstGeneration}),
    [](const ::testing::TestParamInfo<StopRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
