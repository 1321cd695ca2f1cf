// The scheduler's states and the messages of its dialog.
#pragma once

#include <cstdint>

#include "platform/WindowMessages.h"

namespace qrex {

// The values are not contiguous (2 is unused), so a state cannot be treated as an index into a
// dense range.
enum ScheduleState_e : std::int32_t {
    SCHEDULE_IDLE = 0,
    SCHEDULE_MONITORING = 1,
    SCHEDULE_STARTING = 3,
    SCHEDULE_RECORDING = 4,
};

// Each message is a fixed offset from WM_USER; offset 1054 is skipped.
inline constexpr qrplat::UINT WM_SCHEDULE_THREAD_STARTED = qrplat::WM_USER + 1048;
inline constexpr qrplat::UINT WM_SCHEDULE_THREAD_STOPPED = qrplat::WM_USER + 1049;
inline constexpr qrplat::UINT WM_SCHEDULE_LOG = qrplat::WM_USER + 1050;
inline constexpr qrplat::UINT WM_SCHEDULE_ABORT = qrplat::WM_USER + 1051;
inline constexpr qrplat::UINT WM_SCHEDULE_READY = qrplat::WM_USER + 1052;
inline constexpr qrplat::UINT WM_SCHEDULE_START = qrplat::WM_USER + 1053;
inline constexpr qrplat::UINT WM_SCHEDULE_RESTORE = qrplat::WM_USER + 1055;

// Reasons of an abort (wParam of WM_SCHEDULE_ABORT).
enum ScheduleAbort_e : std::int32_t {
    SCHEDULE_ABORT_TIME_CHANGED = 0,
    SCHEDULE_ABORT_FREE_SPACE = 1,
    SCHEDULE_ABORT_DRIVE_CHANGED = 2,
};

}  // namespace qrex
