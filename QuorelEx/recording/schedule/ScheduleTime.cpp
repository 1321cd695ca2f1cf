#include "schedule/ScheduleTime.h"

#include <climits>

#include "schedule/ScheduleText.h"

namespace qrex {

namespace {

constexpr int kTmYearBase = 1900;

std::time_t LocalMoment(std::int32_t year, int month, int day, int hour, int minute, int second) {
    // A year from a file may lie where its distance from 1900 leaves an int.
    const std::int64_t tmYear = std::int64_t{year} - kTmYearBase;
    if (tmYear < INT_MIN) return -1;
    std::tm t{};
    t.tm_year = static_cast<int>(tmYear);
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;  // let the zone's rules say whether daylight-saving time applies
    return std::mktime(&t);
}

// Today (of `now`), `daysAhead` calendar days on, at the entry's start time of day.
std::time_t AtStartTimeOfDay(const ScheduleEntry_t& e, std::time_t now, int daysAhead) {
    std::tm today{};
    if (localtime_r(&now, &today) == nullptr) return -1;
    return LocalMoment(today.tm_year + kTmYearBase, today.tm_mon + 1, today.tm_mday + daysAhead, e.startHour,
                       e.startMinute, e.startSecond);
}

void Fields(std::time_t when, std::int32_t& year, std::int32_t& month, std::int32_t& day, std::int32_t& hour,
            std::int32_t& minute, std::int32_t& second) {
    std::tm t{};
    if (localtime_r(&when, &t) == nullptr) {
        year = month = day = 0;
        hour = minute = second = -1;
        return;
    }
    year = t.tm_year + kTmYearBase;
    month = t.tm_mon + 1;
    day = t.tm_mday;
    hour = t.tm_hour;
    minute = t.tm_min;
    second = t.tm_sec;
}

// A failed mktime gives -1, whose fields differ from the ones it failed on; a date whose
// moment is -1 itself (a second before 1970 in UTC) has them as stored.
bool SameFields(std::time_t when, std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                std::int32_t minute, std::int32_t second) {
    std::int32_t y, mo, d, h, mi, s;
    Fields(when, y, mo, d, h, mi, s);
    return y == year && mo == month && d == day && h == hour && mi == minute && s == second;
}

}  // namespace

bool IsScheduleYear(std::time_t when) {
    std::tm t{};
    if (localtime_r(&when, &t) == nullptr) return false;
    const std::int64_t year = std::int64_t{t.tm_year} + kTmYearBase;
    return year >= kScheduleFirstYear && year <= kScheduleLastYear;
}

std::string ScheduleDateRangeText() {
    return FormatScheduleDate(kScheduleFirstYear, 1, 1, 0, 0, 0) + " ~ " +
           FormatScheduleDate(kScheduleLastYear, 12, 31, 23, 59, 59);
}

bool ScheduleStartIsDate(const ScheduleEntry_t& e) {
    return SameFields(ScheduleStartTime(e), e.startYear, e.startMonth, e.startDay, e.startHour, e.startMinute,
                      e.startSecond);
}

bool ScheduleEndIsDate(const ScheduleEntry_t& e) {
    return SameFields(ScheduleEndTime(e), e.endYear, e.endMonth, e.endDay, e.endHour, e.endMinute, e.endSecond);
}

std::time_t ScheduleStartTime(const ScheduleEntry_t& e) {
    return LocalMoment(e.startYear, e.startMonth, e.startDay, e.startHour, e.startMinute, e.startSecond);
}

std::time_t ScheduleEndTime(const ScheduleEntry_t& e) {
    return LocalMoment(e.endYear, e.endMonth, e.endDay, e.endHour, e.endMinute, e.endSecond);
}

std::time_t NextStartTime(const ScheduleEntry_t& e, std::time_t now) {
    const std::time_t stored = ScheduleStartTime(e);
    if (e.dayMode != SCHEDULE_EVERY_DAY || stored >= now) return stored;
    const std::time_t today = AtStartTimeOfDay(e, now, 0);
    if (today >= now) return today;
    return AtStartTimeOfDay(e, now, 1);
}

bool IsPastOneDay(const ScheduleEntry_t& e, std::time_t now) {
    return e.dayMode == SCHEDULE_ONE_DAY && ScheduleStartTime(e) < now;
}

void SetScheduleStart(ScheduleEntry_t& e, std::time_t when) {
    Fields(when, e.startYear, e.startMonth, e.startDay, e.startHour, e.startMinute, e.startSecond);
}

void SetScheduleEnd(ScheduleEntry_t& e, std::time_t when) {
    Fields(when, e.endYear, e.endMonth, e.endDay, e.endHour, e.endMinute, e.endSecond);
}

}  // namespace qrex
