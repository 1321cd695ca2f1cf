// Messages the event and RF-trigger dialogs post to themselves, and the control ids
// their settings and messages carry.
#pragma once

#include "platform/WindowMessages.h"

namespace qrrec {

using qrplat::UINT;
using qrplat::WM_USER;

inline constexpr UINT WM_EVTREC_STARTED = WM_USER + 1078;
inline constexpr UINT WM_EVTREC_STOPPED = WM_USER + 1079;
inline constexpr UINT WM_EVTREC_UDP_START = WM_USER + 1084;
inline constexpr UINT WM_EVTREC_UDP_STOP = WM_USER + 1085;
inline constexpr UINT WM_EVTREC_UDP_BOUND = WM_USER + 1086;
inline constexpr UINT WM_EVTREC_UDP_FAILED = WM_USER + 1087;
// Datagrams wait in the server's queue for the dialog.
inline constexpr UINT WM_EVTREC_UDP_DATAGRAM = WM_USER + 1089;
inline constexpr UINT WM_BBREC_STARTED = WM_USER + 1090;
inline constexpr UINT WM_BBREC_STOPPED = WM_USER + 1091;

// WM_EVTREC_LOG's wParam for a line without time stamp.
inline constexpr qrplat::WPARAM kLogNoPrefix = 181;

inline constexpr int kFieldApplyMs = 300;
inline constexpr int kTriggeredShowMs = 300;
// A receiver event that cannot be raised yet is retried this often, for this long.
inline constexpr int kEventRetryMs = 200;
inline constexpr int kEventRetryLimitMs = 10'000;

}  // namespace qrrec
