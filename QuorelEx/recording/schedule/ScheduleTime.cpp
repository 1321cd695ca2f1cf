#include "schedule/ScheduleTime.h"

#include <algorithm>
#include <array>
#include <optional>

#include "schedule/ScheduleText.h"

namespace qrex {

namespace {

constexpr std::int64_t kTmYearBase = 1900;
constexpr std::int64_t kMonthsPerYear = 12;
constexpr std::int64_t kDaySeconds = 86'400;
constexpr std::int64_t kHourSeconds = 3'600;
constexpr std::int64_t kMinuteSeconds = 60;
// Every offset from UTC that could read a local time lies within this of it (no zone's
// offset reaches a day and two hours).
constexpr std::int64_t kOffsetReach = 27 * kHourSeconds;
// The offsets in effect are looked at this often over that reach: no zone keeps an
// offset for a shorter time (since 1970 none has kept one for less than a week).
constexpr std::int64_t kOffsetLookStep = 9 * kHourSeconds;
constexpr std::size_t kOffsetLooks = 2 * kOffsetReach / kOffsetLookStep + 1;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    constexpr std::int64_t kEraYears = 400, kEraDays = 146'097, kEpochShift = 719'468;
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(year, kEraYears);
    const std::int64_t yearOfEra = year - era * kEraYears;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * kEraDays + dayOfEra - kEpochShift;
}

// A local date and time as seconds on a clock that never changes its offset (UTC's
// calendar); months, days, hours, minutes and seconds beyond their range carry over.
std::int64_t WallSeconds(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                         std::int64_t minute, std::int64_t second) {
    const std::int64_t months = month - 1;
    const std::int64_t years = year + FloorDiv(months, kMonthsPerYear);
    const std::int64_t monthOfYear = months - FloorDiv(months, kMonthsPerYear) * kMonthsPerYear + 1;
    return (DaysFromCivil(years, monthOfYear, 1) + day - 1) * kDaySeconds + hour * kHourSeconds +
           minute * kMinuteSeconds + second;
}

// What the local clock shows at `t`, on that never-changing clock; nothing where the
// calendar cannot hold it.
std::optional<std::int64_t> WallAt(std::int64_t t) {
    const std::time_t when = static_cast<std::time_t>(t);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return std::nullopt;
    return WallSeconds(std::int64_t{local.tm_year} + kTmYearBase, std::int64_t{local.tm_mon} + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

// Today (of `now`), `daysAhead` calendar days on, at the entry's start time of day.
std::time_t AtStartTimeOfDay(const ScheduleEntry_t& e, std::time_t now, int daysAhead) {
    std::tm today{};
    if (localtime_r(&now, &today) == nullptr) return -1;
    ScheduleLocalTime_t day;
    day.year = static_cast<std::int32_t>(today.tm_year + kTmYearBase);
    day.month = today.tm_mon + 1;
    day.day = today.tm_mday + daysAhead;
    day.hour = e.startHour;
    day.minute = e.startMinute;
    day.second = e.startSecond;
    return ScheduleLocalMoment(day);
}

ScheduleLocalTime_t Fields(std::time_t when) {
    ScheduleLocalTime_t f;
    std::tm t{};
    if (localtime_r(&when, &t) == nullptr) {
        f.year = f.month = f.day = 0;
        f.hour = f.minute = f.second = -1;
        return f;
    }
    f.year = static_cast<std::int32_t>(t.tm_year + kTmYearBase);
    f.month = t.tm_mon + 1;
    f.day = t.tm_mday;
    f.hour = t.tm_hour;
    f.minute = t.tm_min;
    f.second = t.tm_sec;
    return f;
}

bool SameFields(const ScheduleLocalTime_t& a, const ScheduleLocalTime_t& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

}  // namespace

std::time_t ScheduleLocalMoment(const ScheduleLocalTime_t& l) {
    tzset();  // the zone as the system has it now, as mktime would read it
    const std::int64_t wall = WallSeconds(l.year, l.month, l.day, l.hour, l.minute, l.second);
    // The offsets in effect around the time: the moment is the time less one of them.
    std::array<std::int64_t, kOffsetLooks> offsets{};
    std::size_t count = 0;
    for (std::int64_t k = -kOffsetReach; k <= kOffsetReach; k += kOffsetLookStep) {
        const auto shown = WallAt(wall + k);
        if (!shown) continue;
        const std::int64_t offset = *shown - (wall + k);
        if (std::find(offsets.begin(), offsets.begin() + count, offset) == offsets.begin() + count) {
            offsets[count++] = offset;
        }
    }
    if (count == 0) return -1;
    std::optional<std::int64_t> earliest;
    std::int64_t largest = offsets[0];
    for (std::size_t i = 0; i < count; ++i) {
        largest = std::max(largest, offsets[i]);
        const std::int64_t t = wall - offsets[i];
        if (WallAt(t) == wall && (!earliest || t < *earliest)) earliest = t;
    }
    if (earliest) return static_cast<std::time_t>(*earliest);
    // No moment shows it: the clocks skip it. With the larger offset (the one after a
    // skip) the time lies before the change, where the offset from before it holds.
    const std::int64_t beforeChange = wall - largest;
    const auto shown = WallAt(beforeChange);
    if (!shown) return -1;
    return static_cast<std::time_t>(wall - (*shown - beforeChange));
}

bool IsScheduleLocalDate(const ScheduleLocalTime_t& l) {
    // A failed reading gives -1, whose fields differ from the ones it failed on; a date
    // whose moment is -1 itself (a second before 1970 in UTC) has them as stored.
    return SameFields(Fields(ScheduleLocalMoment(l)), l);
}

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

ScheduleLocalTime_t ScheduleStartFields(const ScheduleEntry_t& e) {
    return {e.startYear, e.startMonth, e.startDay, e.startHour, e.startMinute, e.startSecond};
}

ScheduleLocalTime_t ScheduleEndFields(const ScheduleEntry_t& e) {
    return {e.endYear, e.endMonth, e.endDay, e.endHour, e.endMinute, e.endSecond};
}

bool ScheduleStartIsDate(const ScheduleEntry_t& e) { return IsScheduleLocalDate(ScheduleStartFields(e)); }

bool ScheduleEndIsDate(const ScheduleEntry_t& e) { return IsScheduleLocalDate(ScheduleEndFields(e)); }

std::time_t ScheduleStartTime(const ScheduleEntry_t& e) { return ScheduleLocalMoment(ScheduleStartFields(e)); }

std::time_t ScheduleEndTime(const ScheduleEntry_t& e) { return ScheduleLocalMoment(ScheduleEndFields(e)); }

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
    const ScheduleLocalTime_t f = Fields(when);
    e.startYear = f.year, e.startMonth = f.month, e.startDay = f.day;
    e.startHour = f.hour, e.startMinute = f.minute, e.startSecond = f.second;
}

void SetScheduleEnd(ScheduleEntry_t& e, std::time_t when) {
    const ScheduleLocalTime_t f = Fields(when);
    e.endYear = f.year, e.endMonth = f.month, e.endDay = f.day;
    e.endHour = f.hour, e.endMinute = f.minute, e.endSecond = f.second;
}

}  // namespace qrex
