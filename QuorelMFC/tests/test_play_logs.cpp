// A play file's logs as the processing thread fills them: each logged line is stored
// only under the second of its own, lost lines leave their seconds empty, and the
// stored lines reach the main window in batches that never grow without bound.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrText.h"
#include "platform/RecordingWindow.h"

using namespace qr;
using namespace qrtest;
using qrplat::RecordingWindow;

namespace {

constexpr std::int32_t kSeconds = 6;

_QrPacket_t Packet(std::uint32_t cmd, std::uint32_t sub, const std::string& text = {}) {
    _QrPacket_t p;
    p.CmdId = cmd;
    p.SubId = sub;
    const std::vector<std::uint8_t> bytes = QrUtf8ToUtf16Le(text, true);
    p.Length = static_cast<std::uint32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), p.Payload.begin());
    return p;
}

// Second k's power is -40 - k dBm and its sentence lies k minutes north of 10 degrees,
// so an entry shows whose line it holds.
float PowerOf(std::int32_t k) { return -40.0F - static_cast<float>(k); }
float LatitudeOf(std::int32_t k) { return 10.0F + static_cast<float>(k) / 60.0F; }

_QrPacket_t PowerLine(std::int32_t k, float power) {
    char text[96];
    std::snprintf(text, sizeof text, "$GAIN,0,POWER,%.1f,X,0,TIME,%d", static_cast<double>(power), k);
    return Packet(CMD_POWER_LOG, RW_POWER_LOGGED, text);
}
_QrPacket_t PowerLine(std::int32_t k) { return PowerLine(k, PowerOf(k)); }

// Second k's sentence, k minutes north of `degrees` (two digits).
_QrPacket_t Sentence(std::int32_t k, int degrees = 10) {
    char text[96];
    std::snprintf(text, sizeof text, "$GPRMC,0102%02d,A,%02d%02d.0000,N,01130.0000,E,1.0,0,010124", k, degrees, k);
    return Packet(CMD_GPS_LOG, RW_GPS_LOGGED, text);
}

struct Step {
    enum Kind { Power, Gps, PowerWithoutSecond, Position } kind;
    std::int32_t second;
};

struct LogCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::int32_t> powerSeconds, gpsSeconds;  // what each log holds
    std::uint32_t missing;
};

std::vector<Step> Whole(std::initializer_list<std::int32_t> seconds) {
    std::vector<Step> steps;
    for (std::int32_t k : seconds) steps.insert(steps.end(), {{Step::Power, k}, {Step::Gps, k}});
    return steps;
}

std::vector<Step> Joined(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class PlayLogs : public ::testing::TestWithParam<LogCase> {
protected:
    void SetUp() override {
        link = std::make_unique<CQuorelMFC>(LoopbackConfig());
        link->SetMainWndHandle(main.Handle());
        link->GetQrCCPtr()->RecordPlayMode = MODE_PLAY;
        link->EditDevStatus([](DeviceStatus_t& s) { s.PlayRepeat[0] = kSeconds; });
        ASSERT_EQ(link->AllocPlayPowerGPSLogBuffer(kSeconds), kQrDone);
    }
    void Dispatch(const _QrPacket_t& p) { link->ProcessRxCmd(QR_CTRL_RX, &p); }
    void Run(const std::vector<Step>& steps) {
        Dispatch(Packet(CMD_POWER_LOG, RW_POWER_LOG_BEGIN));
        for (const Step& s : steps) {
            switch (s.kind) {
            case Step::Power: Dispatch(PowerLine(s.second)); break;
            case Step::Gps: Dispatch(Sentence(s.second)); break;
            case Step::PowerWithoutSecond: Dispatch(Packet(CMD_POWER_LOG, RW_POWER_LOGGED, "$GAIN,0,POWER,-99.0")); break;
            case Step::Position: Dispatch(Packet(CMD_POWER_LOG, RW_PLAY_POSITION, std::to_string(s.second))); break;
            }
        }
        Dispatch(Packet(CMD_POWER_LOG, RW_POWER_LOG_END));
    }

    RecordingWindow main;
    std::unique_ptr<CQuorelMFC> link;
};

TEST_P(PlayLogs, EachLineIsStoredOnlyUnderItsOwnSecond) {
    const LogCase& c = GetParam();
    Run(c.steps);
    const auto power = link->CopyPowerLog();
    const auto gps = link->CopyGpsLog();
    std::vector<std::int32_t> powerSeconds, gpsSeconds;
    for (std::int32_t k = 1; k <= kSeconds; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        if (HoldsSecond(power[i], i + 1)) {
            powerSeconds.push_back(k);
            EXPECT_FLOAT_EQ(power[i].Power, PowerOf(k)) << "second " << k;
        } else {
            EXPECT_EQ(power[i].Index, 0) << "second " << k;
        }
        if (HoldsSecond(gps[i], i + 1)) {
            gpsSeconds.push_back(k);
            EXPECT_NEAR(gps[i].Latitude, LatitudeOf(k), 1e-4) << "second " << k;
            EXPECT_EQ(gps[i].Second, k) << "second " << k;
        } else {
            EXPECT_EQ(gps[i].Index, 0) << "second " << k;
        }
        // A second is a place on the map only when both its entries came.
        EXPECT_EQ(link->LoggedSecond(k).has_value(), HoldsSecond(power[i], i + 1) && HoldsSecond(gps[i], i + 1));
    }
    EXPECT_EQ(powerSeconds, c.powerSeconds);
    EXPECT_EQ(gpsSeconds, c.gpsSeconds);
    const PlayLogGaps_t gaps = link->CountPlayLogGaps();
    EXPECT_EQ(gaps.missing, c.missing);
    EXPECT_EQ(gaps.seconds, static_cast<std::uint32_t>(kSeconds));

    // The window is given exactly the stored lines, in their order.
    std::vector<LoggedLine_t> lines;
    link->TakeLoggedLines(lines);
    std::vector<std::int32_t> drawnPower, drawnGps;
    for (const LoggedLine_t& l : lines) {
        if (l.SubId == RW_POWER_LOGGED) {
            drawnPower.push_back(l.Index);
            EXPECT_DOUBLE_EQ(l.PowerValue, PowerOf(l.Index));
        } else {
            drawnGps.push_back(l.Index);
            EXPECT_EQ(l.Gps.Index, l.Index);
            EXPECT_NEAR(l.Gps.Latitude, LatitudeOf(l.Index), 1e-4);
        }
    }
    EXPECT_EQ(drawnPower, c.powerSeconds);
    EXPECT_EQ(drawnGps, c.gpsSeconds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayLogs,
    ::testing::Values(
        LogCase{"whole", Whole({1, 2, 3, 4, 5, 6}), {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, 0},
        LogCase{"a hole of two seconds", Whole({1, 2, 5, 6}), {1, 2, 5, 6}, {1, 2, 5, 6}, 2},
        LogCase{"a power line lost, its sentence kept",
                Joined(Joined(Whole({1, 2}), {{Step::Gps, 3}}), Whole({4, 5, 6})), {1, 2, 4, 5, 6}, {1, 2, 4, 5, 6}, 1},
        LogCase{"a sentence lost", Joined(Joined(Whole({1, 2}), {{Step::Power, 3}}), Whole({4, 5, 6})),
                {1, 2, 3, 4, 5, 6}, {1, 2, 4, 5, 6}, 1},
        LogCase{"a play position between a line and its sentence",
                Joined(Joined(Whole({1}), {{Step::Power, 2}, {Step::Position, 5}, {Step::Gps, 2}}),
                       Whole({3, 4, 5, 6})),
                {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, 0},
        LogCase{"a power line without its second",
                Joined(Joined(Whole({1}), {{Step::PowerWithoutSecond, 0}, {Step::Gps, 2}}), Whole({3, 4, 5, 6})),
                {1, 3, 4, 5, 6}, {1, 3, 4, 5, 6}, 1}),
    [](const ::testing::TestParamInfo<LogCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Whose lines the logs take while a file's open is on its way. The receiver goes on
// sending the loaded file's log (file A) until it takes the open of file B; its answer
// and B's log begin come after every line of A, and either may be lost. A's lines are
// never stored in B's logs; should the open come to nothing, they are A's again.
namespace turns {

constexpr std::int32_t kFileA = 6, kFileB = 6;

// File A's second k is -100 - k dBm at 20 degrees north and some; B's as PowerOf/LatitudeOf.
float PowerOfA(std::int32_t k) { return -100.0F - static_cast<float>(k); }

constexpr int kDegreesOfA = 20;
_QrPacket_t LineOfA(std::int32_t k) { return PowerLine(k, PowerOfA(k)); }
_QrPacket_t SentenceOfA(std::int32_t k) { return Sentence(k, kDegreesOfA); }

struct Turn {
    enum Kind { OpenB, OpenAgain, Answer, Refusing, Error, Begin, End, A, B, PutBack, WriteOff } kind;
    std::int32_t second = 0;
};

struct TurnCase {
    const char* name;
    std::vector<Turn> turns;
    // What the logs hold at the end, a letter a second: A or B, '-' for none.
    const char* holds;
    std::uint32_t missing;  // as the status pane would count them at the end
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class PlayFileTurnsBase : public ::testing::Test {
protected:
    void SetUp() override {
        link = std::make_unique<CQuorelMFC>(LoopbackConfig());
        link->SetMainWndHandle(main.Handle());
        link->GetQrCCPtr()->RecordPlayMode = MODE_PLAY;
        // A is loaded and its log is coming: seconds 1 to 3 are in.
        SetLength(kFileA);
        ASSERT_EQ(link->AllocPlayPowerGPSLogBuffer(kFileA), kQrDone);
        Dispatch(Packet(CMD_FILE_OPEN, RW_REPLY_OK));
        Dispatch(Packet(CMD_POWER_LOG, RW_POWER_LOG_BEGIN));
        for (std::int32_t k = 1; k <= 3; ++k) PairOfA(k);
    }
    void SetLength(std::uint32_t seconds) {
        link->EditDevStatus([seconds](DeviceStatus_t& s) { s.PlayRepeat[0] = seconds; });
    }
    void Dispatch(const _QrPacket_t& p) { link->ProcessRxCmd(QR_CTRL_RX, &p); }
    void PairOfA(std::int32_t k) {
        Dispatch(LineOfA(k));
        Dispatch(SentenceOfA(k));
    }
    void Play(const Turn& t) {
        switch (t.kind) {
        case Turn::OpenB:  // as the play-folder dialog opens a file: A's logs in its hands
            heldA = link->TakePlayPowerGPSLog();
            [[fallthrough]];
        case Turn::OpenAgain:  // an open after one given up: nothing is held
            SetLength(kFileB);
            link->AllocPlayPowerGPSLogBuffer(kFileB);
            break;
        case Turn::Answer: Dispatch(Packet(CMD_FILE_OPEN, RW_REPLY_OK)); break;
        case Turn::Refusing: Dispatch(Packet(CMD_FILE_OPEN, RW_REQUEST)); break;
        case Turn::Error: {
            _QrPacket_t p = Packet(CMD_DEVICE_ERROR, RW_REQUEST);
            p.Length = 4;
            PutLE32(p.Payload.data(), 6912);  // the play file
            Dispatch(p);
            break;
        }
        case Turn::Begin: Dispatch(Packet(CMD_POWER_LOG, RW_POWER_LOG_BEGIN)); break;
        case Turn::End: Dispatch(Packet(CMD_POWER_LOG, RW_POWER_LOG_END)); break;
        case Turn::A: PairOfA(t.second); break;
        case Turn::B:
            Dispatch(PowerLine(t.second));
            Dispatch(Sentence(t.second));
            break;
        case Turn::PutBack:  // the open came to nothing: A is the loaded file again
            SetLength(kFileA);
            link->RestorePlayPowerGPSLog(std::move(heldA));
            break;
        case Turn::WriteOff: link->ForgetPlayFileOpens(); break;
        }
    }

    RecordingWindow main;
    std::unique_ptr<CQuorelMFC> link;
    PlayLogs_t heldA;
};

class PlayFileTurns : public PlayFileTurnsBase, public ::testing::WithParamInterface<TurnCase> {};
class PlayFileTurnGaps : public PlayFileTurnsBase {};

TEST_P(PlayFileTurns, TheLogsTakeOnlyTheLinesOfTheirFile) {
    const TurnCase& c = GetParam();
    for (const Turn& t : c.turns) Play(t);
    const auto power = link->CopyPowerLog();
    const auto gps = link->CopyGpsLog();
    std::string holds;
    for (std::size_t k = 1; k <= std::strlen(c.holds); ++k) {
        const PowerLogEntry_t& p = power.at(k - 1);
        const GpsLogEntry_t& g = gps.at(k - 1);
        const auto second = static_cast<std::int32_t>(k);
        char who = '?';
        if (p.Index == 0 && g.Index == 0) {
            who = '-';
        } else if (HoldsSecond(p, k) && HoldsSecond(g, k) && p.Power == PowerOfA(second) &&
                   std::abs(g.Latitude - (static_cast<float>(kDegreesOfA) + static_cast<float>(second) / 60.0F)) < 1e-4F) {
            who = 'A';
        } else if (HoldsSecond(p, k) && HoldsSecond(g, k) && p.Power == PowerOf(second) &&
                   std::abs(g.Latitude - LatitudeOf(second)) < 1e-4F) {
            who = 'B';
        }
        holds += who;
    }
    EXPECT_EQ(holds, c.holds);
    EXPECT_FALSE(link->PlayFileOpenWaiting());
    EXPECT_EQ(link->CountPlayLogGaps().missing, c.missing);
}

using T = Turn;
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayFileTurns,
    ::testing::Values(
        TurnCase{"A goes on until the receiver answers",
                 {{T::OpenB}, {T::A, 4}, {T::A, 5}, {T::Answer}, {T::Begin}, {T::B, 1}, {T::B, 2}, {T::End}},
                 "BB----", 4},
        TurnCase{"the answer lost: B's log begin marks it",
                 {{T::OpenB}, {T::A, 4}, {T::A, 5}, {T::Begin}, {T::B, 1}, {T::B, 2}, {T::End}}, "BB----", 4},
        TurnCase{"the log begin lost: the answer marks it",
                 {{T::OpenB}, {T::A, 4}, {T::Answer}, {T::B, 1}, {T::B, 2}, {T::B, 3}, {T::End}}, "BBB---", 3},
        TurnCase{"the answer to an open given up, then the next one's",
                 {{T::OpenB}, {T::A, 4}, {T::OpenAgain}, {T::Answer}, {T::Begin}, {T::A, 5}, {T::A, 6}, {T::End},
                  {T::Answer}, {T::Begin}, {T::B, 1}, {T::End}},
                 "B-----", 5},
        TurnCase{"a refusal as a device error: A's lines are A's",
                 {{T::OpenB}, {T::A, 4}, {T::Error}, {T::A, 5}, {T::PutBack}, {T::A, 6}, {T::End}}, "AAAAAA", 0},
        TurnCase{"a refusing answer: A's lines are A's",
                 {{T::OpenB}, {T::A, 4}, {T::Refusing}, {T::A, 5}, {T::PutBack}, {T::A, 6}, {T::End}}, "AAAAAA", 0},
        TurnCase{"answers written off: the next file's log is stored",
                 {{T::OpenB}, {T::A, 4}, {T::WriteOff}, {T::OpenB}, {T::Answer}, {T::Begin}, {T::B, 1}, {T::End}},
                 "B-----", 5}),
    [](const ::testing::TestParamInfo<TurnCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A's log ends while B's open waits: B's logs have no seconds to miss yet.
TEST_F(PlayFileTurnGaps, ALogEndingBeforeTheReceiverTookTheOpenCountsNoGap) {
    Play({Turn::OpenB});
    Play({Turn::A, 4});
    Play({Turn::End});
    EXPECT_TRUE(link->PlayFileOpenWaiting());
    EXPECT_EQ(link->CountPlayLogGaps().missing, 0u);
    Play({Turn::Answer});
    Play({Turn::Begin});
    Play({Turn::B, 1});
    Play({Turn::End});
    EXPECT_EQ(link->CountPlayLogGaps().missing, 5u);
}

}  // namespace turns

// The lines wait for the window behind one notice until it takes them; the processing
// thread never waits for it. A window that never takes them holds up nothing: the lines
// beyond a whole log's room are not drawn, while the logs still hold every second.
TEST(PlayLogBatches, LinesWaitForTheWindowWithinALogsRoom) {
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "the window takes the lines" : "the window never takes them");
        RecordingWindow main;
        CQuorelMFC link(LoopbackConfig());
        std::size_t drawn = 0;
        std::vector<LoggedLine_t> lines;
        main.SetHook([&](const RecordingWindow::Message& m) -> qrplat::LRESULT {
            if (takes && m.msg == WM_LOGGED_LINES) {
                link.TakeLoggedLines(lines);
                drawn += lines.size();
            }
            return 0;
        });
        link.SetMainWndHandle(main.Handle());
        link.GetQrCCPtr()->RecordPlayMode = MODE_PLAY;
        constexpr std::int32_t seconds = 3000;
        link.EditDevStatus([](DeviceStatus_t& s) { s.PlayRepeat[0] = seconds; });
        ASSERT_EQ(link.AllocPlayPowerGPSLogBuffer(seconds), kQrDone);  // room for 3010 seconds' lines
        const _QrPacket_t begin = Packet(CMD_POWER_LOG, RW_POWER_LOG_BEGIN);
        link.ProcessRxCmd(QR_CTRL_RX, &begin);
        // The log sent twice over, as a receiver might resend it.
        for (int round = 0; round < 2; ++round) {
            for (std::int32_t k = 1; k <= seconds; ++k) {
                const _QrPacket_t power = PowerLine(k), gps = Sentence(k);
                link.ProcessRxCmd(QR_CTRL_RX, &power);
                link.ProcessRxCmd(QR_CTRL_RX, &gps);
            }
        }
        // Every post has been handled once a sent message has.
        qrplat::MessageRouter::Instance().SendMessage(main.Handle(), qrplat::WM_APP + 1, 0, 0);
        EXPECT_EQ(link.CountPlayLogGaps().missing, 0u);
        link.TakeLoggedLines(lines);
        drawn += lines.size();
        constexpr std::size_t sent = 4 * seconds, room = 2 * (seconds + 10);
        EXPECT_EQ(drawn, takes ? sent : room);
        EXPECT_EQ(link.LoggedLinesDropped(), takes ? 0 : sent - room);
        if (!takes) {
            EXPECT_EQ(main.Count(WM_LOGGED_LINES), 1u);
        }
    }
}

}  // namespace
