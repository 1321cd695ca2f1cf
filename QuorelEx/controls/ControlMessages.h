// Numbers of the notices the custom controls give their owners. The controls emit Qt
// signals carrying the same values; owners that route them through a message target
// keep these numbers.
#pragma once

#include <platform/WindowMessages.h>

namespace qrex {

// Bitmap slider, posted (owners connect its signals queued).
inline constexpr qrplat::UINT WM_SLIDER_POSCHANGING = qrplat::WM_USER + 9425;
inline constexpr qrplat::UINT WM_SLIDER_POSCHANGED = qrplat::WM_USER + 9426;
inline constexpr qrplat::UINT WM_SLIDER_STEP = qrplat::WM_USER + 9427;
inline constexpr qrplat::UINT WM_SLIDER_KILLFOCUS = qrplat::WM_USER + 9428;

// Combo list control, sent (its signals are emitted synchronously).
inline constexpr qrplat::UINT WM_LISTCELL_GET_ITEMS = qrplat::WM_APP + 1020;
inline constexpr qrplat::UINT WM_LISTCELL_EDITED = qrplat::WM_APP + 1021;
inline constexpr qrplat::UINT WM_LISTROW_CLICKED = qrplat::WM_APP + 1022;

// Splitter: the notify code that carries the drag's delta.
inline constexpr int kSplitterMovedCode = 1025;

}  // namespace qrex
