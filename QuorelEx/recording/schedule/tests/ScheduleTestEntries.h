// Schedule entries for the tests: local dates made from a moment, names in UTF-8.
#pragma once

#include <ctime>
#include <string>

#include "schedule/ScheduleEntry.h"
#include "schedule/ScheduleTime.h"

namespace schedtest {

inline qrex::ScheduleEntry_t Entry(std::time_t start, std::int64_t seconds, const std::string& name,
                                   std::uint32_t dayMode = qrex::SCHEDULE_ONE_DAY, std::uint32_t generation = 1) {
    qrex::ScheduleEntry_t e;
    e.generation = generation;
    qrex::SetScheduleStart(e, start);
    qrex::SetScheduleEnd(e, start + seconds);
    e.duration = seconds;
    e.dayMode = dayMode;
    e.frequency = 474'000'000;
    e.range = -200;
    e.agcSpeed = 200;
    e.iqRate = 10'000'000;
    e.size = qrex::ScheduleSizeMB(e);
    qrex::SetScheduleNameUtf8(e, name);
    return e;
}

// A date and time in the C library's fields, daylight-saving time left to the zone.
inline std::tm Fields(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
}

// A local date and time as a moment.
inline std::time_t Local(int year, int month, int day, int hour, int minute, int second) {
    std::tm t = Fields(year, month, day, hour, minute, second);
    return std::mktime(&t);
}

// A date and time in UTC as a moment: what a local time at a change of the clocks must
// come to, worked out without the zone.
inline std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm t = Fields(year, month, day, hour, minute, second);
    return timegm(&t);
}

}  // namespace schedtest
