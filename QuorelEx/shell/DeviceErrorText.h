// The short text of a receiver error code, as the status bar's first pane shows it.
#pragma once

#include <QString>

#include <cstdint>

namespace qrex {

inline constexpr std::uint32_t kErrHardDiskFull = 6924;
inline constexpr std::uint32_t kErrSaturation = 6926;

// Empty for codes 0 and 1, "Error Unknown" for a code without a text.
QString DeviceErrorText(std::uint32_t code);

}  // namespace qrex
