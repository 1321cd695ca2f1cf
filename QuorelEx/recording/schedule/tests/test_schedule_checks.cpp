// When schedules start, and the checks that come before monitoring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScheduleTestEntries.h"
#include "ScopedTimeZone.h"
#include "schedule/CScheduleRecordings.h"
#include "schedule/ScheduleChecks.h"
#include "schedule/ScheduleText.h"
#include "schedule/ScheduleTime.h"

using namespace qrex;
using schedtest::Entry;
using schedtest::Local;
using schedtest::ScopedTimeZone;
using schedtest::Utc;

TEST(ScheduleTime, NextStartOfOneDayAndEveryDayEntries) {
    for (const char* zone : {"UTC", schedtest::kDaylightSavingZone}) {
        ScopedTimeZone tz(zone);
        // Created days ago with a start at 08:00.
        const ScheduleEntry_t daily = Entry(Local(2026, 5, 1, 8, 0, 0), 600, "d", SCHEDULE_EVERY_DAY);
        EXPECT_EQ(NextStartTime(daily, Local(2026, 5, 10, 9, 0, 0)), Local(2026, 5, 11, 8, 0, 0)) << zone;
        EXPECT_EQ(NextStartTime(daily, Local(2026, 5, 10, 7, 30, 0)), Local(2026, 5, 10, 8, 0, 0)) << zone;
        EXPECT_EQ(NextStartTime(daily, Local(2026, 5, 10, 8, 0, 0)), Local(2026, 5, 10, 8, 0, 0)) << zone;
        EXPECT_EQ(NextStartTime(daily, Local(2026, 4, 20, 12, 0, 0)), Local(2026, 5, 1, 8, 0, 0)) << zone;
        EXPECT_EQ(FormatScheduleTime(NextStartTime(daily, Local(2026, 5, 10, 9, 0, 0)) - 30), "07:59:30 11/5/2026");
        // A one-day entry keeps its start, past or not.
        const ScheduleEntry_t once = Entry(Local(2026, 5, 1, 8, 0, 0), 600, "o");
        EXPECT_EQ(NextStartTime(once, Local(2026, 5, 10, 9, 0, 0)), Local(2026, 5, 1, 8, 0, 0));
        EXPECT_TRUE(IsPastOneDay(once, Local(2026, 5, 1, 8, 0, 1)));
        EXPECT_FALSE(IsPastOneDay(once, Local(2026, 5, 1, 8, 0, 0)));
        EXPECT_FALSE(IsPastOneDay(daily, Local(2026, 5, 10, 9, 0, 0)));
    }
}

TEST(ScheduleTime, EveryDayKeepsItsHourAcrossDaylightSavingChanges) {
    ScopedTimeZone tz(schedtest::kDaylightSavingZone);
    const ScheduleEntry_t daily = Entry(Local(2026, 3, 20, 8, 0, 0), 600, "d", SCHEDULE_EVERY_DAY);
    // Clocks go forward on 29 March 2026: the day before 08:00 is only 23 h from 08:00 after.
    const std::time_t saturday = Local(2026, 3, 28, 8, 0, 0);
    const std::time_t sunday = NextStartTime(daily, saturday + 1);
    EXPECT_EQ(sunday - saturday, 23 * 3600);
    EXPECT_EQ(FormatScheduleTime(sunday), "08:00:00 29/3/2026");
    // And back on 25 October: 25 h.
    const std::time_t before = Local(2026, 10, 24, 8, 0, 0);
    EXPECT_EQ(NextStartTime(daily, before + 1) - before, 25 * 3600);
}

// A local time the clocks skip or repeat is one moment, by one rule, whatever was read
// before: the C library's mktime keeps the offset of its last answer and reads an hour
// that comes twice by it. Each time is read after a date in each of the zone's offsets.
TEST(ScheduleTime, ALocalTimeAtAClockChangeIsOneMomentWhateverWasReadBefore) {
    const char* const kCet = schedtest::kDaylightSavingZone;
    const struct Case {
        const char* what;
        const char* tz;
        ScheduleLocalTime_t local;
        std::time_t moment;
        bool isDate;
    } cases[] = {
        // Repeated: the first time the wall clock shows it, with the offset before the change.
        {"central Europe, back", kCet,
         {2027, 10, 31, 2, 30, 0}, Utc(2027, 10, 31, 0, 30, 0), true},
        {"Adak, back", "America/Adak",
         {2027, 11, 7, 1, 30, 0}, Utc(2027, 11, 7, 10, 30, 0), true},
        {"Santiago, back before midnight", "America/Santiago",
         {2027, 4, 3, 23, 30, 0}, Utc(2027, 4, 4, 2, 30, 0), true},
        {"Lord Howe, half an hour back", "Australia/Lord_Howe",
         {2027, 4, 4, 1, 45, 0}, Utc(2027, 4, 3, 14, 45, 0), true},
        {"Berlin in 2261, back", "Europe/Berlin",
         {2261, 10, 27, 2, 30, 0}, Utc(2261, 10, 27, 0, 30, 0), true},
        // Skipped: read with the offset from before the change, as far past it as it lies
        // past the skip's start; no local date.
        {"central Europe, forward", kCet,
         {2027, 3, 28, 2, 30, 0}, Utc(2027, 3, 28, 1, 30, 0), false},
        {"Adak, forward", "America/Adak",
         {2027, 3, 14, 2, 30, 0}, Utc(2027, 3, 14, 12, 30, 0), false},
        {"Santiago, forward at midnight", "America/Santiago",
         {2027, 9, 5, 0, 30, 0}, Utc(2027, 9, 5, 4, 30, 0), false},
        {"Lord Howe, half an hour forward", "Australia/Lord_Howe",
         {2027, 10, 3, 2, 15, 0}, Utc(2027, 10, 2, 15, 45, 0), false},
        {"Berlin in 2261, forward", "Europe/Berlin",
         {2261, 3, 31, 2, 30, 0}, Utc(2261, 3, 31, 1, 30, 0), false},
        {"Apia, a day skipped", "Pacific/Apia",
         {2011, 12, 30, 12, 0, 0}, Utc(2011, 12, 30, 22, 0, 0), false},
        // Either side of a change, as any other time.
        {"central Europe, last second before", kCet,
         {2027, 3, 28, 1, 59, 59}, Utc(2027, 3, 28, 0, 59, 59), true},
        {"central Europe, first after", kCet,
         {2027, 3, 28, 3, 0, 0}, Utc(2027, 3, 28, 1, 0, 0), true},
        {"central Europe, after the repeat", kCet,
         {2027, 10, 31, 3, 0, 0}, Utc(2027, 10, 31, 2, 0, 0), true},
    };
    for (const Case& c : cases) {
        ScopedTimeZone tz(c.tz);
        for (const int month : {1, 7}) {
            const std::time_t before = Local(c.local.year, month, 15, 12, 0, 0);  // mktime keeps its offset
            EXPECT_EQ(ScheduleLocalMoment(c.local), c.moment) << c.what << ", after " << FormatScheduleTime(before);
            Local(c.local.year, month, 15, 12, 0, 0);
            EXPECT_EQ(IsScheduleLocalDate(c.local), c.isDate) << c.what << ", after " << FormatScheduleTime(before);
        }
    }
}

namespace {

// The schedule timers' own walk: the next start, then NextStartTime a second after each.
std::vector<std::time_t> TimersWalk(const ScheduleEntry_t& e, std::time_t from, std::time_t to) {
    std::vector<std::time_t> starts;
    for (std::time_t t = NextStartTime(e, from); t != -1 && t <= to;) {
        starts.push_back(t);
        const std::time_t after = NextStartTime(e, t + 1);
        if (after <= t) break;
        t = after;
    }
    return starts;
}

}  // namespace

// The checks list an every-day entry's starts without asking mktime on the days where
// the zone's offset holds; across every change of the clocks they are the timers' own.
TEST(ScheduleRecordings, ListedStartsAreTheTimersOwnAcrossClockChanges) {
    const struct Zone {
        const char* what;
        const char* tz;
    } zones[] = {
        {"central Europe", schedtest::kDaylightSavingZone},
        {"southern, back at 03:00", "AEST-10AEDT,M10.1.0,M4.1.0/3"},
        {"half an hour's change", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"},
        {"no changes", "UTC"},
    };
    const struct TimeOfDay {
        int hour, minute, second;
    } times[] = {{0, 0, 0}, {1, 59, 30}, {2, 0, 0}, {2, 15, 0}, {2, 30, 0}, {2, 59, 59},
                 {3, 0, 0}, {3, 30, 0}, {12, 0, 0}, {23, 59, 59}};
    for (const Zone& zone : zones) {
        ScopedTimeZone tz(zone.tz);
        const std::time_t now = Local(2026, 2, 1, 12, 0, 0);
        const std::time_t to = now + 800 * 86'400;  // two changes of each kind
        // Made in winter and in summer: the stored start decides how mktime reads an
        // hour that comes twice.
        for (const auto& [month, day] : {std::pair{1, 10}, std::pair{7, 10}}) {
            for (const TimeOfDay& at : times) {
                const ScheduleEntry_t daily =
                    Entry(Local(2026, month, day, at.hour, at.minute, at.second), 30, "d", SCHEDULE_EVERY_DAY);
                // From now, and from the day before the spring change in the south and
                // the autumn change in the north.
                for (const std::time_t from : {now, Local(2026, 10, 3, 12, 0, 0), Local(2026, 10, 24, 12, 0, 0)}) {
                    EXPECT_EQ(CScheduleRecordings::StartsBetween(daily, now, from, to), TimersWalk(daily, from, to))
                        << zone.what << ", " << FormatScheduleTime(ScheduleStartTime(daily)) << ", from "
                        << FormatScheduleTime(from);
                }
            }
        }
    }
}

// A one-day entry years ahead against every-day entries: their recordings around it
// count, however far it lies beyond the first year the every-day ones share.
TEST(ScheduleChecks, OneDayEntryYearsAheadMeetsEveryDayEntries) {
    ScopedTimeZone tz("UTC");
    const std::time_t now = Local(2026, 6, 1, 12, 0, 0);
    const auto daily = [&](int hour, int minute, const char* name) {
        return Entry(Local(2026, 5, 1, hour, minute, 0), 600, name, SCHEDULE_EVERY_DAY);
    };
    const std::time_t later = Local(2029, 3, 14, 0, 0, 0);  // a day in three years
    const struct Case {
        const char* what;
        std::vector<ScheduleEntry_t> entries;
        std::optional<std::string> fail;
    } cases[] = {
        {"30 s after an every-day end", {daily(8, 0, "a"), daily(20, 0, "b"), Entry(later + 20 * 3600 + 630, 60, "o")},
         "[s2 and s3 is overlap]-[s2 and s3 minimum gap : 1min(60sec)]-[Schedule Stop]"},
        {"61 s after it", {daily(8, 0, "a"), daily(20, 0, "b"), Entry(later + 20 * 3600 + 661, 60, "o")},
         std::nullopt},
        {"ending 30 s before an every-day start", {daily(8, 0, "a"), Entry(later + 8 * 3600 - 90, 60, "o")},
         "[s2 and s1 is overlap]-[s2 and s1 minimum gap : 1min(60sec)]-[Schedule Stop]"},
        {"two days long, over both", {daily(8, 0, "a"), daily(20, 0, "b"), Entry(later, 2 * 86'400, "o")},
         "[s1 and s3 is overlap]-[Schedule Stop]"},
        {"starting inside an every-day recording", {daily(8, 0, "a"), Entry(later + 8 * 3600 + 599, 60, "o")},
         "[s2 and s1 is overlap]-[Schedule Stop]"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> fail = CheckOverlap(c.entries, now);
        if (!fail) fail = CheckGap(c.entries, now);
        EXPECT_EQ(fail, c.fail) << c.what;
    }
}

// Every-day entries compare over the first year both record, which begins on the later
// first day: one that first records in 2261 meets those recording daily from now there,
// and only there.
TEST(ScheduleChecks, EveryDayEntryFirstRecordingDecadesAheadMeetsTheDailyOnes) {
    ScopedTimeZone tz("UTC");
    const std::time_t now = Local(2026, 6, 1, 12, 0, 0);
    const auto daily = [](int year, int minute, int second, const char* name) {
        return Entry(Local(year, 3, 14, 8, minute, second), 600, name, SCHEDULE_EVERY_DAY);
    };
    const struct Case {
        const char* what;
        std::vector<ScheduleEntry_t> entries;
        std::optional<std::string> fail;
    } cases[] = {
        {"starting inside the daily one", {daily(2026, 0, 0, "a"), daily(2261, 9, 59, "z")},
         "[s2 and s1 is overlap]-[Schedule Stop]"},
        {"30 s after its end", {daily(2026, 0, 0, "a"), daily(2261, 10, 30, "z")},
         "[s1 and s2 is overlap]-[s1 and s2 minimum gap : 1min(60sec)]-[Schedule Stop]"},
        {"61 s after it", {daily(2026, 0, 0, "a"), daily(2261, 11, 1, "z")}, std::nullopt},
        {"among daily ones a day apart",
         {daily(2026, 0, 0, "a"), daily(2027, 30, 0, "b"), daily(2261, 30, 30, "z")},
         "[s3 and s2 is overlap]-[Schedule Stop]"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> fail = CheckOverlap(c.entries, now);
        if (!fail) fail = CheckGap(c.entries, now);
        EXPECT_EQ(fail, c.fail) << c.what;
    }
}

namespace {

struct Log {
    std::vector<std::string> lines;
    std::vector<std::string> removed;
    ScheduleLogSink Sink() {
        return [this](const std::string& l) { lines.push_back(l); };
    }
    ScheduleRemoveSink Remove() {
        return [this](const std::string& p) { removed.push_back(p); };
    }
};

}  // namespace

TEST(ScheduleChecks, StartChecksTable) {
    ScopedTimeZone tz("UTC");
    const std::time_t now = Local(2026, 6, 1, 12, 0, 0);
    const std::time_t t = now + 3600;
    const auto pastOnce = Entry(now - 600, 3600, "past");  // would overlap everything
    ScheduleEntry_t badType = Entry(t, 60, "bad");
    badType.dayMode = 2;

    const struct Case {
        const char* what;
        std::vector<ScheduleEntry_t> entries;
        std::optional<std::string> fail;
    } cases[] = {
        {"second starts 30 s after the first ends", {Entry(t, 600, "a"), Entry(t + 630, 60, "b")},
         "[s1 and s2 is overlap]-[s1 and s2 minimum gap : 1min(60sec)]-[Schedule Stop]"},
        {"61 s after", {Entry(t, 600, "a"), Entry(t + 661, 60, "b")}, std::nullopt},
        {"60 s after", {Entry(t, 600, "a"), Entry(t + 660, 60, "b")}, std::nullopt},
        {"second starts as the first ends", {Entry(t, 600, "a"), Entry(t + 600, 60, "b")},
         "[s2 and s1 is overlap]-[Schedule Stop]"},
        {"same start", {Entry(t, 600, "a"), Entry(t, 60, "b")}, "[s1 and s2 is overlap]-[Schedule Stop]"},
        {"one-day entry in the past left out", {pastOnce, Entry(now + 60, 60, "b")}, std::nullopt},
        {"names differing in case", {Entry(t, 60, "Site"), Entry(t + 3600, 60, "site")}, std::nullopt},
        {"same names", {Entry(t, 60, "x"), Entry(t + 3600, 60, "y"), Entry(t + 7200, 60, "x")},
         "[s1 and s3 is the same file name]-[Schedule Stop]"},
        {"invalid day mode", {Entry(t, 60, "a"), badType}, "[Invalid Type(one day, every day)]-[Schedule Stop]"},
        {"pasted separator", {Entry(t, 60, "a"), Entry(t + 3600, 60, "..\\..\\x")},
         "[s2 : Invalid file name]-[Schedule Stop]"},
        {"wildcard from a file", {Entry(t, 60, "*")}, "[s1 : Invalid file name]-[Schedule Stop]"},
        {"every day against a later one-day", {Entry(now - 86'400 + 3600, 600, "d", SCHEDULE_EVERY_DAY),
                                               Entry(t + 300, 60, "o")},
         "[s2 and s1 is overlap]-[Schedule Stop]"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> fail = CheckPlainNames(c.entries);
        if (!fail) fail = CheckSameName(c.entries);
        if (!fail) fail = CheckOverlap(c.entries, now);
        if (!fail) fail = CheckGap(c.entries, now);
        EXPECT_EQ(fail, c.fail) << c.what;
    }
}

// Every-day entries repeat at their local time of day. On the night the clocks go
// forward (28 March 2027 in this zone) what lies either side of 02:00 comes an hour
// closer: a pair that is an hour apart on every other day meets on that one night.
TEST(ScheduleChecks, EveryDayPairsThatMeetOnlyOnTheNightTheClocksGoForward) {
    ScopedTimeZone tz(schedtest::kDaylightSavingZone);
    const auto daily = [](int hour, int minute, int second, std::int64_t seconds, const char* name) {
        return Entry(Local(2026, 1, 10, hour, minute, second), seconds, name, SCHEDULE_EVERY_DAY);
    };
    const struct Case {
        const char* what;
        std::time_t now;
        std::vector<ScheduleEntry_t> entries;
        std::optional<std::string> fail;
    } cases[] = {
        {"01:59:30 to 03:00:00 is 30 s that night", Local(2026, 6, 1, 12, 0, 0),
         {daily(1, 59, 0, 30, "a"), daily(3, 0, 0, 30, "b")},
         "[s1 and s2 is overlap]-[s1 and s2 minimum gap : 1min(60sec)]-[Schedule Stop]"},
        {"and 61 s to 03:00:31", Local(2026, 6, 1, 12, 0, 0), {daily(1, 59, 0, 30, "a"), daily(3, 0, 31, 30, "b")},
         std::nullopt},
        {"Start just after this year's change: next year's is 363 days on", Local(2026, 3, 29, 12, 0, 0),
         {daily(1, 59, 0, 30, "a"), daily(3, 0, 0, 30, "b")},
         "[s1 and s2 is overlap]-[s1 and s2 minimum gap : 1min(60sec)]-[Schedule Stop]"},
        {"four hours from 23:00 end at 04:00 that night", Local(2026, 6, 1, 12, 0, 0),
         {daily(23, 0, 0, 4 * 3600, "a"), daily(3, 1, 0, 60, "b")}, "[s2 and s1 is overlap]-[Schedule Stop]"},
        {"three hours from 23:00 end a minute before 03:01 that night", Local(2026, 6, 1, 12, 0, 0),
         {daily(23, 0, 0, 3 * 3600, "a"), daily(3, 1, 0, 60, "b")}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::string> fail = CheckOverlap(c.entries, c.now);
        if (!fail) fail = CheckGap(c.entries, c.now);
        EXPECT_EQ(fail, c.fail) << c.what;
    }
}

TEST(ScheduleChecks, SpaceIsCheckedInWholeGigabytesAfterTheRemovals) {
    ScopedTimeZone tz("UTC");
    const std::time_t t = Local(2026, 6, 1, 13, 0, 0);
    auto a = Entry(t, 60, "a");
    auto b = Entry(t + 3600, 60, "b");
    for (const auto& [sum, freeGB, ok] : std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>>{
             {1023, 1, true}, {1024, 1, false}, {2047, 2, true}, {0, 0, false}}) {
        a.size = sum / 2;
        b.size = sum - sum / 2;
        Log log;
        const auto fail = CheckRemoveAndSpace({a, b}, 'D', freeGB, log.Remove(), log.Sink());
        EXPECT_EQ(!fail, ok) << sum << " MB at " << freeGB << " GB";
        EXPECT_EQ(log.removed, (std::vector<std::string>{"D:\\QuorelData\\Record\\a_s*.*", "D:\\QuorelData\\Record\\b_s*.*"}));
        EXPECT_EQ(log.lines.at(0), "[D:\\QuorelData\\Record\\a_s*.* removed]");
        if (fail) {
            EXPECT_EQ(*fail, "Free space insufficient. Schedule Stop");
        }
    }
    // Sizes are summed in 64 bits: five times 4,000,000,000 MB does not wrap to a small figure.
    std::vector<ScheduleEntry_t> huge(5, a);
    for (auto& e : huge) e.size = 4'000'000'000u;
    EXPECT_TRUE(CheckRemoveAndSpace(huge, 'D', 4'000'000, nullptr, nullptr).has_value());
}

TEST(ScheduleChecks, NothingIsRemovedWhenAnEarlierCheckFails) {
    ScopedTimeZone tz("UTC");
    const std::time_t now = Local(2026, 6, 1, 12, 0, 0);
    Log failed;
    EXPECT_FALSE(RunScheduleStartChecks({Entry(now + 60, 60, "a"), Entry(now + 90, 60, "b")}, now, 'D', 100,
                                        failed.Remove(), failed.Sink()));
    EXPECT_TRUE(failed.removed.empty());
    EXPECT_EQ(failed.lines, (std::vector<std::string>{"[s2 and s1 is overlap]-[Schedule Stop]"}));

    Log passed;
    EXPECT_TRUE(RunScheduleStartChecks({Entry(now + 60, 60, "a")}, now, 'E', 100, passed.Remove(), passed.Sink()));
    EXPECT_EQ(passed.removed, (std::vector<std::string>{"E:\\QuorelData\\Record\\a_s*.*"}));
}

TEST(ScheduleChecks, StartQuestionListsWhatWillBeRemoved) {
    const std::vector<ScheduleEntry_t> entries = {Entry(0, 60, "a"), Entry(0, 60, "b")};
    EXPECT_EQ(ScheduleStartConfirmText(entries, 'D', false),
              "\nCaution!!\n\nD:\\QuorelData\\Record\\a_s*.*\n\nD:\\QuorelData\\Record\\b_s*.*\n\nRemoved.\n\nOk?\n");
    EXPECT_EQ(ScheduleStartConfirmText(entries, 'D', true).substr(ScheduleStartConfirmText(entries, 'D', false).size()),
              "\nAgain Ok?\n");
}
