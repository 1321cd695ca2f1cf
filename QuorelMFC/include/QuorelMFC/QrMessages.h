// Window messages the link library raises (all WM_USER + n).
#pragma once

#include "platform/WindowMessages.h"

namespace qr {

using qrplat::WM_USER;

// Defines the window message ids the link library raises, each an offset from WM_USER so they stay
// clear of the system's own message range. The values are plain constants and carry no behaviour
// here: their meaning lies with the code that raises them and the windows that handle them. Every
// id in this list is distinct, and a window that compares against one must use the same constant.
inline constexpr qrplat::UINT WM_LINK_STATE = WM_USER + 1003;
inline constexpr qrplat::UINT WM_RECORD_STATE = WM_USER + 1004;
inline constexpr qrplat::UINT WM_PLAY_STATE = WM_USER + 1005;
inline constexpr qrplat::UINT WM_SPECTRUM_DATA = WM_USER + 1008;
inline constexpr qrplat::UINT WM_POWER_DATA = WM_USER + 1009;
inline constexpr qrplat::UINT WM_GPS_DATA = WM_USER + 1010;
// Logged lines of a play file wait in the link for the main window (CQrLoggedLines).
inline constexpr qrplat::UINT WM_LOGGED_LINES = WM_USER + 1100;
// Numbering resumes at 1013 after the out-of-order 1100 above, so a new id must be checked against
// the whole list, not only its neighbours.
inline constexpr qrplat::UINT WM_FILE_OPENED = WM_USER + 1013;
inline constexpr qrplat::UINT WM_RECORD_NAME_REPLY = WM_USER + 1014;
inline constexpr qrplat::UINT WM_DISCOVERY_REPLY = WM_USER + 1015;
inline constexpr qrplat::UINT WM_FILE_RENAME_DONE = WM_USER + 1016;
inline constexpr qrplat::UINT WM_PLAY_POSITION = WM_USER + 1018;
inline constexpr qrplat::UINT WM_DISK_INFO = WM_USER + 1020;
inline constexpr qrplat::UINT WM_RECORD_LIMIT = WM_USER + 1021;
inline constexpr qrplat::UINT WM_FFT_REPLANNED = WM_USER + 1022;
inline constexpr qrplat::UINT WM_RECORD_BW_CHANGED = WM_USER + 1023;
inline constexpr qrplat::UINT WM_DEVICE_ERROR = WM_USER + 1024;
inline constexpr qrplat::UINT WM_DATA_RATE = WM_USER + 1029;
inline constexpr qrplat::UINT WM_DRIVE_ENTRY = WM_USER + 1031;
inline constexpr qrplat::UINT WM_FOLDER_LIST_DONE = WM_USER + 1032;
inline constexpr qrplat::UINT WM_FILE_LIST_DONE = WM_USER + 1033;
inline constexpr qrplat::UINT WM_COPY_PROGRESS = WM_USER + 1037;
inline constexpr qrplat::UINT WM_LINK_CLOSED = WM_USER + 1038;
inline constexpr qrplat::UINT WM_SAMPLE_OVERLOAD = WM_USER + 1039;
inline constexpr qrplat::UINT WM_UNIT_CHANGING = WM_USER + 1042;
inline constexpr qrplat::UINT WM_SETTINGS_APPLIED = WM_USER + 1044;
inline constexpr qrplat::UINT WM_UNIT_CHANGED = WM_USER + 1045;
inline constexpr qrplat::UINT WM_POWER_LOG_BEGIN = WM_USER + 1046;
inline constexpr qrplat::UINT WM_POWER_LOG_END = WM_USER + 1047;
// The black-box ids 1058 to 1060 are consecutive, as are the event-record ids 1080 to 1083 further
// down.
inline constexpr qrplat::UINT WM_BBREC_RING_STATUS = WM_USER + 1058;
inline constexpr qrplat::UINT WM_BBREC_EVENT_SAVED = WM_USER + 1059;
inline constexpr qrplat::UINT WM_BBREC_EVENT_END = WM_USER + 1060;
inline constexpr qrplat::UINT WM_DRIVE_LIST_RESET = WM_USER + 1061;
inline constexpr qrplat::UINT WM_STORAGE_CHANGED = WM_USER + 1062;
inline constexpr qrplat::UINT WM_FULLBAND_DATA = WM_USER + 1064;
inline constexpr qrplat::UINT WM_ECHO_REQUEST = WM_USER + 1069;
// This is a separate id from WM_LINK_STATE (1003), and a window that handles one does not receive
// the other.
inline constexpr qrplat::UINT WM_LINK_STATE2 = WM_USER + 1071;
inline constexpr qrplat::UINT WM_PLAY_END = WM_USER + 1075;
inline constexpr qrplat::UINT WM_PLAY_AUTOSTART = WM_USER + 1076;
inline constexpr qrplat::UINT WM_MODULE_CAL_DATA = WM_USER + 1077;
inline constexpr qrplat::UINT WM_EVTREC_TRIGGER_PORT = WM_USER + 1080;
inline constexpr qrplat::UINT WM_EVTREC_EVENT_DONE = WM_USER + 1081;
inline constexpr qrplat::UINT WM_EVTREC_STATUS = WM_USER + 1082;
inline constexpr qrplat::UINT WM_EVTREC_LOG = WM_USER + 1083;
// This is the highest offset in the list apart from WM_LOGGED_LINES at 1100.
inline constexpr qrplat::UINT WM_COPY_FREE_SIZE = WM_USER + 1088;

}  // namespace qr
