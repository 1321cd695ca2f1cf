// Window messages between threads: the library's threads reach the application's
// windows only through these calls. A window handle is an opaque id in a table of
// live targets, never a pointer, so a message to a window that has gone is dropped
// instead of crashing.
#pragma once

#include <cstdint>

namespace qrplat {

using WndHandle = std::uint32_t;  // 0 is the null window
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr WndHandle kNullWnd = 0;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

}  // namespace qrplat
