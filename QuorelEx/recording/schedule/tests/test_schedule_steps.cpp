// The recording steps against a receiver stand-in through a real link: exactly which
// commands with which payloads the ready and restore steps send on each generation,
// and how the start step names files by write mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScheduleLinkFixture.h"
#include "ScheduleTestEntries.h"
#include "schedule/CScheduleSteps.h"

using namespace qrex;
using namespace schedtest;
using Log = std::vector<std::string>;
using Calls = std::vector<std::string>;

namespace {

constexpr std::uint32_t kFirstGeneration = 1;
constexpr std::uint32_t kSecondGeneration = 9;

// Baseline first-generation entry. Every field set here differs from the status that SetUp writes,
// so a Ready with it has a setting to send for each one. The range is in tenths: -200 is logged as
// -20.0 dBm.
ScheduleEntry_t FirstGenerationEntry() {
    ScheduleEntry_t e = Entry(Local(2026, 7, 1, 10, 0, 0), 600, "site", SCHEDULE_ONE_DAY, 0);
    e.frequency = 474'000'000;
    e.range = -200;
    e.bandwidthIndex = 1;
    e.agc = 1;
    e.preAmp = 1;
    e.agcSpeed = 300;
    return e;
}

}  // namespace

class ScheduleStepsFirstGeneration : public ScheduleLinkTest {
protected:
    // A failed connection ends SetUp here, before the status edit touches the link.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Connect(kFirstGeneration));
        // Fixes the live record settings the entries are compared against: AGC and pre-amplifier
        // off, speed 100, bandwidth index 0, 100 MHz, range -100, stop type and time 0.
        link->EditDevStatus([](qr::DeviceStatus_t& s) {
            s.RecordAGCEnb = 0, s.RecordPreAmp = 0, s.RecordAGCSpeed = 100, s.RecordBW = 0;
            s.RecordFreq = 100'000'000, s.RecordRange = -100, s.RecordStopType = 0, s.RecordStopTime = 0;
        });
    }
};

TEST_F(ScheduleStepsFirstGeneration, ReadyWithAgcOnThenRestore) {
    // This is taken before Ready changes the live status, so Restore is handed the settings as
    // they were at opening.
    const qr::DeviceStatus_t atOpen = Live();
    Log log;
    CScheduleSteps steps(*link, frame, reply.Handle(), [&](const std::string& l) { log.push_back(l); });

    // Ready's second argument shows in the log as the schedule number less one, so 1 gives "s2".
    const auto ready = Capture([&] { steps.Ready(FirstGenerationEntry(), 1); });
    EXPECT_EQ(ready, (std::vector<Sent>{U32(36, 1), U32(33, 1), U32(50, 300), U32(34, 1), U32(31, 474'000'000),
                                        I16(32, -200), U32(53, 600), U32(52, 1), Bare(59)}));
    EXPECT_EQ(log, (Log{"[s2 : Recording ready setting]",
                        "[F:474000000Hz/R:-20.0dBm/Preamp:On/BW:24MHz/AGC:On/Speed:300/Time:600]",
                        "[s2 : Recording ready completed]"}));
    EXPECT_EQ(frame.calls,
              (Calls{"level 1 -200", "preamp 1 1", "pane 4 1", "iq 1", "view", "axis", "view", "level 1 -200", "view"}));
    // Ready writes what it sent into the link's live status, which is what later comparisons and
    // Restore see.
    EXPECT_EQ(Live().RecordFreq, 474'000'000u);
    EXPECT_EQ(Live().RecordStopType, 1u);

    log.clear();
    frame.calls.clear();
    // Unlike Ready, Restore adds no log lines.
    const auto restore = Capture([&] { steps.Restore(atOpen); });
    // AGC off as at opening, with the pre-amplifier and AGC speed the schedule changed.
    EXPECT_EQ(restore, (std::vector<Sent>{U32(36, 0), I16(32, -100), U32(33, 0), U32(50, 100), U32(34, 0),
                                          U32(31, 100'000'000), U32(52, 0), U32(53, 0)}));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Live().RecordStopTime, 0u);
    EXPECT_EQ(Live().RecordPreAmp, 0u);
    EXPECT_EQ(Live().RecordAGCSpeed, 100u);
    EXPECT_EQ(frame.calls.at(1), "preamp 0 0");
}

TEST_F(ScheduleStepsFirstGeneration, ReadySendsOnlyWhatDiffersBesidesTheAgc) {
    ScheduleEntry_t e = FirstGenerationEntry();
    e.agc = 0;
    e.range = -150;
    e.bandwidthIndex = 0;
    // The frequency is copied from the live status and the bandwidth index is left at the live 0,
    // so neither is sent.
    e.frequency = Live().RecordFreq;
    // Stop type and time are preset to the values Ready sends for this 600 s entry, so both drop
    // out of the sent list.
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordStopType, 1);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordStopTime, 600);
    CScheduleSteps steps(*link, frame, reply.Handle(), nullptr);
    const auto sent = Capture([&] { steps.Ready(e, 0); });
    // The first command is sent even though its 0 matches the live status. Pre-amplifier and speed
    // differ from live yet are not sent, because the AGC value is unchanged. Only the range -150
    // and the closing bare command follow.
    EXPECT_EQ(sent, (std::vector<Sent>{U32(36, 0), I16(32, -150), Bare(59)}));
    EXPECT_EQ(frame.calls, (Calls{"level 1 -150", "preamp 0 0", "pane 4 0"}));
}

class ScheduleStepsSecondGeneration : public ScheduleLinkTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Connect(kSecondGeneration));
        link->EditDevStatus([](qr::DeviceStatus_t& s) {
            // The second generation also needs SystemMode and IQRate known, because the commands
            // Ready and Restore use depend on the mode.
            s.SystemMode = 1, s.RecordAGCEnb = 0, s.RecordAGCSpeed = 100, s.RecordFreq = 100'000'000;
            s.IQRate = 10'000'000, s.RecordRange = -100, s.RecordStopType = 0, s.RecordStopTime = 0;
        });
    }
    // A three-second entry on RF port 2 whose frequency, rate and range all differ from the status
    // set in SetUp.
    static ScheduleEntry_t LfNormal() {
        ScheduleEntry_t e = Entry(Local(2026, 7, 1, 10, 0, 0), 3, "lf", SCHEDULE_ONE_DAY, 1);
        e.rfPort = 2;
        e.frequency = 24'000'000;
        e.iqRate = 1'250'000;
        e.range = -150;
        e.agc = 0;
        e.agcSpeed = 100;
        return e;
    }
};

TEST_F(ScheduleStepsSecondGeneration, ReadyUsesTheCommandsOfTheModeItSetsAndRestoreSendsEverythingBack) {
    const qr::DeviceStatus_t atOpen = Live();
    Log log;
    CScheduleSteps steps(*link, frame, reply.Handle(), [&](const std::string& l) { log.push_back(l); });

    const auto ready = Capture([&] { steps.Ready(LfNormal(), 0); });
    // LF Normal is the third mode: frequency 73, rate 81, range 77.
    EXPECT_EQ(ready, (std::vector<Sent>{U32(73, 24'000'000), U32(81, 1'250'000), I16(77, -150), U32(53, 3), U32(52, 1),
                                        Bare(59)}));
    EXPECT_EQ(frame.calls, (Calls{"mode 32963", "axis", "view", "iq 1", "view", "level 1 -150", "view"}));
    EXPECT_EQ(log.at(1), "LF Normal[F:24000000Hz/R:-15.0dBm/BW:1.000M/AGC:Off/Speed:100/Time:3]");
    // The mode Ready switched to stays in the live status. The frequency, rate and range commands
    // sent above belong to it, not to the 1 set in SetUp.
    EXPECT_EQ(Live().SystemMode, 3u);

    frame.calls.clear();
    // Restore runs the frame's mode command back first. It then sends the opening frequency, rate
    // and range with another set of commands, and resets stop type and time to 0.
    const auto restore = Capture([&] { steps.Restore(atOpen); });
    EXPECT_EQ(restore, (std::vector<Sent>{U32(71, 100'000'000), U32(79, 10'000'000), I16(75, -100), U32(52, 0),
                                          U32(53, 0)}));
    EXPECT_EQ(frame.calls.at(0), "mode 32961");
}

TEST_F(ScheduleStepsSecondGeneration, AgcSettingsGoOnlyWithAChangedAgcAndTheRestoreTakesThemBack) {
    const qr::DeviceStatus_t atOpen = Live();
    ScheduleEntry_t e = LfNormal();
    e.rfPort = 0;
    e.agc = 1;
    e.agcSpeed = 500;
    // Frequency, rate and range are copied from live with rfPort 0. That leaves only the AGC
    // change, its speed, the timing commands and the closing bare command.
    e.frequency = Live().RecordFreq;
    e.iqRate = Live().IQRate;
    e.range = Live().RecordRange;
    CScheduleSteps steps(*link, frame, reply.Handle(), nullptr);
    EXPECT_EQ(Capture([&] { steps.Ready(e, 0); }),
              (std::vector<Sent>{U32(88, 1), U32(89, 500), U32(53, 3), U32(52, 1), Bare(59)}));
    // The frame's AGC pane follows.
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "pane 4 1"), frame.calls.end());
    frame.calls.clear();
    e.agcSpeed = 900;  // a new speed alone is not sent: it goes only with a changed AGC
    // After the first Ready, the live AGC, stop type and stop time already match the entry, so
    // only the closing command is left.
    EXPECT_EQ(Capture([&] { steps.Ready(e, 0); }), (std::vector<Sent>{Bare(59)}));
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "pane 4 1"), 0);
    // AGC off as at opening, with the AGC speed it had.
    EXPECT_EQ(Capture([&] { steps.Restore(atOpen); }),
              (std::vector<Sent>{U32(88, 0), I16(75, -100), U32(89, 100), U32(52, 0), U32(53, 0)}));
    // Restore puts the speed back to the opening 100, although the live value was 500 from the
    // first Ready.
    EXPECT_EQ(Live().RecordAGCSpeed, 100u);
}

TEST(ScheduleStartPlan, NamesByWriteModeOverStartPasses) {
    // Under Full Write, each PlanStart with room names the next numbered file. The count advances
    // inside the context, since PlanStart is static, while nCursor stays as it was.
    ScheduleTimerCtx_t full;
    full.entry = Entry(0, 60, "fw");
    full.entry.size = 100;
    full.nIndex = 0;
    for (int k = 0; k < 3; ++k) {
        // The arguments are the context, free space in GB and the drive letter. nIndex 0 shows as
        // "s1".
        const auto plan = CScheduleSteps::PlanStart(full, 2, 'D');
        EXPECT_EQ(plan.kind, ScheduleStartPlan::Name);
        EXPECT_EQ(plan.text, "fw_s1_record_" + std::to_string(k) + ".qpj");
    }
    EXPECT_EQ(full.nCursor, 0);
    const auto noRoom = CScheduleSteps::PlanStart(full, 1, 'D');  // 1 GB is not more than 1024 MB
    EXPECT_EQ(noRoom.kind, ScheduleStartPlan::NoRoom);
    EXPECT_EQ(noRoom.log, (Log{"[s1 : Free space insufficient(1 GB)]", "[s1 : Stop]"}));

    // Full Over Write, three files named, no room: remove 0, 1, 2, then stop.
    ScheduleTimerCtx_t fow = full;
    fow.entry.writeMode = SCHEDULE_FULL_OVER_WRITE;
    fow.entry.size = 2048;
    fow.nIndex = 2;
    for (int k = 0; k < 3; ++k) {
        // fow was copied after the three namings above, so its removals take files 0, 1 and 2 in
        // that order, each worth 3 GB back.
        const auto plan = CScheduleSteps::PlanStart(fow, 0, 'E');
        ASSERT_EQ(plan.kind, ScheduleStartPlan::Remove);
        const std::string pattern = "E:\\QuorelData\\Record\\fw_s3_record_" + std::to_string(k) + ".*";
        EXPECT_EQ(plan.text, pattern);
        EXPECT_EQ(plan.freeGBIncrease, 3u);
        EXPECT_EQ(plan.log, (Log{"[s3 : File remove]-[" + pattern + " removed]"}));
    }
    // With every named file removed and still no room, the plan logs the shortfall and stops.
    EXPECT_EQ(CScheduleSteps::PlanStart(fow, 0, 'E').log, (Log{"[s3 : Free space insufficient(0 GB)]", "[s3 : Stop]"}));
    EXPECT_EQ(CScheduleSteps::PlanStart(fow, 4, 'E').text, "fw_s3_record_3.qpj");  // room again: the count goes on

    // Over Write: the first start names without removing; the next removes, then names.
    ScheduleTimerCtx_t ow;
    ow.entry = full.entry;
    ow.entry.writeMode = SCHEDULE_OVER_WRITE;
    ow.nIndex = 1;
    // Over Write keeps a single file per schedule, so its name carries no count.
    EXPECT_EQ(CScheduleSteps::PlanStart(ow, 9, 'D').text, "fw_s2_record.qpj");
    const auto second = CScheduleSteps::PlanStart(ow, 0, 'D');
    EXPECT_EQ(second.kind, ScheduleStartPlan::Remove);
    EXPECT_EQ(second.text, "D:\\QuorelData\\Record\\fw_s2_record.*");
    EXPECT_EQ(second.freeGBIncrease, 1u);
    // The one file is already removed and free space is still 0. The plan stops with a single
    // lower-case line instead of the Full Over Write pair.
    const auto full2 = CScheduleSteps::PlanStart(ow, 0, 'D');
    EXPECT_EQ(full2.kind, ScheduleStartPlan::NoRoom);
    EXPECT_EQ(full2.log, (Log{"[s2 : stop]"}));
    // With room again, the same name comes back.
    EXPECT_EQ(CScheduleSteps::PlanStart(ow, 9, 'D').text, "fw_s2_record.qpj");

    ScheduleTimerCtx_t odd = full;
    // Write mode 3 matches none of the three modes above, so nothing is planned.
    odd.entry.writeMode = 3;
    EXPECT_EQ(CScheduleSteps::PlanStart(odd, 9, 'D').kind, ScheduleStartPlan::Nothing);
}

TEST_F(ScheduleStepsSecondGeneration, StartSendsNamesAndRemovalsAndStopsAfterItsBound) {
    ScheduleTimerCtx_t c;
    c.entry = LfNormal();
    c.entry.writeMode = SCHEDULE_OVER_WRITE;
    c.entry.size = 10;
    c.nCursor = 0;  // a second day
    ASSERT_NO_FATAL_FAILURE(FreeSpace(0));
    Log log;
    CScheduleSteps steps(*link, frame, reply.Handle(), [&](const std::string& l) { log.push_back(l); });
    // Cleared so that the disk-info message waited for below is the one that follows the removal.
    main.Clear();
    EXPECT_EQ(Capture([&] { EXPECT_EQ(steps.Start(c), ScheduleStartOutcome::PassAgain); }),
              (std::vector<Sent>{Text(58, "D:\\QuorelData\\Record\\lf_s1_record.*")}));
    EXPECT_EQ(log.back(), "[s1 : File remove]-[D:\\QuorelData\\Record\\lf_s1_record.* removed]");
    ASSERT_TRUE(main.WaitFor(qr::WM_DISK_INFO, kStandInWait));  // the receiver's figure after its removal
    // There is still no room and the single file is already gone. Start sends nothing and returns
    // the schedule to monitoring.
    EXPECT_EQ(Capture([&] { EXPECT_EQ(steps.Start(c), ScheduleStartOutcome::BackToMonitor); }), std::vector<Sent>{});
    EXPECT_EQ(log.back(), "[s1 : stop]");
    // With 5 GB free, the same context names the file, and the name goes out as a different text
    // command.
    ASSERT_NO_FATAL_FAILURE(FreeSpace(5));
    EXPECT_EQ(Capture([&] { EXPECT_EQ(steps.Start(c), ScheduleStartOutcome::Named); }),
              (std::vector<Sent>{Text(16, "lf_s1_record.qpj")}));

    // Names the receiver keeps refusing as existing: the passes of one start (the three
    // above included) are bounded.
    c.entry.writeMode = SCHEDULE_FULL_WRITE;
    int named = 0;
    while (steps.Start(c) == ScheduleStartOutcome::Named) ++named;
    // Each Start call counts as a pass, the three earlier ones included, so kMaxStartPasses minus
    // 3 are named. The call past the bound ends the loop and logs the retry line.
    EXPECT_EQ(named, CScheduleSteps::kMaxStartPasses - 3);
    EXPECT_EQ(log.back(), "[s1 : Too many retries(100)]-[Next schedule monitoring]");
}
