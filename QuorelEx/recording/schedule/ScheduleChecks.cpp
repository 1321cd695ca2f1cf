/*
 * Implements the checks run before monitoring starts; each returns its failure's log line or
 * nothing. The overlap and gap checks share ForEachPair, which stops at the first invalid day mode
 * or failing pair. Both read a CScheduleRecordings built from the entries, `now` and the 60 s
 * minimum gap. RunScheduleStartChecks chains the checks so that each runs only when every earlier
 * one passed, with the removal and space check last.
 */
#include "schedule/ScheduleChecks.h"

#include "schedule/CScheduleRecordings.h"
#include "schedule/ScheduleText.h"
#include "schedule/ScheduleTime.h"

namespace qrex {

namespace {

// The minimum gap that every CScheduleRecordings here is built with.
constexpr std::int64_t kMinimumGapSeconds = 60;
constexpr std::uint64_t kMBPerGB = 1024;
constexpr char kFirstDrive = 'A';
// Drive indexes 0 to 25 map to letters; any other index has none.
constexpr std::uint32_t kDriveLetters = 26;

const char* const kInvalidType = "[Invalid Type(one day, every day)]-[Schedule Stop]";

bool ValidDayMode(const ScheduleEntry_t& e) {
    return e.dayMode == SCHEDULE_ONE_DAY || e.dayMode == SCHEDULE_EVERY_DAY;
}

// Runs `test(i, j)` over every ordered pair of entries that takes part: invalid day
// modes fail at once, one-day entries in the past are left out.
template <typename Test>
ScheduleCheck ForEachPair(const std::vector<ScheduleEntry_t>& entries, std::time_t now, Test test) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry's day mode is tested before it is asked whether it lies in the past.
        if (!ValidDayMode(entries[i])) return kInvalidType;
        if (IsPastOneDay(entries[i], now)) continue;
        // Pairs are ordered: with three entries taking part, six tests run, so each test need only
        // look one way, from i to j.
        for (std::size_t j = 0; j < entries.size(); ++j) {
            if (j == i) continue;
            if (!ValidDayMode(entries[j])) return kInvalidType;
            if (IsPastOneDay(entries[j], now)) continue;
            if (ScheduleCheck fail = test(i, j)) return fail;
        }
    }
    return std::nullopt;
}

int No(std::size_t index) { return static_cast<int>(index + 1); }

}  // namespace

char ScheduleDriveLetter(std::uint32_t recordDrive) {
    // Example: index 2 gives 'C'.
    return recordDrive < kDriveLetters ? static_cast<char>(kFirstDrive + recordDrive) : ' ';
}

std::string ScheduleRemovalPattern(char driveLetter, const ScheduleEntry_t& entry) {
    // Example: drive 'D' and the name Night give D:\QuorelData\Record\Night_s*.*.
    return std::string(1, driveLetter) + ":\\QuorelData\\Record\\" + ScheduleNameUtf8(entry) + "_s*.*";
}

std::string ScheduleStartConfirmText(const std::vector<ScheduleEntry_t>& entries, char driveLetter, bool again) {
    std::string text = "\nCaution!!\n";
    for (const ScheduleEntry_t& e : entries) text += "\n" + ScheduleRemovalPattern(driveLetter, e) + "\n";
    text += "\nRemoved.\n\nOk?\n";
    if (again) text += "\nAgain Ok?\n";
    return text;
}

ScheduleCheck CheckPlainNames(const std::vector<ScheduleEntry_t>& entries) {
    // Only the first entry whose name is not plain is reported.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!IsPlainScheduleName(ScheduleName(entries[i]))) {
            return FormatText("[s%d : Invalid file name]-[Schedule Stop]", No(i));
        }
    }
    return std::nullopt;
}

ScheduleCheck CheckSameName(const std::vector<ScheduleEntry_t>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = 0; j < entries.size(); ++j) {
            // Each duplicate pair is met in both orders, but the first hit, with the smallest i,
            // returns: equal names in s1 and s3 are reported as s1 and s3.
            if (j != i && ScheduleName(entries[i]) == ScheduleName(entries[j])) {
                return FormatText("[s%d and s%d is the same file name]-[Schedule Stop]", No(i), No(j));
            }
        }
    }
    return std::nullopt;
}

// Both checks compare the recordings themselves, on every day both entries record, not
// only each entry's next start: two every-day entries that Start finds on different
// days (one still to come today, the other's time already gone) meet from tomorrow on.
ScheduleCheck CheckOverlap(const std::vector<ScheduleEntry_t>& entries, std::time_t now) {
    // Builds its own recordings; RunScheduleStartChecks builds one set and passes it to both
    // checks instead.
    return CheckOverlap(entries, now, CScheduleRecordings(entries, now, kMinimumGapSeconds));
}

ScheduleCheck CheckOverlap(const std::vector<ScheduleEntry_t>& entries, std::time_t now,
                           const CScheduleRecordings& recordings) {
    return ForEachPair(entries, now, [&](std::size_t i, std::size_t j) -> ScheduleCheck {
        if (recordings.StartsWhileRecording(i, j)) {
            return FormatText("[s%d and s%d is overlap]-[Schedule Stop]", No(i), No(j));
        }
        return std::nullopt;
    });
}

ScheduleCheck CheckGap(const std::vector<ScheduleEntry_t>& entries, std::time_t now) {
    return CheckGap(entries, now, CScheduleRecordings(entries, now, kMinimumGapSeconds));
}

ScheduleCheck CheckGap(const std::vector<ScheduleEntry_t>& entries, std::time_t now,
                       const CScheduleRecordings& recordings) {
    return ForEachPair(entries, now, [&](std::size_t i, std::size_t j) -> ScheduleCheck {
        // j starts after i: the time from i's end to j's start is the gap, whatever
        // either lasts. Overlaps and touching ends have failed the overlap check already.
        if (recordings.EndsLessBeforeStart(i, j)) {
            return FormatText("[s%d and s%d is overlap]-[s%d and s%d minimum gap : 1min(60sec)]-[Schedule Stop]", No(i),
                              No(j), No(i), No(j));
        }
        return std::nullopt;
    });
}

ScheduleCheck CheckRemoveAndSpace(const std::vector<ScheduleEntry_t>& entries, char driveLetter,
                                  std::uint32_t diskFreeGB, const ScheduleRemoveSink& remove,
                                  const ScheduleLogSink& log) {
    // Summed in 64 bits, so many 32-bit sizes in megabytes do not wrap.
    std::uint64_t sum = 0;
    for (const ScheduleEntry_t& e : entries) {
        const std::string pattern = ScheduleRemovalPattern(driveLetter, e);
        if (log) log("[" + pattern + " removed]");
        // Each pattern is logged and its removal sent before the space is compared, whatever that
        // comparison then gives; an empty sink is skipped.
        if (remove) remove(pattern);
        sum += e.size;
    }
    // The sum's whole gigabytes plus one must fit: 1,500 MB needs 2 GB (2,048 MB) and passes with
    // 2 GB free, while 2,048 MB needs 3 GB.
    if ((sum / kMBPerGB + 1) * kMBPerGB > std::uint64_t{diskFreeGB} * kMBPerGB) {
        return std::string("Free space insufficient. Schedule Stop");
    }
    return std::nullopt;
}

bool RunScheduleStartChecks(const std::vector<ScheduleEntry_t>& entries, std::time_t now, char driveLetter,
                            std::uint32_t diskFreeGB, const ScheduleRemoveSink& remove, const ScheduleLogSink& log) {
    // A failure leaves every later check unrun, so a bad name or an overlap sends no removals.
    ScheduleCheck fail = CheckPlainNames(entries);
    if (!fail) fail = CheckSameName(entries);
    if (!fail) {
        // Listed once for both checks.
        const CScheduleRecordings recordings(entries, now, kMinimumGapSeconds);
        fail = CheckOverlap(entries, now, recordings);
        if (!fail) fail = CheckGap(entries, now, recordings);
    }
    if (!fail) fail = CheckRemoveAndSpace(entries, driveLetter, diskFreeGB, remove, log);
    // Only the first failure is logged, once, here.
    if (fail && log) log(*fail);
    return !fail;
}

}  // namespace qrex
