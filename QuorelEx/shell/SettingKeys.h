// The settings key table: one value name per settings slot, and the fixed sections of
// the shared settings (window rectangles, graph colours).
#pragma once

#include <cstdint>

namespace qrex {

inline constexpr int kSettingSlotCount = 101;  // slots 0..100
inline constexpr int kSettingNameChars = 20;

struct SettingKey_t {
    std::uint32_t Slot;                // equal to the entry's position
    char16_t Name[kSettingNameChars];  // zero-padded
};
static_assert(sizeof(SettingKey_t) == 44);

// The table, slots 0..100 in order.
const SettingKey_t* SettingKeys();

// Slots with a meaning of their own in the code.
enum SettingSlot : int {
    SLOT_RECORD_PLAY_MODE = 0,
    SLOT_RECORD_FREQ = 1,
    SLOT_RECORD_RANGE = 2,
    SLOT_RECORD_BW = 3,
    SLOT_RECORD_PLAYBACK = 4,
    SLOT_RECORD_AGC_ENB = 5,
    SLOT_RECORD_AGC_SPEED = 6,
    SLOT_RECORD_PREAMP = 7,
    SLOT_PLAY_FREQ = 8,
    SLOT_PLAY_GAIN = 9,
    SLOT_PLAY_BW = 10,
    SLOT_PLAY_IQ_RATE = 11,
    SLOT_PLAY_SPECT_INV = 12,
    SLOT_VIEWER_RES_BW = 13,
    SLOT_VIEWER_AVR_TYPE = 14,
    SLOT_VIEWER_AVR_CNT = 15,
    SLOT_VIEWER_UNIT_DB = 16,
    SLOT_VIEWER_MARKER = 17,
    SLOT_SYSTEM_REF10MHZ = 18,
    SLOT_SYSTEM_TRIGGER = 19,
    SLOT_RECORD_STOP_TYPE = 20,
    SLOT_RECORD_STOP_TIME = 21,
    SLOT_UPDATE_SPEED = 22,
    SLOT_FREQUENCY_STEP = 23,
    SLOT_COLOR_FIRST = 24,
    SLOT_COLOR_LAST = 67,
    SLOT2_SYSTEM_MODE = 68,
    SLOT2_FREQ = 69,     // 69..72 by Cmd2Base
    SLOT2_RANGE = 73,    // 73..76
    SLOT2_IQ_RATE = 77,  // 77..80
    SLOT2_PLAY_FREQ = 81,
    SLOT2_PLAY_GAIN = 82,
    SLOT2_PLAY_SPECT_INV = 83,
    SLOT2_PLAY_IQ_RATE = 84,
    SLOT2_RECORD_PLAYBACK = 85,
    SLOT2_RECORD_AGC = 86,
    SLOT2_RECORD_AGC_SPEED = 87,
    SLOT2_SYSTEM_REF10MHZ = 88,
    SLOT2_SYSTEM_TRIG = 89,
    SLOT2_SYSTEM_TRIG_LEVEL = 90,
    SLOT2_FULL_BAND_START = 91,
    SLOT2_FULL_BAND_END = 92,
    SLOT_EVT_KEEP_FILES = 93,
    SLOT_EVT_REC_TIME = 94,
    SLOT_EVT_BW_ENB = 95,
    SLOT_EVT_BW_MAX = 96,
    SLOT_EVT_BW_MIN = 97,
    SLOT_EVT_UDP_ENB = 98,
    SLOT_EVT_UDP_PORT = 99,
    SLOT_EVT_LOG_PATH = 100,
};

inline constexpr int kColorPages = 4;   // spectrum, power, GPS, I and Q
inline constexpr int kColorRoles = 11;  // background .. min-hold
inline constexpr int ColorSlot(int page, int role) { return SLOT_COLOR_FIRST + kColorRoles * page + role; }
static_assert(ColorSlot(kColorPages - 1, kColorRoles - 1) == SLOT_COLOR_LAST);

// The colour of a role before any is stored; the same on every page.
std::uint32_t DefaultGraphColor(int role);

// The shared sections.
inline constexpr const char* kSectionGraphColor = "QrGraphColor";
// The stand-in for the class library's workspace branch, cleared at every start.
inline constexpr const char* kSectionWorkspace = "Workspace";
inline constexpr const char* kEntryApplicationLook = "ApplicationLook";
// In a receiver's section while full band is on: the resolution-bandwidth index to give
// back when it is left. Found at a connect, it tells that the last run ended in full
// band without going through any handler (killed, crashed, power lost).
inline constexpr const char* kEntrySavedResBW = "QrSavedResBW";

// Window rectangles: 0 main, 1 spectrum, 2 power, 3 GPS, 4 IQ, 5 Google map, 6 Baidu map.
inline constexpr int kWindowRectCount = 7;
struct WindowRectDefault {
    const char* Section;
    int Left, Top, Right, Bottom;
};
const WindowRectDefault& WindowRectDefaults(int index);

}  // namespace qrex
