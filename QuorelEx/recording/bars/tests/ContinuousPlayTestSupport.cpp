/*
 * Supports the continuous-playback tests. StartWithPlayList seeds three recordings, connects,
 * switches to play mode for the receiver generation and opens all three files by clicks, so
 * continuous play is on. The other helpers stop playback at a file's end. They then check the
 * sim's journal from the stored mark to confirm that no later file was opened or started.
 */
#include "ContinuousPlayTestSupport.h"

#include <QCheckBox>

#include <algorithm>
#include <chrono>
#include <thread>

#include "BarIds.h"
#include "CDumpPlayBar.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrtest {

using namespace qrex::bars;
using namespace std::chrono_literals;

void ContinuousPlayFixture::StartWithPlayList(std::uint32_t catalog) {
    secondGeneration = catalog != kFirstGeneration;
    for (const char* base : {"rec_a", "rec_b", "rec_c"}) Seed({base}, kSeconds);
    StartConnected(catalog, kSecondMs);
    ASSERT_FALSE(HasFatalFailure());
    Command(secondGeneration ? qrex::ID_MODE2_PLAY : qrex::ID_MODE_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    OpenByClicks({QStringLiteral("rec_a.qpj"), QStringLiteral("rec_b.qpj"), QStringLiteral("rec_c.qpj")}, 3);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PlayBar().ContinuousBox()->isChecked());
    ASSERT_EQ(Ctx().PlayContinuous.load(), 1);
}

// Scans from mark. A cmd counts only after the first entry equal to first, and the entry that sets
// seen is not itself matched, so first == cmd needs two entries.
bool ContinuousPlayFixture::ReceivedAfter(std::uint32_t first, std::uint32_t cmd) const {
    const auto journal = sim->Journal();
    bool seen = false;
    for (std::size_t i = mark; i < journal.size(); ++i) {
        if (seen && journal[i].cmd == cmd) return true;
        if (journal[i].cmd == first) seen = true;
    }
    return false;
}

bool ContinuousPlayFixture::StepStopAnswered() const {
    return ReceivedAfter(Id(qr::CMD_PLAY_STOP, qr::CMD2_PLAY_STOP), Id(qr::CMD_PLAY_SEEK, qr::CMD2_PLAY_SEEK));
}

void ContinuousPlayFixture::StopAsTheFileEnds() {
    // Waits until the link's log index reaches the file's last second, then up to the settle time
    // for the sim to stop playing on its own, so the click lands as the file ends.
    ASSERT_TRUE(WaitUntil([&] { return link->GetQrUCPtr()->LogIndex >= kSeconds - 1; }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStandInSettleMs);
    while (sim->Playing() == qrsim::SimPlayState::Playing && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(sim->Playing(), qrsim::SimPlayState::Stopped);
    ClickStop();
}

void ContinuousPlayFixture::ClickStop() {
    ASSERT_TRUE(PlayBar().IsButtonEnabled(IDC_PLAY_STOP));
    // Takes the journal length without the settle that Mark performs; the entries after it include
    // what the click sends.
    mark = sim->Journal().size();
    ClickPlayButton(IDC_PLAY_STOP);
}

void ContinuousPlayFixture::ExpectStoppedOn(const QString& file) {
    // The receiver's answer to the click's stop has been taken (the bar answers it with
    // a seek to the start), so the link has any end-of-file report in hand: that report
    // clears the link's queue, and a settle must not send into it.
    ASSERT_TRUE(WaitUntil([&] { return ReceivedSince(mark, Id(qr::CMD_PLAY_SEEK, qr::CMD2_PLAY_SEEK)); }));
    // No step is left to open or start a file later.
    EXPECT_FALSE(PlayBar().IsSteppingFile());
    ASSERT_TRUE(SettleIfConnected());  // and whatever a late step would have sent
    const std::vector<std::uint32_t> sent = CommandsSince();
    EXPECT_NE(std::find(sent.begin(), sent.end(), Id(qr::CMD_PLAY_STOP, qr::CMD2_PLAY_STOP)), sent.end());
    for (std::uint32_t cmd : {Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN), Id(qr::CMD_PLAY_START, qr::CMD2_PLAY_START)}) {
        EXPECT_EQ(std::count(sent.begin(), sent.end(), cmd), 0) << "command " << cmd;
    }
    EXPECT_EQ(sim->Playing(), qrsim::SimPlayState::Stopped);
    EXPECT_EQ(Live().RunState, kRunPlayStopped);
    EXPECT_EQ(Ctx().PlayNextPending.load(), 0);
    EXPECT_EQ(PlayBar().m_strPlayFile, file);
    EXPECT_TRUE(PlayBar().IsButtonEnabled(IDC_PLAY_PLAY));
    EXPECT_FALSE(PlayBar().IsButtonEnabled(IDC_PLAY_STOP));
}

QString ContinuousPlayFixture::OpenedLast() {
    const auto opened = SinceWith(Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN));
    if (opened.empty()) return {};
    const QString path = PayloadText(opened.back());
    // Keeps the text after the last backslash. Without one, lastIndexOf gives -1 and the whole
    // path is kept; with no open since mark, the result is empty.
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

}  // namespace qrtest
