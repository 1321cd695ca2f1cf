// The checks the scheduler runs before it starts monitoring. Each returns the log line
// of its failure, or nothing when it passes. Entries are numbered s1, s2, ... in list
// order in every text.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "schedule/ScheduleEntry.h"

namespace qrex {

class CScheduleRecordings;

using ScheduleCheck = std::optional<std::string>;
using ScheduleLogSink = std::function<void(const std::string&)>;
using ScheduleRemoveSink = std::function<void(const std::string& pattern)>;

// "%c:\QuorelData\Record\%s_s*.*": every file the schedule's runs may have left.
std::string ScheduleRemovalPattern(char driveLetter, const ScheduleEntry_t& entry);
// 'A' + the receiver's record drive index (a blank beyond 'Z').
char ScheduleDriveLetter(std::uint32_t recordDrive);

// The Start button's question, listing every pattern that will be removed; the second
// asking adds "\nAgain Ok?\n".
std::string ScheduleStartConfirmText(const std::vector<ScheduleEntry_t>& entries, char driveLetter, bool again);

// Every name is a plain name, so that no pattern reaches outside the record folder.
ScheduleCheck CheckPlainNames(const std::vector<ScheduleEntry_t>& entries);
// Exact, case-sensitive equality of two names.
ScheduleCheck CheckSameName(const std::vector<ScheduleEntry_t>& entries);
// On some day both record, a recording starts inside another schedule's recording (ends
// included); one-day entries in the past are left out.
ScheduleCheck CheckOverlap(const std::vector<ScheduleEntry_t>& entries, std::time_t now);
// The same over recordings listed once for both checks (of the same entries and `now`,
// with a minute's gap).
ScheduleCheck CheckOverlap(const std::vector<ScheduleEntry_t>& entries, std::time_t now,
                           const CScheduleRecordings& recordings);
// On some day both record, less than a minute between one schedule's end and the next
// one's start (a minute exactly passes).
ScheduleCheck CheckGap(const std::vector<ScheduleEntry_t>& entries, std::time_t now);
// The same over recordings listed once for both checks.
ScheduleCheck CheckGap(const std::vector<ScheduleEntry_t>& entries, std::time_t now,
                       const CScheduleRecordings& recordings);
// Sends the removal of every schedule's files (logging each), then compares the summed
// sizes, rounded up to whole gigabytes plus one, with the free space.
ScheduleCheck CheckRemoveAndSpace(const std::vector<ScheduleEntry_t>& entries, char driveLetter,
                                  std::uint32_t diskFreeGB, const ScheduleRemoveSink& remove,
                                  const ScheduleLogSink& log);

// All of them: the checks that change nothing first, so that a mistyped schedule
// removes no recordings; the removals and the space check last. Logs the failure.
bool RunScheduleStartChecks(const std::vector<ScheduleEntry_t>& entries, std::time_t now, char driveLetter,
                            std::uint32_t diskFreeGB, const ScheduleRemoveSink& remove, const ScheduleLogSink& log);

}  // namespace qrex
