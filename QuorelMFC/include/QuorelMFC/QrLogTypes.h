// Parsed GPS sentences and the per-second power and GPS logs of a play file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qr {

struct GpsInfo_t {
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
    std::int32_t Valid = 0;       // 1 = fix
    double Latitude = 0;          // degrees, south negative
    std::int32_t NorthSouth = 0;  // 0 north, 1 south
    double Longitude = 0;         // degrees, west negative
    std::int32_t EastWest = 0;    // 2 east, 3 west
    std::int32_t Year = 0;
    std::int32_t Month = 0;
    std::int32_t Day = 0;
    std::int32_t SpeedKmh = 0;
    std::int32_t Index = 0;  // log index the sentence belongs to
};

// Entry k-1 of a log holds second k.
struct GpsLogEntry_t {
    std::int32_t Valid;
    float Longitude;
    float Latitude;
    std::int32_t SpeedKmh;
    std::int32_t Index;
    std::int32_t Hour;
    std::int32_t Minute;
    std::int32_t Second;
    std::int32_t Year;
    std::int32_t Month;
    std::int32_t Day;
};

struct PowerLogEntry_t {
    float Power;  // dBm
    std::int32_t Index;
};

// Entry k-1 of a log holds second k once that second's line has come.
template <typename Entry>
bool HoldsSecond(const Entry& entry, std::size_t second) {
    return second >= 1 && static_cast<std::size_t>(entry.Index) == second;
}

// Stores `entry` as second `second` of `log` when the second lies within the file's
// length (`seconds`) and the buffer that really exists; the second comes from the network.
template <typename Entry>
bool StoreSecond(std::vector<Entry>& log, std::int32_t second, std::uint32_t seconds, const Entry& entry) {
    if (second < 1 || static_cast<std::uint32_t>(second) > seconds ||
        static_cast<std::size_t>(second) > log.size()) {
        return false;
    }
    log[static_cast<std::size_t>(second) - 1] = entry;
    return true;
}

// One second's entries of both logs.
struct PlayLogSecond_t {
    PowerLogEntry_t Power;
    GpsLogEntry_t Gps;
};

// How many seconds of a play file lack their power or their GPS entry, of how many.
struct PlayLogGaps_t {
    std::uint32_t missing = 0;
    std::uint32_t seconds = 0;
};

// Both logs of one play file, as the link hands them out and takes them back.
struct PlayLogs_t {
    std::vector<GpsLogEntry_t> Gps;
    std::vector<PowerLogEntry_t> Power;
};

}  // namespace qr
