// The texts of event recording: the log line prefix, the receiver's disk status
// block, the bytes one event needs and the shortfall shown when they are missing,
// and the event reasons.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "QuorelMFC/QrContexts.h"

namespace qrrec {

// The ready reply of the receiver's event drive, read field by field.
struct EvtStatus_t {
    std::uint64_t total = 0, free = 0, used = 0;
    std::uint64_t foreverUsed = 0, eventUsed = 0, foreverAvailable = 0, eventAvailable = 0;
    std::uint32_t foreverIqFiles = 0, eventIqFiles = 0, eventFiles = 0;
};
EvtStatus_t ReadEvtStatus(const std::array<std::uint8_t, qr::kEvtStatusSize>& bytes);

// "[YYYY-MM-DD hh:mm:ss]" of a local time.
std::string EventLogPrefix(const std::tm& local);
// The fourteen lines of the disk status block, without prefix.
std::vector<std::string> DiskStatusLines(const EvtStatus_t& s);

// Bytes one event keeps on the receiver: seconds per file x IQ rate x 4 x files.
std::uint64_t EventRequiredBytes(std::uint32_t secondsPerFile, std::uint32_t iqRate, std::uint32_t keepFiles);
bool EventHasRoom(std::uint64_t required, const EvtStatus_t& s);
// The number the "No Free Space!" box shows, as the receiver's tools count it.
std::uint64_t EventShortfallBytes(std::uint64_t required, const EvtStatus_t& s);

// "%.1f" without the locale.
std::string FormatOneDecimal(double value);
// Parses a leading decimal number as typed (blanks skipped); 0 when there is none.
double ParseDecimal(const std::string& text);

// The reasons the four event sources give.
inline constexpr const char* kReasonButton = "event_is_user:button";
inline constexpr const char* kReasonTriggerPort = "event_is_trigger:port(high)";
// "event_is_power:%.1f(%.1f~%.1f)" of current, minimum and maximum.
std::string PowerEventReason(double current, double minimum, double maximum);

}  // namespace qrrec
