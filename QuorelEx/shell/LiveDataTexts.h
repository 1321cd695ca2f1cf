// Texts the spectrum handler writes into the graph: the four marker readouts and the
// band power, formatted without the locale; and the play log's gaps for pane 0.
#pragma once

#include <QString>

#include <cstdint>

namespace qrex {

inline constexpr int kMarkerReadouts = 4;

// Readout `i` (0..3) for `valid` leading valid markers; `unit` 0 dBm, 1 dBmV, else dBuV.
QString MarkerReadout(int i, int valid, const float (&freqHz)[kMarkerReadouts],
                      const float (&level)[kMarkerReadouts], int unit);
QString BandPowerText(double power, int unit);
// Pane 0 at the end of a play log some of whose seconds never came.
QString LogGapsText(std::uint32_t missing, std::uint32_t seconds);

}  // namespace qrex
