// When a schedule starts, in local time and whole seconds.
#pragma once

#include <ctime>
#include <string>

#include "schedule/ScheduleEntry.h"

namespace qrex {

// The years a schedule's start and end may lie in, local time. The schedule timers
// count nanoseconds in 64 bits, which carries them to April 2262 and no further; from
// 1970 on a moment's count of seconds is never negative, where the C library's -1
// would double as its failure.
inline constexpr int kScheduleFirstYear = 1970;
inline constexpr int kScheduleLastYear = 2261;

// The local date of `when` lies within those years.
bool IsScheduleYear(std::time_t when);
// "00:00:00 1/1/1970 ~ 23:59:59 31/12/2261", in the list's date form.
std::string ScheduleDateRangeText();

// The entry's stored start and end as moments (local time; -1 when the calendar cannot
// represent them).
std::time_t ScheduleStartTime(const ScheduleEntry_t& entry);
std::time_t ScheduleEndTime(const ScheduleEntry_t& entry);

// The stored start (end) is a date and time the local calendar holds as it stands:
// no 31 February, no hour 25, no hour skipped by daylight-saving time.
bool ScheduleStartIsDate(const ScheduleEntry_t& entry);
bool ScheduleEndIsDate(const ScheduleEntry_t& entry);

// A one-day entry starts at its stored start. An every-day entry starts at its stored
// start when that is not in the past, else today at its stored time of day, else at that
// time tomorrow (a calendar day later, so a change of daylight-saving time keeps the hour).
std::time_t NextStartTime(const ScheduleEntry_t& entry, std::time_t now);

// A one-day entry whose start lies before `now`: no timer, and left out of the checks.
bool IsPastOneDay(const ScheduleEntry_t& entry, std::time_t now);

// Local date and time fields of a moment into an entry's start or end.
void SetScheduleStart(ScheduleEntry_t& entry, std::time_t when);
void SetScheduleEnd(ScheduleEntry_t& entry, std::time_t when);

}  // namespace qrex
