// The scheduler's timer threads on a stepped clock, and the UI-side rules that take
// what they post: which timers are armed, when they fire, clock jumps and drive
// changes, the start window, and events of an earlier run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScheduleTestEntries.h"
#include "ScopedTimeZone.h"
#include "platform/CQrTestClock.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "schedule/CScheduleEventQueue.h"
#include "schedule/CScheduleRecordings.h"
#include "schedule/CScheduleRun.h"
#include "schedule/CScheduleSteps.h"
#include "schedule/CScheduleTimers.h"
#include "schedule/ScheduleText.h"

using namespace qrex;
using namespace schedtest;
using Event = ScheduleTimerEvent_t;
using Lines = std::vector<std::string>;

namespace {

// "kind index @ local time" of each event, log lines as their text.
std::vector<std::string> Describe(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const Event& e : events) {
        switch (e.kind) {
            case Event::ThreadStarted: out.push_back("started"); break;
            case Event::ThreadStopped: out.push_back("stopped"); break;
            case Event::Log: out.push_back(e.text); break;
            case Event::Ready: out.push_back("ready s" + std::to_string(e.index + 1) + " @ " + FormatScheduleTime(e.firedAt)); break;
            case Event::Start: out.push_back("start s" + std::to_string(e.index + 1) + " @ " + FormatScheduleTime(e.firedAt)); break;
            case Event::ClockTick: out.push_back("tick @ " + FormatScheduleTime(e.firedAt)); break;
        }
    }
    return out;
}

qrplat::IQrClock::TimePoint At(std::time_t t) { return CScheduleTimers::At(t); }

}  // namespace

TEST(ScheduleTimers, ArmsStartAndReadyTimersAndFiresThemInOrder) {
    ScopedTimeZone tz("UTC");
    const std::time_t now = Local(2026, 5, 10, 9, 0, 0);
    qrplat::CQrTestClock clock(At(now));
    CScheduleEventQueue queue;
    CScheduleTimers timers(clock, queue);
    const std::vector<ScheduleEntry_t> entries = {
        Entry(now - 60, 30, "past"),                                         // one day, already begun
        Entry(now + 40, 10, "soon"),                                         // ready 10 s from now
        Entry(Local(2026, 5, 1, 9, 1, 0), 10, "daily", SCHEDULE_EVERY_DAY),  // made days ago
    };
    const std::uint32_t run = timers.StartSchedule(entries);
    ASSERT_NE(run, 0u);
    ASSERT_TRUE(clock.Settle());
    EXPECT_EQ(Describe(queue.Drain()), (Lines{"started", "[s1 : Time out]-[no monitoring]",
                                              "[s2 : Add timer]-[09:00:40 10/5/2026]",
                                              "[s2 : Add ready timer]-[09:00:10 10/5/2026]",
                                              "[s3 : Add timer]-[09:01:00 10/5/2026]",
                                              "[s3 : Add ready timer]-[09:00:30 10/5/2026]"}));
    EXPECT_EQ(timers.StartSchedule(entries), 0u);  // one schedule thread at a time

    ASSERT_TRUE(clock.Step(60));
    const auto fired = queue.Drain();
    EXPECT_EQ(Describe(fired), (Lines{"ready s2 @ 09:00:10 10/5/2026", "ready s3 @ 09:00:30 10/5/2026",
                                      "start s2 @ 09:00:40 10/5/2026", "start s3 @ 09:01:00 10/5/2026"}));
    for (const Event& e : fired) EXPECT_EQ(e.runId, run);

    // The every-day schedule comes again the next day, the one-day one does not.
    ASSERT_TRUE(clock.Jump(std::chrono::seconds(86'400 - 32)));
    ASSERT_TRUE(clock.Step(32));
    EXPECT_EQ(Describe(queue.Drain()), (Lines{"ready s3 @ 09:00:30 11/5/2026", "start s3 @ 09:01:00 11/5/2026"}));

    timers.StopSchedule();
    EXPECT_FALSE(timers.ScheduleRunning());
    EXPECT_EQ(Describe(queue.Drain()), (Lines{"stopped"}));
    ASSERT_TRUE(clock.Step(86'400 / 4));  // nothing of the stopped run fires any more
    EXPECT_TRUE(queue.Drain().empty());
}

TEST(ScheduleTimers, EveryDayTimersKeepTheLocalHourOverADaylightSavingChange) {
    ScopedTimeZone tz(kDaylightSavingZone);
    const std::time_t saturday = Local(2026, 3, 28, 7, 59, 0);
    qrplat::CQrTestClock clock(At(saturday));
    CScheduleEventQueue queue;
    CScheduleTimers timers(clock, queue);
    timers.StartSchedule({Entry(Local(2026, 3, 20, 8, 0, 0), 60, "daily", SCHEDULE_EVERY_DAY)});
    ASSERT_TRUE(clock.Step(60));
    EXPECT_EQ(Describe(queue.Drain()).back(), "start s1 @ 08:00:00 28/3/2026");
    // The night is an hour short: 08:00 on Sunday comes 23 h after 08:00 on Saturday.
    ASSERT_TRUE(clock.Jump(std::chrono::seconds(23 * 3600 - 31)));
    queue.Drain();
    ASSERT_TRUE(clock.Step(31));
    EXPECT_EQ(Describe(queue.Drain()), (Lines{"ready s1 @ 07:59:30 29/3/2026", "start s1 @ 08:00:00 29/3/2026"}));
}

// An every-day schedule whose time of day the clocks skip or repeat on the night they
// change: its timers fire once that night, not before the time its reading gives, not
// again when the wall clock shows the time a second time; the Start checks list the
// same starts. Made in winter and in summer, so that its stored start leaves mktime
// either offset.
TEST(ScheduleTimers, EveryDayTimesAtAClockChangeFireOnceWhereTheChecksListThem) {
    const struct Case {
        const char* what;
        const char* tz;
        int hour, minute;
        std::time_t starts[3];  // the day before the change, its night, the day after
    } cases[] = {
        {"central Europe, 02:30 repeated", kDaylightSavingZone, 2, 30,
         {Utc(2027, 10, 30, 0, 30, 0), Utc(2027, 10, 31, 0, 30, 0), Utc(2027, 11, 1, 1, 30, 0)}},
        {"central Europe, 02:30 skipped", kDaylightSavingZone, 2, 30,
         {Utc(2027, 3, 27, 1, 30, 0), Utc(2027, 3, 28, 1, 30, 0), Utc(2027, 3, 29, 0, 30, 0)}},
        {"Santiago, 23:30 repeated", "America/Santiago", 23, 30,
         {Utc(2027, 4, 3, 2, 30, 0), Utc(2027, 4, 4, 2, 30, 0), Utc(2027, 4, 5, 3, 30, 0)}},
        {"Santiago, 00:30 skipped", "America/Santiago", 0, 30,
         {Utc(2027, 9, 4, 4, 30, 0), Utc(2027, 9, 5, 4, 30, 0), Utc(2027, 9, 6, 3, 30, 0)}},
        {"Lord Howe, 01:45 repeated", "Australia/Lord_Howe", 1, 45,
         {Utc(2027, 4, 2, 14, 45, 0), Utc(2027, 4, 3, 14, 45, 0), Utc(2027, 4, 4, 15, 15, 0)}},
        {"Lord Howe, 02:15 skipped", "Australia/Lord_Howe", 2, 15,
         {Utc(2027, 10, 1, 15, 45, 0), Utc(2027, 10, 2, 15, 45, 0), Utc(2027, 10, 3, 15, 15, 0)}},
    };
    for (const Case& c : cases) {
        ScopedTimeZone tz(c.tz);
        for (const int month : {1, 7}) {
            SCOPED_TRACE(std::string(c.what) + (month == 1 ? ", made in January" : ", made in July"));
            const ScheduleEntry_t daily =
                Entry(Local(2026, month, 10, c.hour, c.minute, 0), 10, "daily", SCHEDULE_EVERY_DAY);
            const std::time_t now = c.starts[0] - 40;
            EXPECT_EQ(CScheduleRecordings::StartsBetween(daily, now, now, c.starts[2]),
                      (std::vector<std::time_t>{c.starts[0], c.starts[1], c.starts[2]}));

            qrplat::CQrTestClock clock(At(now));
            CScheduleEventQueue queue;
            CScheduleTimers timers(clock, queue);
            timers.StartSchedule({daily});
            ASSERT_TRUE(clock.Settle());
            queue.Drain();
            std::vector<std::time_t> fired;
            const auto take = [&] {
                for (const Event& e : queue.Drain()) {
                    if (e.kind == Event::Start) fired.push_back(e.firedAt);
                }
            };
            for (const std::time_t start : c.starts) {
                // A timer due before this start would fire in the jump, at its end.
                const std::time_t at = CScheduleTimers::Seconds(clock.Now());
                if (start - 1 > at) {
                    ASSERT_TRUE(clock.Jump(std::chrono::seconds(start - 1 - at)));
                }
                ASSERT_TRUE(clock.Step(1));
                take();
            }
            // Past the second time the wall clock shows the repeated time.
            ASSERT_TRUE(clock.Jump(std::chrono::hours(2)));
            take();
            EXPECT_EQ(fired, (std::vector<std::time_t>{c.starts[0], c.starts[1], c.starts[2]}));
        }
    }
}

namespace {

// An every-day entry at `start` whose hour is written 48 hours short of a day two days
// on: the same moment for the calendar, but that time of day on any later day lies two
// days before it, so the next start after one never comes after it.
ScheduleEntry_t HourTwoDaysBack(std::time_t start) {
    ScheduleEntry_t e = Entry(start, 10, "odd", SCHEDULE_EVERY_DAY);
    e.startDay += 2;
    e.startHour -= 48;
    return e;
}

struct TimingCase {
    const char* what;
    std::time_t now;
    ScheduleEntry_t entry;
    Lines armed;  // what the arming logs
    Lines fired;  // what the next 90 s bring; the two minutes after bring nothing
};

// One schedule on a clock of its own. A timer that fires again at once, and again,
// never lets the clock settle.
void ExpectTimers(const TimingCase& c) {
    SCOPED_TRACE(c.what);
    qrplat::CQrTestClock clock(At(c.now));
    CScheduleEventQueue queue;
    CScheduleTimers timers(clock, queue);
    timers.StartSchedule({c.entry});
    ASSERT_TRUE(clock.Settle());
    EXPECT_EQ(Describe(queue.Drain()), c.armed);
    ASSERT_TRUE(clock.Step(90));
    EXPECT_EQ(Describe(queue.Drain()), c.fired);
    ASSERT_TRUE(clock.Step(120));
    EXPECT_TRUE(queue.Drain().empty());
}

const Lines kTimedOut = {"started", "[s1 : Time out]-[no monitoring]"};

}  // namespace

// Starts handed over unchecked that no timer can be armed for: dates past the clock's
// reach, and a time of day the calendar puts before now. Nothing fires at once; the
// schedule times out.
TEST(ScheduleTimers, AStartTheClockCannotReachOrThatHasPassedIsNotArmed) {
    ScopedTimeZone tz("UTC");
    const std::time_t now = Local(2026, 5, 10, 9, 0, 0);
    const TimingCase cases[] = {
        {"one day in 2300", now, Entry(Local(2300, 12, 13, 10, 0, 0), 10, "far"), kTimedOut, {}},
        {"every day from 2300", now, Entry(Local(2300, 1, 1, 10, 0, 0), 10, "far", SCHEDULE_EVERY_DAY), kTimedOut, {}},
        {"next start behind now", now, HourTwoDaysBack(Local(2026, 5, 1, 9, 1, 0)), kTimedOut, {}},
    };
    for (const TimingCase& c : cases) ExpectTimers(c);
}

// An every-day timer that fired is armed again only for a moment after the one it
// fired at; where the calendar or the clock gives none, the schedule times out there
// instead of firing on and on.
TEST(ScheduleTimers, ARearmThatWouldNotComeLaterEndsTheScheduleInsteadOfLooping) {
    ScopedTimeZone tz("UTC");
    const std::time_t may10 = Local(2026, 5, 10, 9, 0, 0);
    const TimingCase cases[] = {
        {"next start behind the first", may10, HourTwoDaysBack(may10 + 60),
         {"started", "[s1 : Add timer]-[09:01:00 10/5/2026]", "[s1 : Add ready timer]-[09:00:30 10/5/2026]"},
         {"ready s1 @ 09:00:30 10/5/2026", "start s1 @ 09:01:00 10/5/2026", "[s1 : Time out]-[no monitoring]"}},
        // The next day lies past the clock's reach (11/4/2262 23:47:16 UTC).
        {"the clock's last day", Local(2262, 4, 11, 9, 0, 0),
         Entry(Local(2262, 4, 1, 9, 1, 0), 10, "late", SCHEDULE_EVERY_DAY),
         {"started", "[s1 : Add timer]-[09:01:00 11/4/2262]", "[s1 : Add ready timer]-[09:00:30 11/4/2262]"},
         {"ready s1 @ 09:00:30 11/4/2262", "start s1 @ 09:01:00 11/4/2262", "[s1 : Time out]-[no monitoring]"}},
    };
    for (const TimingCase& c : cases) ExpectTimers(c);
}

TEST(ScheduleRun, ClockJumpsAndDriveChangesAbortWhileNotIdle) {
    ScopedTimeZone tz("UTC");
    const std::time_t now = Local(2026, 5, 10, 9, 0, 0);
    qrplat::CQrTestClock clock(At(now));
    CScheduleEventQueue queue;
    CScheduleTimers timers(clock, queue);
    CScheduleRun run(nullptr, now, 3);
    std::vector<std::vector<ScheduleAbort_e>> aborts;
    std::string line;
    auto consume = [&](std::uint32_t drive) {
        for (const Event& e : queue.Drain()) {
            if (e.kind != Event::ClockTick) continue;
            auto tick = run.OnClockTick(e.firedAt, drive, 120);
            line = tick.clockLine;
            if (!tick.aborts.empty()) aborts.push_back(tick.aborts);
        }
    };
    timers.StartClock();
    ASSERT_TRUE(clock.Step(2));
    consume(3);
    EXPECT_EQ(line, "Time : 09:00:02, Date : 10/5/2026, D:\\ Free Space : 120 GB");

    // Idle: a jump is only the clock line.
    ASSERT_TRUE(clock.Jump(std::chrono::seconds(3600)));
    consume(3);
    EXPECT_TRUE(aborts.empty());

    run.Begin({Entry(now + 7200, 60, "a")}, 1);
    ASSERT_TRUE(clock.Step(10));
    consume(3);
    EXPECT_TRUE(aborts.empty());
    ASSERT_TRUE(clock.Jump(std::chrono::seconds(11)));
    consume(3);
    ASSERT_TRUE(clock.Jump(std::chrono::seconds(-11)));
    consume(4);
    EXPECT_EQ(aborts, (std::vector<std::vector<ScheduleAbort_e>>{
                          {SCHEDULE_ABORT_TIME_CHANGED}, {SCHEDULE_ABORT_TIME_CHANGED, SCHEDULE_ABORT_DRIVE_CHANGED}}));
    EXPECT_EQ(CScheduleRun::AbortLogText(SCHEDULE_ABORT_TIME_CHANGED, 0), "System Time changed");
    EXPECT_EQ(CScheduleRun::AbortBoxText(SCHEDULE_ABORT_TIME_CHANGED), "System Time changed.\n\n Schedule Stop");
    EXPECT_EQ(CScheduleRun::AbortLogText(SCHEDULE_ABORT_DRIVE_CHANGED, 0), "Record Disk changed");
    EXPECT_EQ(CScheduleRun::AbortBoxText(SCHEDULE_ABORT_DRIVE_CHANGED), "Record Disk changed.\n\n Schedule Stop");
    EXPECT_EQ(CScheduleRun::AbortLogText(SCHEDULE_ABORT_FREE_SPACE, 7), "Free space insufficient(7 GB)");
    timers.StopClock();
    EXPECT_FALSE(timers.ClockRunning());
}

TEST(ScheduleRun, StartTimersCountOnlyNearTheLastTickAndOnlyForTheirRun) {
    ScopedTimeZone tz("UTC");
    const std::time_t now = Local(2026, 5, 10, 9, 0, 0);
    Lines log;
    CScheduleRun run([&](const std::string& l) { log.push_back(l); }, now, 3);
    run.Begin({Entry(now + 20, 60, "a"), Entry(now + 300, 60, "b")}, 7);
    run.OnClockTick(now + 10, 3, 100);

    auto timer = [](Event::Kind kind, int index, std::uint32_t runId, std::time_t at) {
        Event e;
        e.kind = kind;
        e.index = index;
        e.runId = runId;
        e.firedAt = at;
        return e;
    };
    // Eleven seconds from the last tick: the schedule is noted but does not start.
    EXPECT_FALSE(run.OnStartTimer(timer(Event::Start, 0, 7, now + 21)));
    EXPECT_EQ(run.State(), SCHEDULE_MONITORING);
    EXPECT_EQ(run.RunningIndex(), 0);
    EXPECT_TRUE(log.empty());
    // An earlier run's timers are dropped.
    EXPECT_FALSE(run.OnStartTimer(timer(Event::Start, 0, 6, now + 20)));
    EXPECT_EQ(run.OnReadyTimer(timer(Event::Ready, 1, 6, now + 20)), nullptr);

    EXPECT_TRUE(run.OnStartTimer(timer(Event::Start, 0, 7, now + 20)));  // ten seconds: inclusive
    EXPECT_EQ(run.State(), SCHEDULE_STARTING);
    EXPECT_EQ(log, (Lines{"[s1 : Schedule detected]-[09:00:20 10/5/2026]", "[s1 : Schedule running]-[09:00:20 10/5/2026]"}));

    // While one starts, the other's timers only log.
    log.clear();
    EXPECT_EQ(run.OnReadyTimer(timer(Event::Ready, 1, 7, now + 270)), nullptr);
    EXPECT_FALSE(run.OnStartTimer(timer(Event::Start, 1, 7, now + 300)));
    EXPECT_EQ(log, (Lines{"[s2 : Recording ready error]-[state:3]", "[s2 : schedule fail]-[s1 : schedule running]"}));

    run.SetState(SCHEDULE_MONITORING);
    ASSERT_NE(run.OnReadyTimer(timer(Event::Ready, 1, 7, now + 270)), nullptr);
    EXPECT_EQ(ScheduleNameUtf8(*run.OnReadyTimer(timer(Event::Ready, 1, 7, now + 270))), "b");

    // Stopped: nothing of the run counts any more.
    run.End();
    EXPECT_FALSE(run.OnStartTimer(timer(Event::Start, 1, 7, now + 300)));
    EXPECT_EQ(run.State(), SCHEDULE_IDLE);

    // A start timer while starting with no schedule running (a stop under way).
    CScheduleRun other([&](const std::string& l) { log.push_back(l); }, now, 3);
    other.Begin({Entry(now + 20, 60, "a")}, 1);
    other.SetState(SCHEDULE_STARTING);
    log.clear();
    EXPECT_FALSE(other.OnStartTimer(timer(Event::Start, 0, 1, now + 20)));
    EXPECT_EQ(log, (Lines{"[s1 : schedule fail]-[no schedule running]"}));
}

namespace {

class SilentFrame : public IScheduleMainFrame {
public:
    void SetStatusPane(int, int) override {}
    void RunModeCommand(std::uint32_t) override {}
    void UpdateLevelText(std::int32_t, std::int16_t) override {}
    void UpdatePreAmpText(int, int) override {}
    void UpdateIQGraphScale(std::int32_t) override {}
    void PostResetSpectrumAxis() override {}
    void RefreshSpectrumViewCopy() override {}
};

}  // namespace

TEST(ScheduleRun, StartPassesAndTheReceiversRepliesMoveTheState) {
    ScopedTimeZone tz("UTC");
    const std::time_t now = Local(2026, 5, 10, 9, 0, 0);
    Lines log;
    const auto sink = [&](const std::string& l) { log.push_back(l); };
    qr::CQuorelMFC link;  // not connected: its free space is 0 and it sends nothing
    SilentFrame frame;
    CScheduleSteps steps(link, frame, qrplat::kNullWnd, sink);
    CScheduleRun run(sink, now, 3);
    ScheduleEntry_t odd = Entry(now + 300, 60, "b");
    odd.writeMode = 7;
    run.Begin({Entry(now + 5, 60, "a"), odd}, 2);
    Event start;
    start.kind = Event::Start;
    start.runId = 2;
    start.index = 0;
    start.firedAt = now + 5;

    EXPECT_FALSE(run.OnScheduleStart(steps));  // nothing is starting
    ASSERT_TRUE(run.OnStartTimer(start));
    log.clear();
    EXPECT_EQ(run.OnRecordNameReply(qr::RW_RECORD_FILE_EXISTS), CScheduleRun::NameReaction::PassAgain);
    EXPECT_EQ(run.OnRecordNameReply(qr::RW_RECORD_NAME_TEXT), CScheduleRun::NameReaction::TakeName);
    EXPECT_EQ(run.OnRecordNameReply(qr::RW_REPLY_OK), CScheduleRun::NameReaction::StartRecording);
    EXPECT_FALSE(run.OnScheduleStart(steps));  // no room on an unconnected link
    EXPECT_EQ(run.State(), SCHEDULE_MONITORING);
    EXPECT_EQ(log, (Lines{"[s1 : Free space insufficient(0 GB)]", "[s1 : Stop]"}));
    EXPECT_EQ(run.OnRecordNameReply(qr::RW_REPLY_OK), CScheduleRun::NameReaction::None);  // only while starting

    start.index = 1;
    start.firedAt = now + 10;  // within ten seconds of the last tick (the opening)
    log.clear();
    ASSERT_TRUE(run.OnStartTimer(start));
    EXPECT_FALSE(run.OnScheduleStart(steps));
    EXPECT_EQ(run.State(), SCHEDULE_MONITORING);
    EXPECT_EQ(log.back(), "[s2 : Invalid write mode]-[Next schedule monitoring]");

    // Recording states, as the receiver reports them.
    log.clear();
    auto r = run.OnRecordState(1, 'D', "b_s2_record");
    EXPECT_TRUE(r.showRecording);
    EXPECT_EQ(run.State(), SCHEDULE_RECORDING);
    const auto limit = run.OnRecordLimit(qr::RW_RECORD_LIMIT, 2, 3);
    EXPECT_TRUE(limit.sendRecordStop);
    EXPECT_TRUE(limit.showDiskFull);
    r = run.OnRecordState(3, 'D', "b_s2_record");
    EXPECT_TRUE(r.showIdle);
    EXPECT_TRUE(r.sendRecordEnd);
    EXPECT_EQ(run.State(), SCHEDULE_MONITORING);
    EXPECT_EQ(log, (Lines{"[s2 : Recording start]-[D:\\QuorelData\\Record\\b_s2_record.qpj]",
                          "[s2 : Recording stop]-[Free space(3 GB) warning]",
                          "[s2 : Recording stop]-[D:\\QuorelData\\Record\\b_s2_record.qpj]", "[Next schedule monitoring]"}));
    EXPECT_FALSE(run.OnRecordLimit(qr::RW_RECORD_LIMIT2, 5, 3).sendRecordStop);  // not recording
    EXPECT_TRUE(run.OnRecordLimit(qr::RW_RECORD_LIMIT2, 2, 3).sendRecordStop);
    EXPECT_TRUE(run.OnRecordLimit(qr::RW_RECORD_LIMIT, 5, 3).showDiskFull);
    run.SetState(SCHEDULE_STARTING);
    run.OnRecordState(4, 'D', "x");
    EXPECT_EQ(run.State(), SCHEDULE_MONITORING);
    run.End();
    run.OnRecordState(4, 'D', "x");
    EXPECT_EQ(run.State(), SCHEDULE_IDLE);

    EXPECT_EQ(FormatText("%s!", std::string(700, 'x').c_str()).size(), 701u);  // long names are not cut
}
