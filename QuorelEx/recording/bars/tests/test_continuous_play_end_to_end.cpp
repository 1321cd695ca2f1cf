// Continuous play against the receiver stand-in: at the end of a file the play bar
// moves on to the next one of the play list and starts it by itself, unless the user
// clicked Stop; a Stop that meets the receiver's own end of the file holds, and a link
// loss, another mode or closing the window while the bar moves on ends the step.
#include <gtest/gtest.h>

#include <QPointer>

#include <algorithm>

#include "BarIds.h"
#include "CDumpPlayBar.h"
#include "CMainFrame.h"
#include "ContinuousPlayTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrtest {
namespace {

using namespace qrex::bars;

constexpr int kRounds = 3;

class ContinuousPlay : public ContinuousPlayFixture {};

TEST_F(ContinuousPlay, AStopAsTheFileEndsHoldsEveryTime) {
    StartWithPlayList();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ClickPlayButton(IDC_PLAY_PLAY);
        StopAsTheFileEnds();
        ASSERT_FALSE(HasFatalFailure());
        ExpectStoppedOn(QStringLiteral("rec_a.qpj"));
    }
}

TEST_F(ContinuousPlay, WithoutAStopTheNextFileStartsByItselfAndAStopThereHolds) {
    StartWithPlayList();
    ASSERT_FALSE(HasFatalFailure());
    Mark();
    ClickPlayButton(IDC_PLAY_PLAY);
    // rec_a plays out; rec_b is opened and started without a click.
    ASSERT_TRUE(WaitUntil([&] {
        return PlayBar().m_strPlayFile == QStringLiteral("rec_b.qpj") && sim->Playing() == qrsim::SimPlayState::Playing;
    }));
    EXPECT_EQ(OpenedLast(), QStringLiteral("rec_b.qpj"));
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying; }));
    StopAsTheFileEnds();
    ASSERT_FALSE(HasFatalFailure());
    ExpectStoppedOn(QStringLiteral("rec_b.qpj"));

    // Played again it goes on to rec_c by itself.
    Mark();
    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] {
        return PlayBar().m_strPlayFile == QStringLiteral("rec_c.qpj") && sim->Playing() == qrsim::SimPlayState::Playing;
    }));
    EXPECT_EQ(OpenedLast(), QStringLiteral("rec_c.qpj"));
}

// What ends the bar's step to the next file while it waits to change the file.
enum class Interruption { LinkLost, OtherMode, WindowClosed };

struct InterruptionRow {
    const char* name;
    Interruption what;
};

void PrintTo(const InterruptionRow& row, std::ostream* os) { *os << row.name; }

class StepInterrupted : public ContinuousPlayFixture, public ::testing::WithParamInterface<InterruptionRow> {};

TEST_P(StepInterrupted, NothingIsOpenedOrStartedAfterwards) {
    const InterruptionRow row = GetParam();
    StartWithPlayList();
    ASSERT_FALSE(HasFatalFailure());
    Mark();
    ClickPlayButton(IDC_PLAY_PLAY);
    // rec_a ends; the bar has sent its stop and waits to open rec_b.
    ASSERT_TRUE(WaitUntil([&] { return StepStopAnswered(); }));
    ASSERT_FALSE(ReceivedSince(mark, qr::CMD_FILE_OPEN));
    ASSERT_TRUE(PlayBar().IsSteppingFile());

    switch (row.what) {
        case Interruption::LinkLost:
            sim->DropLink(qr::CMD_LINK_CLOSED);
            ASSERT_TRUE(WaitUntil([&] { return Ctx().LinkState.load() == qr::LINK_OFF; }));
            // The bars are reset as the link goes, and the step with them.
            ASSERT_TRUE(WaitUntil([&] { return !PlayBar().isEnabled(); }));
            EXPECT_FALSE(PlayBar().IsSteppingFile());
            EXPECT_EQ(Ctx().PlayNextPending.load(), 0);
            EXPECT_EQ(Folders().m_nPlayIndex, 0);
            break;
        case Interruption::OtherMode:
            Command(qrex::ID_MODE_CAPTURE);
            ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Capture; }));
            EXPECT_FALSE(PlayBar().IsSteppingFile());
            EXPECT_EQ(Ctx().PlayNextPending.load(), 0);
            break;
        case Interruption::WindowClosed: {
            QPointer<qrex::CMainFrame> watch(frame);
            QPointer<qrex::CDumpPlayBar> bar(&PlayBar());
            ASSERT_TRUE(frame->close());
            // The bar, and the step's timer with it, went with the window.
            ASSERT_TRUE(WaitUntil([&] { return watch.isNull() && bar.isNull(); }));
            frame = nullptr;
            break;
        }
    }
    ASSERT_TRUE(SettleIfConnected());
    const auto journal = sim->Journal();
    for (std::size_t i = mark; i < journal.size(); ++i) {
        EXPECT_NE(journal[i].cmd, qr::CMD_FILE_OPEN) << "entry " << i;
    }
    EXPECT_NE(sim->Playing(), qrsim::SimPlayState::Playing);
}

INSTANTIATE_TEST_SUITE_P(Roads, StepInterrupted,
                         ::testing::Values(InterruptionRow{"LinkLost", Interruption::LinkLost},
                                           InterruptionRow{"OtherMode", Interruption::OtherMode},
                                           InterruptionRow{"WindowClosed", Interruption::WindowClosed}),
                         [](const ::testing::TestParamInfo<InterruptionRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qrtest
