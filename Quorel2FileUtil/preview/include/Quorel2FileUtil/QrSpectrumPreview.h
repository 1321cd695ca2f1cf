// The spectrum preview's numbers, without widgets: the first FFT frame of an IQ file
// in dB of full scale with the lowest frequency first, and the axes the preview graph
// shows it on.
#pragma once

#include <cstdint>
#include <filesystem>

#include "CFft.h"

namespace qr {

// Bins of 5 kHz, flat-top window.
inline constexpr _QrResBWType_e kQrPreviewRbw = QR_RBW_5KHZ;
inline constexpr WINDOW_TYPE_e kQrPreviewWindow = WINDOW_FLATTOP;
// The magnitude is scaled by this before it becomes dB (a full-scale sine's peak over rms).
inline constexpr double kQrPreviewMagnitudeGain = 1.414;
// The axis maximum starts here, so a frame of silence (all -inf) still has axes.
inline constexpr double kQrPreviewMaxStart = -1000.0;
// The level axis spans this many dB below its top.
inline constexpr double kQrPreviewLevelSpan = 100.0;

// Makes `fft`'s plan for the preview of a pair sampled at `rate`; the point count N,
// or 0 when the engine refused the rate.
std::int32_t QrSetupPreviewFft(CFft& fft, std::uint32_t rate);

enum class QrPreviewReadStatus { Ok, OpenError, Short };
// Reads the first `n` complex samples of an IQ file (I then Q, 16-bit little-endian).
QrPreviewReadStatus QrReadPreviewSamples(const std::filesystem::path& iqPath, std::int32_t n, std::int16_t* i,
                                         std::int16_t* q);

// Windows the samples, transforms them with the plan `fft` holds, and writes its
// PointCnt values to `spectrum`: 20 log10(|X / N x 2^-15| x 1.414), with bins 0..N/2-1
// at N/2.. and bins N/2..N-1 at 0.. . False when `fft` has no plan.
bool QrComputePreviewSpectrum(CFft& fft, const std::int16_t* i, const std::int16_t* q, double* spectrum);

struct QrPreviewAxes {
    std::int32_t trimCount = 0;   // bins dropped, half at each end; even
    std::int32_t pointCount = 0;  // bins shown: N - trimCount
    std::int32_t firstBin = 0;    // trimCount / 2
    double xStart = 0.0;          // Hz; signed, so a low centre does not wrap
    double xEnd = 0.0;
    double maximum = kQrPreviewMaxStart;
    double yTop = 0.0;
    double yBottom = 0.0;
};

struct QrLevelAxis {
    double top = 0.0;
    double bottom = 0.0;
};
// The level axis for the largest shown value: its top sits 10 dB above the maximum
// rounded down to whole tens of tenths, as the receivers' own previews place it.
QrLevelAxis QrPreviewLevelAxis(double maximum);

// The span shown for a pair of rate class `rateClass` (10 MHz, 30 MHz, other) and
// centre `center`, over the N-value spectrum `spectrum` (may be null when n is 0).
QrPreviewAxes QrComputePreviewAxes(std::uint32_t center, std::int32_t rateClass, std::uint32_t rate,
                                   std::int32_t n, const double* spectrum);

}  // namespace qr
