// Command ids of the main menu and toolbar, and the window messages that QuorelEx
// windows exchange among themselves (the link's own messages are in QrMessages.h).
#pragma once

#include "platform/WindowMessages.h"

namespace qrex {

using qrplat::UINT;
using qrplat::WM_USER;

// A command posted or sent to a window: wParam carries the command id.
inline constexpr UINT WM_COMMAND = 0x0111;

// Frame-internal messages.
inline constexpr UINT WM_APPLY_MODE = WM_USER + 1001;
inline constexpr UINT WM_RESET_BARS = WM_USER + 1002;
inline constexpr UINT WM_SYNC_MODE_COMBO = WM_USER + 1011;
inline constexpr UINT WM_RESET_SPECTRUM_AXIS = WM_USER + 1019;
inline constexpr UINT WM_PLAY_RATE_CHANGED = WM_USER + 1030;
inline constexpr UINT WM_PLAY_FILE_SELECTED = WM_USER + 1034;
inline constexpr UINT WM_SPECTRUM_TEXT_EDIT = WM_USER + 1035;
inline constexpr UINT WM_WAITBOX_SHOW = WM_USER + 1040;
inline constexpr UINT WM_WAITBOX_CLOSE = WM_USER + 1041;
inline constexpr UINT WM_PREAMP_TEXT_CLICK = WM_USER + 1043;
inline constexpr UINT WM_FIT_SPECTRUM_LEVEL = WM_USER + 1063;
inline constexpr UINT WM_RFTRIGGER_POWER = WM_USER + 1065;
inline constexpr UINT WM_RFTRIGGER_MASK_HIT = WM_USER + 1066;
inline constexpr UINT WM_RFTRIGGER_POWER_HIT = WM_USER + 1067;
// A new FFT plan was made: the registered trigger window rebuilds what depends on the
// point count (sent by this frame while the processing thread waits).
inline constexpr UINT WM_RFTRIGGER_REPLANNED = WM_USER + 1068;
inline constexpr UINT WM_SYNC_MODE_COMBO2 = WM_USER + 1070;
inline constexpr UINT WM_SPECTRUM_TEXT_EDIT2 = WM_USER + 1072;
inline constexpr UINT WM_PLAY_PREV_FILE = WM_USER + 1073;
inline constexpr UINT WM_PLAY_NEXT_FILE = WM_USER + 1074;

// Commands of the application object.
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_VIEW_SPECTRUM = 32774;
inline constexpr UINT ID_VIEW_POWER = 32775;
inline constexpr UINT ID_VIEW_GPS = 32776;
inline constexpr UINT ID_VIEW_IQ = 32803;
inline constexpr UINT ID_VIEW_GOOGLE_MAP = 32969;
inline constexpr UINT ID_VIEW_BAIDU_MAP = 117;

// Commands of the main frame.
inline constexpr UINT ID_CONNECT = 32784;
inline constexpr UINT ID_DISCONNECT = 32785;
inline constexpr UINT ID_IP_COMBO = 32855;
inline constexpr UINT ID_MODE_COMBO = 32860;
inline constexpr UINT ID_MODE_CAPTURE = 32791;
inline constexpr UINT ID_MODE_PLAY = 32792;
inline constexpr UINT ID_MODE_FULL_BAND = 32940;
inline constexpr UINT ID_MODE2_PLAY = 32960;
inline constexpr UINT ID_MODE2_HF_NORMAL = 32961;
inline constexpr UINT ID_MODE2_HF_LOW_NOISE = 32962;
inline constexpr UINT ID_MODE2_LF_NORMAL = 32963;
inline constexpr UINT ID_MODE2_LF_AM = 32964;
inline constexpr UINT ID_MODE2_FULL_BAND = 32965;
inline constexpr UINT ID_GRAPH_3D = 32798;
inline constexpr UINT ID_GRAPH_2D = 32799;
inline constexpr UINT ID_GRAPH_ZOOM = 32800;
inline constexpr UINT ID_GRAPH_MARKER = 32801;
inline constexpr UINT ID_GRAPH_BAND_POWER = 32802;
inline constexpr UINT ID_SPECTRUM_UNDO = 32902;
inline constexpr UINT ID_AUTO_RANGE = 32904;
inline constexpr UINT ID_SETTING_RECORD = 32890;
inline constexpr UINT ID_SETTING_PLAY = 32891;
inline constexpr UINT ID_SETTING_VIEWER = 32892;
inline constexpr UINT ID_SETTING_SYSTEM = 32893;
inline constexpr UINT ID_SETTING_GRAPH = 32935;
inline constexpr UINT ID_PRESET_SAVE = 32971;
inline constexpr UINT ID_PRESET_LOAD = 32972;
inline constexpr UINT ID_BACKUP = 32804;
inline constexpr UINT ID_LOG_TO_EXCEL = 32912;
inline constexpr UINT ID_RECORD_SCHEDULER = 32926;
inline constexpr UINT ID_RF_TRIGGER_RECORDING = 32930;
inline constexpr UINT ID_RF_EVENT_RECORDING = 32988;
inline constexpr UINT ID_TILE_HORIZONTAL = 32903;
inline constexpr UINT ID_SIMULTANEOUS = 32915;
inline constexpr UINT ID_AGC = 32916;

}  // namespace qrex
