#include "schedule/CScheduleRecordings.h"

#include <algorithm>

#include "schedule/ScheduleTime.h"

namespace qrex {

namespace {
constexpr std::int64_t kDaySeconds = 86'400;
}  // namespace

CScheduleRecordings::CScheduleRecordings(const std::vector<ScheduleEntry_t>& entries, std::time_t now)
    : entries_(entries), now_(now) {
    std::int64_t longestEveryDay = 0;
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        next_.push_back(NextStartTime(entries_[k], now_));
        if (EveryDay(k)) longestEveryDay = std::max(longestEveryDay, Duration(k));
    }
    // Wide enough for any two recordings that come within a day of each other.
    margin_ = longestEveryDay + kDaySeconds;
}

bool CScheduleRecordings::EveryDay(std::size_t k) const { return entries_[k].dayMode == SCHEDULE_EVERY_DAY; }

std::int64_t CScheduleRecordings::Duration(std::size_t k) const {
    return std::max<std::int64_t>(entries_[k].duration, 0);
}

bool CScheduleRecordings::StartsWhileRecording(std::size_t i, std::size_t j) {
    const std::int64_t span = Duration(j);
    return AnyMeeting(i, j, span, [span](std::time_t a, std::time_t b) { return b <= a && a <= b + span; });
}

bool CScheduleRecordings::EndsLessBeforeStart(std::size_t i, std::size_t j, std::int64_t gap) {
    const std::int64_t span = Duration(i);
    return AnyMeeting(i, j, span + gap,
                      [span, gap](std::time_t a, std::time_t b) { return a < b && b - (a + span) < gap; });
}

template <typename Meet>
bool CScheduleRecordings::AnyMeeting(std::size_t i, std::size_t j, std::int64_t reach, Meet meet) {
    std::vector<std::time_t> onceI, onceJ;
    const std::vector<std::time_t>* startsI = &onceI;
    const std::vector<std::time_t>* startsJ = &onceJ;
    if (!EveryDay(i)) {
        onceI = {next_[i]};
        onceJ = StartsBetween(j, next_[i] - reach, next_[i] + reach);
    } else if (!EveryDay(j)) {
        onceJ = {next_[j]};
        onceI = StartsBetween(i, next_[j] - reach, next_[j] + reach);
    } else {
        const std::time_t bothRecord = std::max(next_[i], next_[j]);
        startsI = &YearOfStarts(i, bothRecord);
        startsJ = &YearOfStarts(j, bothRecord);
    }
    for (const std::time_t a : *startsI) {
        for (auto b = std::lower_bound(startsJ->begin(), startsJ->end(), a - reach);
             b != startsJ->end() && *b <= a + reach; ++b) {
            if (meet(a, *b)) return true;
        }
    }
    return false;
}

std::vector<std::time_t> CScheduleRecordings::StartsBetween(std::size_t k, std::time_t from, std::time_t to) const {
    std::vector<std::time_t> starts;
    if (!EveryDay(k)) {
        if (from <= next_[k] && next_[k] <= to) starts.push_back(next_[k]);
        return starts;
    }
    // The timers' own rule: the next start, then the next after each one that came.
    for (std::time_t t = NextStartTime(entries_[k], std::max(now_, from)); t != -1 && t <= to;) {
        starts.push_back(t);
        const std::time_t after = NextStartTime(entries_[k], t + 1);
        if (after <= t) break;  // a calendar that does not move on
        t = after;
    }
    return starts;
}

const std::vector<std::time_t>& CScheduleRecordings::YearOfStarts(std::size_t k, std::time_t from) {
    const std::time_t day = from - ((from % kDaySeconds) + kDaySeconds) % kDaySeconds;
    auto [it, added] = years_.try_emplace({k, day});
    if (added) it->second = StartsBetween(k, day - margin_, day + (kYearDays + 1) * kDaySeconds + margin_);
    return it->second;
}

}  // namespace qrex
