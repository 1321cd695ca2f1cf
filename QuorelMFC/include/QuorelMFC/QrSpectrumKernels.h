// The per-sample and per-bin loops of the spectrum chain, each built for the
// instruction sets that speed it up and chosen at first use by what the processor
// offers.
#pragma once

#include <cstdint>
#include <span>

#include <fftw3.h>

#include "QuorelMFC/QrPowerDB.h"

namespace qr {

// What a frame's samples may not exceed on the I side without the receiver's
// converter having been overdriven.
struct QrOverloadRange_t {
    std::int16_t Min = 0;
    std::int16_t Max = 0;
};

// Splits n little-endian 16-bit I/Q pairs of `frame` into sampleI, sampleQ and bins
// (as doubles, real I and imaginary Q), I and Q exchanged when `exchange`. Returns
// true when an I sample lies outside `overload`.
bool QrSplitFrameSamples(const std::uint8_t* frame, std::int32_t n, bool exchange, QrOverloadRange_t overload,
                         std::int16_t* sampleI, std::int16_t* sampleQ, fftw_complex* bins);
// Multiplies the real part of bins[k] by windowPairs[2k] and the imaginary part by
// windowPairs[2k + 1], k in 0..n-1: the window with each value twice (CFft::WindowPairs).
void QrApplyWindow(fftw_complex* bins, const double* windowPairs, std::int32_t n);
// The levels of bins[0..n-1] by `conv` into out[0..n-1] with the halves exchanged:
// bins n/2..n-1 (the negative frequencies) first, so that out[0] is the lowest.
void QrBinsToDBShifted(const fftw_complex* bins, std::int32_t n, const QrDBConversion_t& conv, double* out);

// The instruction-set variants that this processor can run, best first; the
// functions above use the first. Tests check every one.
struct QrSpectrumKernel_t {
    const char* Name;
    bool (*SplitFrameSamples)(const std::uint8_t*, std::int32_t, bool, QrOverloadRange_t, std::int16_t*,
                              std::int16_t*, fftw_complex*);
    void (*ApplyWindow)(fftw_complex*, const double*, std::int32_t);
    void (*BinsToDBShifted)(const fftw_complex*, std::int32_t, const QrDBConversion_t&, double*);
};
std::span<const QrSpectrumKernel_t> QrSpectrumKernels();

}  // namespace qr
