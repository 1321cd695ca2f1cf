/*
 * Builds the marker readouts and the band-power text with fixed-point numbers from std::to_chars,
 * so the locale never changes the decimal point. Also formats the play log's gap message.
 */
#include "LiveDataTexts.h"

#include <charconv>

namespace qrex {
namespace {

constexpr double kHzPerMHz = 1'000'000.0;

QString UnitSuffix(int unit) {
    if (unit == 0) return QStringLiteral("dBm");
    return unit == 1 ? QStringLiteral("dBmV") : QStringLiteral("dBuV");
}

// Rounded as printf rounds (ties of exact binary values to even), whatever the locale.
QString Fixed(double v, int decimals) {
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    // If to_chars reports an error, such as a buffer too small, the text falls back to "0".
    return ec == std::errc() ? QString::fromLatin1(text, static_cast<qsizetype>(end - text)) : QStringLiteral("0");
}

}  // namespace

QString MarkerReadout(int i, int valid, const float (&freqHz)[kMarkerReadouts], const float (&level)[kMarkerReadouts],
                      int unit) {
    // Marker 1 with no valid markers asks for a click.
    if (i == 0 && valid == 0) return QStringLiteral("M1: Click Mouse");
    if (i == 0) {
        // Absolute values: 100,000,000 Hz and level -20.5 with unit 0 give "M1: 100.000MHz,
        // -20.5dBm".
        return QStringLiteral("M1: %1MHz, %2%3")
            .arg(Fixed(freqHz[0] / kHzPerMHz, 3), Fixed(level[0], 1), UnitSuffix(unit));
    }
    // Later markers show differences from marker 1, computed in double. M1 at 100 MHz and M2 at
    // 99.5 MHz give "M1-M2: 0.500MHz". An index at or past valid, or past the fourth readout, asks
    // for a click.
    if (i < valid && i < kMarkerReadouts) {
        return QStringLiteral("M1-M%1: %2MHz, %3dB")
            .arg(i + 1)
            .arg(Fixed((static_cast<double>(freqHz[0]) - freqHz[i]) / kHzPerMHz, 3),
                 Fixed(static_cast<double>(level[0]) - level[i], 1));
    }
    return QStringLiteral("M1-M%1: Click Mouse").arg(i + 1);
}

// Three decimals and the unit: -12.3456 with unit 2 gives "-12.346dBuV".
QString BandPowerText(double power, int unit) { return Fixed(power, 3) + UnitSuffix(unit); }

QString LogGapsText(std::uint32_t missing, std::uint32_t seconds) {
    return QStringLiteral("Play log: %1 of %2 seconds missing").arg(missing).arg(seconds);
}

}  // namespace qrex
