// A play file's logs as the processing thread fills them: each logged line is stored
// only under the second of its own, lost lines leave their seconds empty, and the
// stored lines reach the main window in batches that never grow without bound.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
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

_QrPacket_t PowerLine(std::int32_t k) {
    char text[96];
    std::snprintf(text, sizeof text, "$GAIN,0,POWER,%.1f,X,0,TIME,%d", static_cast<double>(PowerOf(k)), k);
    return Packet(CMD_POWER_LOG, RW_POWER_LOGGED, text);
}

_QrPacket_t Sentence(std::int32_t k) {
    char text[96];
    std::snprintf(text, sizeof text, "$GPRMC,0102%02d,A,10%02d.0000,N,01130.0000,E,1.0,0,010124", k, k);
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
