// One scheduled recording: when it starts and ends, whether it repeats every day, how
// its files are named and replaced, the receiver settings to record with, and the name.
// Generation 0 entries are for first-generation receivers (bandwidth index, pre-amplifier),
// generation 1 entries for second-generation ones (RF port, IQ rate).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qrex {

inline constexpr std::size_t kScheduleNameUnits = 102;     // the name field, UTF-16 units
inline constexpr std::size_t kScheduleNameWriteLimit = 99;  // units a name is written into, terminator included
inline constexpr std::size_t kScheduleNameMaxChars = 69;    // what the entry dialog accepts

enum ScheduleWriteMode_e : std::uint32_t {
    SCHEDULE_FULL_WRITE = 0,
    SCHEDULE_OVER_WRITE = 1,
    SCHEDULE_FULL_OVER_WRITE = 2,
};

enum ScheduleDayMode_e : std::uint32_t {
    SCHEDULE_ONE_DAY = 0,
    SCHEDULE_EVERY_DAY = 1,
};

struct ScheduleEntry_t {
    std::uint32_t generation = 0;  // 0 first-generation layout, 1 second-generation layout
    std::int32_t startYear = 0, startMonth = 0, startDay = 0, startHour = 0, startMinute = 0, startSecond = 0;
    std::int32_t endYear = 0, endMonth = 0, endDay = 0, endHour = 0, endMinute = 0, endSecond = 0;
    std::int64_t duration = 0;  // seconds
    std::uint32_t size = 0;     // estimate, MB
    std::uint32_t writeMode = SCHEDULE_FULL_WRITE;
    std::uint32_t dayMode = SCHEDULE_ONE_DAY;
    std::uint32_t rfPort = 0;  // generation 1: system mode - 1
    std::uint32_t frequency = 0;
    std::int16_t range = 0;  // tenths of dBm
    std::uint32_t bandwidthIndex = 0;
    std::uint32_t iqRate = 0;  // generation 1, Hz
    std::uint32_t agc = 0;
    std::uint32_t preAmp = 0;  // generation 0
    std::uint32_t agcSpeed = 0;  // ms
    std::array<char16_t, kScheduleNameUnits> name{};

    bool operator==(const ScheduleEntry_t&) const = default;
};

// Size estimate in MB, rounded to the nearest integer: duration × bytes per second / 2^20;
// 40,000,000 or 120,000,000 bytes a second for bandwidth index 0 or 1 (generation 0),
// four bytes per IQ sample pair (generation 1). Worked out in 64 bits.
std::uint32_t ScheduleSizeMB(std::uint32_t generation, std::int64_t duration, std::uint32_t bandwidthIndex,
                             std::uint32_t iqRate);
// The entry's own estimate from its fields.
std::uint32_t ScheduleSizeMB(const ScheduleEntry_t& entry);

// The IQ rate of a bandwidth in MHz (nearest integer to MHz × 1,000,000 / 0.8), and the
// bandwidth an IQ rate shows ("%.3f" of rate × 0.8 / 1,000,000).
std::uint32_t ScheduleIQRateOfMHz(double mhz);
std::string ScheduleMHzText(std::uint32_t iqRate);

// The name up to its terminator, never past the field.
std::u16string ScheduleName(const ScheduleEntry_t& entry);
std::string ScheduleNameUtf8(const ScheduleEntry_t& entry);
// Zeroes the first 99 units and writes at most 98 of the name's units and a terminator.
void SetScheduleName(ScheduleEntry_t& entry, std::u16string_view name);
void SetScheduleNameUtf8(ScheduleEntry_t& entry, std::string_view name);

// A name that may be joined to a folder and put into a removal pattern: not empty, not
// "." or "..", and without \ / : * ? " < > | , or control characters.
bool IsPlainScheduleName(std::u16string_view name);

// The first value that none of the entry dialog's lists or choices holds (write mode,
// day mode, RF port, first-generation bandwidth and pre-amplifier, AGC, AGC speed), as
// "<label> : <what the dialog offers>"; nothing when every value is one it offers.
std::optional<std::string> ScheduleListFault(const ScheduleEntry_t& entry);

// The texts of list columns 0-14 for the entry in row `row` (0-based).
inline constexpr int kScheduleColumns = 15;
std::array<std::string, kScheduleColumns> ScheduleRowTexts(const ScheduleEntry_t& entry, int row);

}  // namespace qrex
