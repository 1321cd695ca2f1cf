// The records RF-trigger recording exchanges with the receiver, and the accessors
// that read the ring and saved-event reports out of the link's update context.
#pragma once

#include <array>
#include <cstdint>

#include "QuorelMFC/QrContexts.h"

namespace qrrec {

enum BBRecState_e : std::int32_t {
    BBREC_IDLE = 0,
    BBREC_START_SENT = 1,
    BBREC_RECORDING = 2,
    BBREC_STOP_SENT = 3,
};

// Payload of the parameter command: seconds per ring unit, units kept after an event.
struct BBRecParam_t {
    std::uint32_t UnitSeconds = 60;
    std::uint32_t KeepUnits = 3;
};
inline constexpr std::size_t kBBRecParamSize = 8;
std::array<std::uint8_t, kBBRecParamSize> EncodeBBRecParam(const BBRecParam_t& p);

enum BBRecEventType_e : std::uint32_t {
    BBREC_EVENT_BUTTON = 0,   // 1..5: the mask's broadcast standard
    BBREC_EVENT_RECEIVER = 6,
    BBREC_EVENT_BAND_POWER = 7,
};

// Payload of the event command.
struct BBRecEventRequest_t {
    std::uint32_t Type = 0;
    std::uint32_t Reserved = 0;                // always sent as 0
    std::array<std::uint8_t, 16> FrameTime{};  // its first uint32 is the unit being recorded
    double Value[3] = {};
    std::uint64_t Reserved2 = 0;               // always sent as 0
};
inline constexpr std::size_t kBBRecEventRequestSize = 56;
std::array<std::uint8_t, kBBRecEventRequestSize> EncodeBBRecEventRequest(const BBRecEventRequest_t& r);
// The ring unit a frame stamp names.
std::uint32_t FrameTimeUnit(const std::array<std::uint8_t, 16>& frameTime);

// The ring report: current unit, unit count, units recorded. All ones (-1) stands
// for "no ring".
struct BBRecRing_t {
    std::uint32_t Current = 0xFFFFFFFFu;
    std::uint32_t Count = 0xFFFFFFFFu;
    std::uint32_t Recorded = 0xFFFFFFFFu;
};
inline constexpr std::uint32_t kBBRecNone = 0xFFFFFFFFu;

// The saved-event report: event file index, units kept, their ring unit numbers.
inline constexpr std::size_t kBBRecMaxSavedUnits = 5;
struct BBRecEvent_t {
    std::uint32_t Index = 0;
    std::uint32_t Count = 0;
    std::array<std::uint32_t, kBBRecMaxSavedUnits> Units{};
};

// The link keeps the reports as raw bytes and one word; these read them as the
// three and seven little-endian words they are.
BBRecRing_t ReadBBRecRing(const qr::QrUpdateCtx_t& u);
BBRecEvent_t ReadBBRecEvent(const qr::QrUpdateCtx_t& u);

}  // namespace qrrec
