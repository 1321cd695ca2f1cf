#include "schedule/CScheduleRecordings.h"

#include <algorithm>
#include <array>
#include <limits>

#include "schedule/ScheduleTime.h"

namespace qrex {

namespace {

constexpr std::int64_t kDaySeconds = 86'400;

std::time_t Plus(std::time_t t, std::int64_t seconds) {
    if (seconds > 0 && t > std::numeric_limits<std::time_t>::max() - seconds) {
        return std::numeric_limits<std::time_t>::max();
    }
    if (seconds < 0 && t < std::numeric_limits<std::time_t>::min() - seconds) {
        return std::numeric_limits<std::time_t>::min();
    }
    return t + seconds;
}

std::time_t UtcDay(std::time_t t) { return t - ((t % kDaySeconds) + kDaySeconds) % kDaySeconds; }

// The zone's offset at a moment and the local time of day there.
struct LocalClock {
    bool known = false;
    long offset = 0;
    std::int64_t secondOfDay = 0;
};

LocalClock ClockAt(std::time_t t) {
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return {};
    return {true, local.tm_gmtoff, local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec};
}

// The local clock a day before a start, at it, and one and two days after.
using ClocksAround = std::array<LocalClock, 4>;

// Where the zone keeps one offset from a day before a start to two days after, the
// local calendar runs evenly there and NextStartTime's answer one second after the start
// is the same time of day a day on. No zone changes its offset twice within a day.
bool SteadyDay(const ClocksAround& clocks, std::int64_t timeOfDay) {
    for (const LocalClock& c : clocks) {
        if (!c.known || c.offset != clocks[0].offset) return false;
    }
    return clocks[1].secondOfDay == timeOfDay;
}

}  // namespace

CScheduleRecordings::CScheduleRecordings(const std::vector<ScheduleEntry_t>& entries, std::time_t now,
                                         std::int64_t gap)
    : entries_(entries), now_(now), gap_(gap) {
    const std::size_t n = entries_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const ScheduleEntry_t& e = entries_[k];
        const bool validDayMode = e.dayMode == SCHEDULE_ONE_DAY || e.dayMode == SCHEDULE_EVERY_DAY;
        takesPart_.push_back(validDayMode && !IsPastOneDay(e, now_));
        next_.push_back(takesPart_[k] ? NextStartTime(e, now_) : -1);
        if (EveryDay(k)) longestEveryDay_ = std::max(longestEveryDay_, Duration(k));
    }
    // Wide enough for any two recordings that come within a day of each other.
    margin_ = longestEveryDay_ + kDaySeconds;

    const auto spans = EveryDaySpans();
    std::vector<Recording> recordings;
    for (std::size_t k = 0; k < n; ++k) {
        if (!takesPart_[k]) continue;
        if (!EveryDay(k)) {
            recordings.push_back({next_[k], k});
            continue;
        }
        for (const auto& [from, to] : spans) {
            for (const std::time_t t : StartsBetween(entries_[k], now_, from, to)) recordings.push_back({t, k});
        }
    }
    startsWhile_.assign(n * n, false);
    endsBefore_.assign(n * n, false);
    Sweep(recordings);
}

bool CScheduleRecordings::EveryDay(std::size_t k) const { return entries_[k].dayMode == SCHEDULE_EVERY_DAY; }

std::int64_t CScheduleRecordings::Duration(std::size_t k) const {
    return std::max<std::int64_t>(entries_[k].duration, 0);
}

bool CScheduleRecordings::StartsWhileRecording(std::size_t i, std::size_t j) const {
    return startsWhile_[i * entries_.size() + j];
}

bool CScheduleRecordings::EndsLessBeforeStart(std::size_t i, std::size_t j) const {
    return endsBefore_[i * entries_.size() + j];
}

std::vector<std::pair<std::time_t, std::time_t>> CScheduleRecordings::EveryDaySpans() const {
    std::vector<std::pair<std::time_t, std::time_t>> spans;
    std::vector<std::time_t> everyDayNext;
    for (std::size_t m = 0; m < entries_.size(); ++m) {
        if (!takesPart_[m]) continue;
        if (EveryDay(m)) {
            everyDayNext.push_back(next_[m]);
        } else {
            // Around a one-day recording: what starts while it records or within the
            // gap after it, and what records or ends within the gap before it starts.
            spans.emplace_back(Plus(next_[m], -(longestEveryDay_ + gap_)), Plus(next_[m], Duration(m) + gap_));
        }
    }
    // The first year of days of every every-day pair (see WithinCompared): it begins on
    // the later first day of the two, so one year from each first day covers them all,
    // and a first day years ahead adds a year, not the years up to it.
    if (everyDayNext.size() > 1) {
        for (const std::time_t next : everyDayNext) {
            const std::time_t day = UtcDay(next);
            spans.emplace_back(Plus(day, -margin_), Plus(day, (kYearDays + 1) * kDaySeconds + margin_));
        }
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<std::time_t, std::time_t>> merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, span.second);
        } else {
            merged.push_back(span);
        }
    }
    return merged;
}

bool CScheduleRecordings::WithinCompared(std::size_t i, std::size_t j, std::time_t a, std::time_t b) const {
    if (!EveryDay(i) || !EveryDay(j)) return true;
    const std::time_t bothRecord = std::max(next_[i], next_[j]);
    return std::max(a, b) <= Plus(UtcDay(bothRecord), (kYearDays + 1) * kDaySeconds + margin_);
}

// Each recording against those that start after it (or with it) while it records or
// within the gap after its end.
void CScheduleRecordings::Sweep(std::vector<Recording>& recordings) {
    std::sort(recordings.begin(), recordings.end(), [](const Recording& x, const Recording& y) {
        return x.start != y.start ? x.start < y.start : x.entry < y.entry;
    });
    const std::size_t n = entries_.size();
    for (std::size_t p = 0; p < recordings.size(); ++p) {
        const Recording& early = recordings[p];
        const std::int64_t span = Duration(early.entry);
        const std::time_t end = Plus(early.start, span);
        const std::time_t reach = Plus(end, gap_);
        for (std::size_t q = p + 1; q < recordings.size() && recordings[q].start <= reach; ++q) {
            const Recording& late = recordings[q];
            if (late.entry == early.entry) continue;
            if (!WithinCompared(early.entry, late.entry, early.start, late.start)) continue;
            if (late.start <= end) startsWhile_[late.entry * n + early.entry] = true;
            if (late.start == early.start) startsWhile_[early.entry * n + late.entry] = true;
            if (early.start < late.start && late.start - end < gap_) endsBefore_[early.entry * n + late.entry] = true;
        }
    }
}

std::vector<std::time_t> CScheduleRecordings::StartsBetween(const ScheduleEntry_t& e, std::time_t now,
                                                           std::time_t from, std::time_t to) {
    std::vector<std::time_t> starts;
    const std::time_t begin = std::max(now, from);
    const bool everyDay = e.dayMode == SCHEDULE_EVERY_DAY;
    const std::int64_t timeOfDay =
        std::int64_t{e.startHour} * 3600 + std::int64_t{e.startMinute} * 60 + std::int64_t{e.startSecond};
    ClocksAround clocks;
    bool clocksKnown = false;
    for (std::time_t t = NextStartTime(e, begin); t != -1 && t >= begin && t <= to;) {
        starts.push_back(t);
        if (!clocksKnown) {
            for (std::size_t d = 0; d < clocks.size(); ++d) {
                clocks[d] = ClockAt(Plus(t, (static_cast<std::int64_t>(d) - 1) * kDaySeconds));
            }
        }
        // NextStartTime reads up to three local times, each of which looks at the zone's
        // file status and its offsets over two days; a year of starts for many entries is
        // mostly steady days.
        std::time_t after;
        if (everyDay && SteadyDay(clocks, timeOfDay)) {
            after = t + kDaySeconds;
            clocks = ClocksAround{clocks[1], clocks[2], clocks[3], ClockAt(Plus(after, 2 * kDaySeconds))};
            clocksKnown = true;
        } else {
            after = NextStartTime(e, t + 1);
            clocksKnown = false;
        }
        if (after <= t) break;  // a calendar that does not move on
        t = after;
    }
    return starts;
}

}  // namespace qrex
