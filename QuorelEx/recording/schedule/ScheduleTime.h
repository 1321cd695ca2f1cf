// When a schedule starts, in local time and whole seconds.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "schedule/ScheduleEntry.h"

namespace qrex {

// The years a schedule's start and end may lie in, local time. The schedule timers
// count nanoseconds in 64 bits, which carries them to April 2262 and no further; from
// 1970 on a moment's count of seconds is negative at most in the first hours of that
// year east of Greenwich, where a moment of -1 is told from a failed reading by its
// fields.
inline constexpr int kScheduleFirstYear = 1970;
inline constexpr int kScheduleLastYear = 2261;

// The local date of `when` lies within those years.
bool IsScheduleYear(std::time_t when);
// "00:00:00 1/1/1970 ~ 23:59:59 31/12/2261", in the list's date form.
std::string ScheduleDateRangeText();

// A local date and time as an entry stores it and the entry dialog's pickers show it.
struct ScheduleLocalTime_t {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The one reading of a local date and time as a moment, for everything that turns one
// into a moment: the entry dialog's OK, Load's checks, Start's checks and the timers.
// Where the clocks go back, an hour that comes twice is its first coming (the earlier
// moment). Where they go forward, a time they skip is read with the offset from before
// the change, so it lies as far past the change as it lies past the skip's start on the
// wall clock (02:30 where 02:00 becomes 03:00 is 03:30), a day after the same time the
// day before. Fields beyond their range carry over as the C library's do. Unlike mktime
// it keeps nothing from one call to the next: the same date is the same moment whatever
// was read before. -1 when the calendar cannot represent it.
std::time_t ScheduleLocalMoment(const ScheduleLocalTime_t& local);
// The local clock shows the date and time as it stands at some moment: no 31 February,
// no hour 25, no time the clocks skip.
bool IsScheduleLocalDate(const ScheduleLocalTime_t& local);

// The entry's stored start and end fields.
ScheduleLocalTime_t ScheduleStartFields(const ScheduleEntry_t& entry);
ScheduleLocalTime_t ScheduleEndFields(const ScheduleEntry_t& entry);

// The entry's stored start and end as moments (ScheduleLocalMoment).
std::time_t ScheduleStartTime(const ScheduleEntry_t& entry);
std::time_t ScheduleEndTime(const ScheduleEntry_t& entry);

// The stored start (end) is a local date (IsScheduleLocalDate); the dialog's OK and
// Load refuse one that is not with the texts below.
bool ScheduleStartIsDate(const ScheduleEntry_t& entry);
bool ScheduleEndIsDate(const ScheduleEntry_t& entry);
inline constexpr const char* kScheduleStartNotDateText = "Start : Invalid Date!!";
inline constexpr const char* kScheduleEndNotDateText = "End : Invalid Date!!";

// A one-day entry starts at its stored start. An every-day entry starts at its stored
// start when that is not in the past, else today at its stored time of day, else at that
// time tomorrow (a calendar day later, so a change of daylight-saving time keeps the hour).
// Each day's time is read by ScheduleLocalMoment: on the night the clocks go back it is
// the first of the two, so the walk from one start to the next never gives the second;
// on the night they skip it, it is as late past the change as it lay past the skip's start.
std::time_t NextStartTime(const ScheduleEntry_t& entry, std::time_t now);

// A one-day entry whose start lies before `now`: no timer, and left out of the checks.
bool IsPastOneDay(const ScheduleEntry_t& entry, std::time_t now);

// Local date and time fields of a moment into an entry's start or end.
void SetScheduleStart(ScheduleEntry_t& entry, std::time_t when);
void SetScheduleEnd(ScheduleEntry_t& entry, std::time_t when);

}  // namespace qrex
