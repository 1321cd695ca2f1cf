// Texts the spectrum handler writes into the graph: the four marker readouts and the
// band power, formatted without the locale.
#pragma once

#include <QString>

namespace qrex {

inline constexpr int kMarkerReadouts = 4;

// Readout `i` (0..3) for `valid` leading valid markers; `unit` 0 dBm, 1 dBmV, else dBuV.
QString MarkerReadout(int i, int valid, const float (&freqHz)[kMarkerReadouts],
                      const float (&level)[kMarkerReadouts], int unit);
QString BandPowerText(double power, int unit);

}  // namespace qrex
