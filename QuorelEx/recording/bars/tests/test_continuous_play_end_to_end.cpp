// Continuous play against the receiver stand-in: at the end of a file the play bar
// moves on to the next one of the play list and starts it by itself, unless the user
// clicked Stop; a Stop that meets the receiver's own end of the file holds.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <algorithm>
#include <chrono>
#include <thread>

#include "BarIds.h"
#include "CDumpPlayBar.h"
#include "PlaybackTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrtest {
namespace {

using namespace qrex::bars;
using namespace std::chrono_literals;

constexpr double kSecondMs = 300;
constexpr int kSeconds = 3;
constexpr int kRounds = 3;

class ContinuousPlay : public PlaybackFixture {
protected:
    void StartWithPlayList() {
        for (const char* base : {"rec_a", "rec_b", "rec_c"}) Seed({base}, kSeconds);
        StartConnected(0, kSecondMs);
        ASSERT_FALSE(HasFatalFailure());
        Command(qrex::ID_MODE_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
        OpenByClicks({QStringLiteral("rec_a.qpj"), QStringLiteral("rec_b.qpj"), QStringLiteral("rec_c.qpj")}, 3);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(PlayBar().ContinuousBox()->isChecked());
        ASSERT_EQ(Ctx().PlayContinuous.load(), 1);
    }

    // The stand-in's file plays on its last second; it is left to end by itself while
    // the application runs no events, so that the user's click is taken before the
    // receiver's end-of-file report that is already on its way.
    void StopAsTheFileEnds() {
        ASSERT_TRUE(WaitUntil([&] { return link->GetQrUCPtr()->LogIndex >= kSeconds - 1; }));
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStandInSettleMs);
        while (sim->Playing() == qrsim::SimPlayState::Playing && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(sim->Playing(), qrsim::SimPlayState::Stopped);
        ASSERT_TRUE(PlayBar().IsButtonEnabled(IDC_PLAY_STOP));
        mark = sim->Journal().size();
        ClickPlayButton(IDC_PLAY_STOP);
    }

    // Stopped on that file: no other file was opened, nothing was started again.
    void ExpectStoppedOn(const QString& file) {
        // The stand-in's end of the file has been taken (the play bar answers it with a
        // seek to the start), so the link has its end-of-file report in hand: that
        // report clears the link's queue, and a settle must not send into it.
        ASSERT_TRUE(WaitUntil([&] {
            const auto journal = sim->Journal();
            return std::any_of(journal.begin() + static_cast<std::ptrdiff_t>(mark), journal.end(),
                               [](const qrsim::SimJournalEntry& e) { return e.cmd == qr::CMD_PLAY_SEEK; });
        }));
        const std::vector<std::uint32_t> sent = CommandsSince();
        ASSERT_TRUE(SettleIfConnected());  // and whatever a late advance would have sent
        const std::vector<std::uint32_t> later = CommandsSince();
        EXPECT_NE(std::find(sent.begin(), sent.end(), qr::CMD_PLAY_STOP), sent.end());
        for (std::uint32_t cmd : {qr::CMD_FILE_OPEN, qr::CMD_PLAY_START}) {
            EXPECT_EQ(std::count(later.begin(), later.end(), cmd), 0) << "command " << cmd;
        }
        EXPECT_EQ(sim->Playing(), qrsim::SimPlayState::Stopped);
        EXPECT_EQ(Live().RunState, kRunPlayStopped);
        EXPECT_EQ(Ctx().PlayNextPending.load(), 0);
        EXPECT_EQ(PlayBar().m_strPlayFile, file);
        EXPECT_TRUE(PlayBar().IsButtonEnabled(IDC_PLAY_PLAY));
        EXPECT_FALSE(PlayBar().IsButtonEnabled(IDC_PLAY_STOP));
    }

    // The name of the file the stand-in opened last.
    QString OpenedLast() {
        const auto opened = SinceWith(qr::CMD_FILE_OPEN);
        if (opened.empty()) return {};
        const QString path = PayloadText(opened.back());
        return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    }
};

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

}  // namespace
}  // namespace qrtest
