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
//
// Each entry's recordings are listed once, over those spans, and every pair that comes
// together is found in one pass over all of them in start order; Start runs on the
// window's thread, and a long list must not stall it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "schedule/ScheduleEntry.h"

namespace qrex {

class CScheduleRecordings {
public:
    // Whole days of recordings compared for two every-day entries.
    static constexpr int kYearDays = 366;

    // `gap`: the least time, under a day, from one recording's end to the next one's
    // start. Entries with a day mode other than one day and every day, and one-day
    // entries in the past, take no part.
    CScheduleRecordings(const std::vector<ScheduleEntry_t>& entries, std::time_t now, std::int64_t gap);

    // A recording of entry i starts while one of entry j records (its start and its end
    // included).
    bool StartsWhileRecording(std::size_t i, std::size_t j) const;
    // A recording of entry i starts before one of entry j and ends less than `gap`
    // seconds before that one starts.
    bool EndsLessBeforeStart(std::size_t i, std::size_t j) const;

    // The entry's starts from `from` to `to` (both included) as its timers come: the
    // next start at `from` (not before `now`), then NextStartTime one second after
    // each start.
    static std::vector<std::time_t> StartsBetween(const ScheduleEntry_t& entry, std::time_t now, std::time_t from,
                                                  std::time_t to);

private:
    struct Recording {
        std::time_t start;
        std::size_t entry;
    };
    // The spans of time over which the checks look at every-day recordings (see above).
    std::vector<std::pair<std::time_t, std::time_t>> EveryDaySpans() const;
    void Sweep(std::vector<Recording>& recordings);
    // Whether a meeting of starts a and b counts for the pair: two every-day entries
    // meet only within their first year of days.
    bool WithinCompared(std::size_t i, std::size_t j, std::time_t a, std::time_t b) const;
    std::int64_t Duration(std::size_t k) const;
    bool EveryDay(std::size_t k) const;

    const std::vector<ScheduleEntry_t>& entries_;  // outlives this, a check's own
    std::time_t now_;
    std::int64_t gap_;
    std::vector<bool> takesPart_;
    std::vector<std::time_t> next_;  // each entry's next start
    std::int64_t longestEveryDay_ = 0;
    std::int64_t margin_ = 0;  // room after a year of starts
    std::vector<bool> startsWhile_;  // [i * n + j]
    std::vector<bool> endsBefore_;   // [i * n + j]
};

}  // namespace qrex
