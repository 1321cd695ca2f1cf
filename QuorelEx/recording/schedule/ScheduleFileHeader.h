// The schedule file (.qrs): a 1024-byte header, then `count` entry records of the
// header's generation (296 bytes for generation 0, 304 for generation 1), all
// little-endian. Records are the entry from its start-year field on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrex {

inline constexpr std::uint32_t kScheduleFileMagic = 0xEAEA1234;
inline constexpr std::size_t kScheduleHeaderSize = 1024;
inline constexpr std::size_t kScheduleHeaderFields = 12;  // magic, generation, count
inline constexpr std::size_t kScheduleRecordSize0 = 296;
inline constexpr std::size_t kScheduleRecordSize1 = 304;

struct ScheduleFileHeader_t {
    std::uint32_t magic = kScheduleFileMagic;  // 0
    std::uint32_t generation = 0;              // 4: 1 when written for a second-generation receiver
    std::uint32_t count = 0;                   // 8: records that follow
    std::uint8_t reserved[kScheduleHeaderSize - kScheduleHeaderFields] = {};  // 12: zero
};
static_assert(sizeof(ScheduleFileHeader_t) == kScheduleHeaderSize);

// Offsets within a record.
namespace qrs {
inline constexpr std::size_t kStartYear = 0;  // then month, day, hour, minute, second
inline constexpr std::size_t kEndYear = 24;
inline constexpr std::size_t kDuration = 48;  // 8 bytes, signed
inline constexpr std::size_t kSize = 56;
inline constexpr std::size_t kWriteMode = 60;
inline constexpr std::size_t kDayMode = 64;
// generation 0
inline constexpr std::size_t kFreq0 = 68, kRange0 = 72, kBw0 = 76, kAgc0 = 80, kPreAmp0 = 84, kSpeed0 = 88,
                             kName0 = 92;
// generation 1
inline constexpr std::size_t kRfPort1 = 68, kFreq1 = 72, kRange1 = 76, kBw1 = 80, kRate1 = 84, kAgc1 = 92,
                             kSpeed1 = 96, kName1 = 100;
inline constexpr std::size_t kNameBytes = 204;
static_assert(kName0 + kNameBytes == kScheduleRecordSize0);
static_assert(kName1 + kNameBytes == kScheduleRecordSize1);
}  // namespace qrs

}  // namespace qrex
