// The recordings a list of schedules makes once monitoring starts, as the schedule
// timers arm them: a one-day entry once, at its start; an every-day entry from its next
// start on, at its time of day on every calendar day, each lasting its duration. The
// Start checks ask it whether two entries' recordings ever come together, on any day
// both of them record, wherever in the day the user clicks Start.
//
// Two every-day entries repeat with the calendar, so what holds between them on one day
// holds on every day, except where a change of daylight-saving time falls between their
// times of day. Their recordings are therefore compared over the first year both record
// (every change of the zone's yearly rules lies in it). A one-day entry is compared with
// the other entry's recordings around its own only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include "schedule/ScheduleEntry.h"

namespace qrex {

class CScheduleRecordings {
public:
    // Whole days of recordings compared for two every-day entries.
    static constexpr int kYearDays = 366;

    CScheduleRecordings(const std::vector<ScheduleEntry_t>& entries, std::time_t now);

    // A recording of entry i starts while one of entry j records (its start and its end
    // included).
    bool StartsWhileRecording(std::size_t i, std::size_t j);
    // A recording of entry i starts before one of entry j and ends less than `gap`
    // seconds (under a day) before that one starts.
    bool EndsLessBeforeStart(std::size_t i, std::size_t j, std::int64_t gap);

private:
    // Whether `meet(a, b)` holds for some start a of i and b of j within `reach`
    // seconds of each other.
    template <typename Meet>
    bool AnyMeeting(std::size_t i, std::size_t j, std::int64_t reach, Meet meet);
    // Entry k's starts from `from` to `to` (both included), as its timers come.
    std::vector<std::time_t> StartsBetween(std::size_t k, std::time_t from, std::time_t to) const;
    // Entry k's starts over the year of days from the (UTC) day that holds `from`, with
    // a margin either side; kept, as most pairs ask for the same day.
    const std::vector<std::time_t>& YearOfStarts(std::size_t k, std::time_t from);
    std::int64_t Duration(std::size_t k) const;
    bool EveryDay(std::size_t k) const;

    const std::vector<ScheduleEntry_t>& entries_;  // outlives this, a check's own
    std::time_t now_;
    std::vector<std::time_t> next_;  // each entry's next start
    std::int64_t margin_ = 0;        // room either side of a year of starts
    std::map<std::pair<std::size_t, std::time_t>, std::vector<std::time_t>> years_;
};

}  // namespace qrex
