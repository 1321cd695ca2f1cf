// The fixed records the stand-in exchanges with the host besides the status record:
// folder and file list requests and replies, event-list entries, the black-box
// parameters and event requests, and the event-recording ready reply. All fields are
// little-endian and written or read one by one at their offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "QuorelMFC/QrContexts.h"

namespace qrsim {

// FileListRequest_t: tree item, then a NUL-terminated UTF-16 folder path.
inline constexpr std::size_t kListRequestSize = 524;
inline constexpr std::size_t kListRequestPathOffset = 4;
inline constexpr std::size_t kListRequestPathUnits = 260;
inline constexpr std::uint32_t kRootTreeItem = 0xFFFF0000;
static_assert(kListRequestPathOffset + 2 * kListRequestPathUnits == kListRequestSize);

struct SimListRequest {
    std::uint32_t treeItem = 0;
    std::string path;  // UTF-8
};
// The request from the bytes that arrived; the path ends at its NUL or at the record's end.
SimListRequest DecodeListRequest(std::span<const std::uint8_t> payload);

// FolderRecord_t: the parent tree item of the request, then the folder's name.
inline constexpr std::size_t kFolderNameOffset = 4;
inline constexpr std::size_t kFolderNameUnits = 260;
static_assert(kFolderNameOffset + 2 * kFolderNameUnits == qr::kFolderRecordSize);
using SimFolderRecord = std::array<std::uint8_t, qr::kFolderRecordSize>;
// Empty when the name does not fit with its terminator. `unterminated` fills the
// whole field with the name repeated and no terminator.
std::optional<SimFolderRecord> EncodeFolderRecord(std::uint32_t parent, std::string_view name,
                                                  bool unterminated = false);

// FileRecord_t, one listed file.
inline constexpr std::size_t kFileNameOffset = 4;
inline constexpr std::size_t kFileNameUnits = 202;
inline constexpr std::size_t kFileSizeOffset = 408;
inline constexpr std::size_t kFileRateOffset = 420;
inline constexpr std::size_t kFileBandOffset = 424;
inline constexpr std::size_t kFileCenterOffset = 428;
inline constexpr std::size_t kFileSecondsOffset = 432;
inline constexpr std::size_t kFileAgcOffset = 448;
inline constexpr std::size_t kFileTimeOffset = 456;
inline constexpr std::size_t kFileNoteOffset = 464;
inline constexpr std::size_t kFileNoteUnits = 100;
static_assert(kFileNameOffset + 2 * kFileNameUnits == kFileSizeOffset);
static_assert(kFileSizeOffset + 8 + 4 == kFileRateOffset);
static_assert(kFileRateOffset + 4 == kFileBandOffset && kFileBandOffset + 4 == kFileCenterOffset);
static_assert(kFileCenterOffset + 4 == kFileSecondsOffset && kFileSecondsOffset + 4 + 12 == kFileAgcOffset);
static_assert(kFileAgcOffset + 4 + 4 == kFileTimeOffset && kFileTimeOffset + 8 == kFileNoteOffset);
static_assert(kFileNoteOffset + 2 * kFileNoteUnits == qr::kFileRecordSize);

struct SimFileInfo {
    std::string name;
    std::uint64_t sizeBytes = 0;
    std::uint32_t iqRate = 0;
    std::uint32_t bandType = 0;  // 0: 10 MHz rate, 1: 30 MHz rate, 2: other
    std::uint32_t centerHz = 0;
    std::uint32_t seconds = 0;
    std::uint32_t agc = 0;
    std::uint64_t fileTime = 0;  // 100 ns since 1601, of the local time read as if it were UTC
    std::string note;
};
using SimFileRecord = std::array<std::uint8_t, qr::kFileRecordSize>;
// Empty when the name does not fit; a note that does not fit is cut.
std::optional<SimFileRecord> EncodeFileRecord(const SimFileInfo& info, bool malformed = false);
// A FILETIME of a local wall-clock time, as the receiver stamps its files.
std::uint64_t SimFileTimeOfLocal(std::int64_t unixSeconds);

// Event-list entry (256 bytes): event index, event type, FILETIME, file name.
inline constexpr std::size_t kEventIndexOffset = 0;
inline constexpr std::size_t kEventTypeOffset = 4;
inline constexpr std::size_t kEventTimeOffset = 8;
inline constexpr std::size_t kEventNameOffset = 16;
inline constexpr std::size_t kEventNameUnits = 120;
static_assert(kEventNameOffset + 2 * kEventNameUnits == qr::kEventRecordSize);
using SimEventRecord = std::array<std::uint8_t, qr::kEventRecordSize>;
std::optional<SimEventRecord> EncodeEventRecord(std::uint32_t index, std::uint32_t type, std::uint64_t fileTime,
                                                std::string_view name, bool malformed = false);

// BBRecParam_t: seconds per ring unit, units kept after an event.
inline constexpr std::size_t kBBRecParamSize = 8;
struct SimBBRecParam {
    std::uint32_t unitSeconds = 0;
    std::uint32_t keepUnits = 0;
};
std::optional<SimBBRecParam> DecodeBBRecParam(std::span<const std::uint8_t> payload);

// BBRecEventRequest_t: type, reserved, frame stamp (its first word the ring unit),
// three trigger values, reserved.
inline constexpr std::size_t kBBRecEventSize = 56;
inline constexpr std::size_t kBBRecEventStampOffset = 8;
inline constexpr std::size_t kBBRecEventValuesOffset = 24;
static_assert(kBBRecEventValuesOffset + 3 * 8 + 8 == kBBRecEventSize);
struct SimBBRecEvent {
    std::uint32_t type = 0;
    std::uint32_t unit = 0;  // first word of the frame stamp
    double values[3] = {};
};
std::optional<SimBBRecEvent> DecodeBBRecEvent(std::span<const std::uint8_t> payload);

// Black-box reports: frame time (157, 16 bytes), ring status (158, three words) and a
// saved event (159: event index, unit count, up to five unit numbers).
inline constexpr std::size_t kBBFrameTimeSize = 16;
inline constexpr std::size_t kBBRingStatusSize = 12;
inline constexpr std::size_t kBBEventSavedSize = 28;
inline constexpr std::size_t kBBEventSavedMaxUnits = 5;

// Event-recording ready reply: drive bytes total, free, used; continuous used, event
// used, continuous available, event available; continuous IQ files, event IQ files,
// event files.
static_assert(qr::kEvtStatusSize == 72);
struct SimEvtStatus {
    std::uint64_t total = 0, free = 0, used = 0;
    std::uint64_t foreverUsed = 0, eventUsed = 0, foreverAvailable = 0, eventAvailable = 0;
    std::uint32_t foreverFiles = 0, eventIqFiles = 0, eventFiles = 0;
};
std::array<std::uint8_t, qr::kEvtStatusSize> EncodeEvtStatus(const SimEvtStatus& status);

}  // namespace qrsim
