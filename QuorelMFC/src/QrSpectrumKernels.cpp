// The per-sample and per-bin loops of the spectrum chain. They are written so that
// GCC vectorises them (this file is compiled with -O3) and built once more for each
// instruction set that speeds them up.
#include "QuorelMFC/QrSpectrumKernels.h"

#include <array>
#include <bit>
#include <cstring>

namespace qr {
namespace {

[[gnu::always_inline]] inline std::int16_t LoadLE16(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::int16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else {
        return static_cast<std::int16_t>(p[0] | (p[1] << 8));
    }
}

template <bool Exchange>
[[gnu::always_inline]] inline bool SplitLoop(const std::uint8_t* __restrict frame, std::int32_t n,
                                             QrOverloadRange_t overload, std::int16_t* __restrict sampleI,
                                             std::int16_t* __restrict sampleQ, fftw_complex* __restrict bins) {
    constexpr std::int32_t kBytesPerPair = 4;
    int outside = 0;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int16_t first = LoadLE16(frame + kBytesPerPair * k);
        const std::int16_t second = LoadLE16(frame + kBytesPerPair * k + 2);
        const std::int16_t i = Exchange ? second : first;
        const std::int16_t q = Exchange ? first : second;
        sampleI[k] = i;
        sampleQ[k] = q;
        bins[k][0] = i;
        bins[k][1] = q;
        outside |= static_cast<int>(i < overload.Min) | static_cast<int>(i > overload.Max);
    }
    return outside != 0;
}

[[gnu::always_inline]] inline bool Split(const std::uint8_t* frame, std::int32_t n, bool exchange,
                                         QrOverloadRange_t overload, std::int16_t* sampleI, std::int16_t* sampleQ,
                                         fftw_complex* bins) {
    return exchange ? SplitLoop<true>(frame, n, overload, sampleI, sampleQ, bins)
                    : SplitLoop<false>(frame, n, overload, sampleI, sampleQ, bins);
}

// The samples as 2n plain doubles against the window's pairs: one multiply per double,
// without shuffles to spread each window value over a real and an imaginary part.
[[gnu::always_inline]] inline void WindowLoop(fftw_complex* bins, const double* __restrict windowPairs,
                                              std::int32_t n) {
    double* __restrict parts = &bins[0][0];
    const std::int32_t count = 2 * n;
    for (std::int32_t k = 0; k < count; ++k) parts[k] *= windowPairs[k];
}

// One bin's level. Only where the logarithm has no finite value does the floor stand
// in: a bin of exactly zero, and NaN. The squared magnitude is first scaled by 2^52,
// exactly, which brings every subnormal into the range the fast logarithm reads right,
// at the cost of one multiply and no select; a squared magnitude beyond 2^972 (a
// transform of 16-bit samples stays below 2^62) then reads +inf, as +inf itself does.
// Written as two selects of one comparison each, which GCC if-converts for every
// vector width (with floating-point traps off for this file).
[[gnu::always_inline]] inline double BinDB(const double* bin, double shift, double floor, double scale,
                                           double offset) {
    constexpr double kMaxFinite = std::numeric_limits<double>::max();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNormalizeScale = 4503599627370496.0;  // 2^52
    constexpr double kNormalizeDB = 52 * powerdb::kDBPerOctave;
    const double x = bin[0] * bin[0] + bin[1] * bin[1];
    const double scaled = x * kNormalizeScale;
    const double level = powerdb::PowerDB(scaled, shift - kNormalizeDB);
    const double finite = scaled <= kMaxFinite ? level : kInfinity;
    return (x > 0 ? finite : floor) * scale + offset;
}

// Bins lo..hi-1 of both halves in one pass.
[[gnu::always_inline]] inline void ToDBRange(const fftw_complex* __restrict high, const fftw_complex* __restrict low,
                                             std::int32_t lo, std::int32_t hi, const QrDBConversion_t& conv,
                                             double* __restrict out, double* __restrict outHigh) {
    const double shift = conv.ShiftDB, floor = conv.FloorDB, scale = conv.Scale;
    const double offset = conv.OffsetDB * scale;
    for (std::int32_t k = lo; k < hi; ++k) {
        out[k] = BinDB(high[k], shift, floor, scale, offset);
        outHigh[k] = BinDB(low[k], shift, floor, scale, offset);
    }
}

// Both halves in one pass. A remainder smaller than a vector is not left to scalar
// code, which at small point counts cost as much as the vectors: the last whole
// vector is taken once more, ending at the last bin. It repeats some bins, which only
// writes the same values again. `Lanes` is the vector width of the instruction set.
template <std::int32_t Lanes>
[[gnu::always_inline]] inline void ToDBShiftedLoop(const fftw_complex* __restrict bins, std::int32_t n,
                                                   const QrDBConversion_t& conv, double* __restrict out) {
    const std::int32_t half = n / 2, upper = n - half;  // upper = half + 1 for an odd n
    const fftw_complex* high = bins + half;
    double* outHigh = out + upper;
    if (half >= Lanes) {
        const std::int32_t whole = half - half % Lanes;
        ToDBRange(high, bins, 0, whole, conv, out, outHigh);
        if (whole < half) ToDBRange(high, bins, half - Lanes, half, conv, out, outHigh);
    } else {
        ToDBRange(high, bins, 0, half, conv, out, outHigh);
    }
    if (upper > half) {
        const double scale = conv.Scale;
        out[half] = BinDB(bins[n - 1], conv.ShiftDB, conv.FloorDB, scale, conv.OffsetDB * scale);
    }
}

// Each instruction set gets its own copy of the three loops.
#define QR_SPECTRUM_KERNELS(suffix, target, lanes)                                                                   \
    target bool Split##suffix(const std::uint8_t* frame, std::int32_t n, bool exchange, QrOverloadRange_t overload, \
                              std::int16_t* sampleI, std::int16_t* sampleQ, fftw_complex* bins) {                \
        return Split(frame, n, exchange, overload, sampleI, sampleQ, bins);                                      \
    }                                                                                                            \
    target void Window##suffix(fftw_complex* bins, const double* window, std::int32_t n) {                       \
        WindowLoop(bins, window, n);                                                                             \
    }                                                                                                            \
    target void ToDB##suffix(const fftw_complex* bins, std::int32_t n, const QrDBConversion_t& conv, double* out) { \
        ToDBShiftedLoop<lanes>(bins, n, conv, out);                                                              \
    }

QR_SPECTRUM_KERNELS(Generic, , 2)

#if defined(__x86_64__) && defined(__GNUC__)
QR_SPECTRUM_KERNELS(Avx2, __attribute__((target("avx2,fma"))), 4)
#if defined(__clang__)  // clang has no prefer-vector-width target attribute
QR_SPECTRUM_KERNELS(Avx512, __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,fma"))), 8)
#else
QR_SPECTRUM_KERNELS(Avx512,
                    __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,fma,prefer-vector-width=512"))), 8)
#endif

bool HasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
bool HasAvx512() {
    return HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
}
#endif

struct KernelList {
    std::array<QrSpectrumKernel_t, 3> items{};
    std::size_t count = 0;
};

KernelList Detect() {
    KernelList list;
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (HasAvx512()) list.items[list.count++] = {"avx512", SplitAvx512, WindowAvx512, ToDBAvx512};
    if (HasAvx2()) list.items[list.count++] = {"avx2", SplitAvx2, WindowAvx2, ToDBAvx2};
#endif
    list.items[list.count++] = {"generic", SplitGeneric, WindowGeneric, ToDBGeneric};
    return list;
}

const KernelList& Kernels() {
    static const KernelList list = Detect();
    return list;
}

}  // namespace

std::span<const QrSpectrumKernel_t> QrSpectrumKernels() {
    const KernelList& list = Kernels();
    return {list.items.data(), list.count};
}

bool QrSplitFrameSamples(const std::uint8_t* frame, std::int32_t n, bool exchange, QrOverloadRange_t overload,
                         std::int16_t* sampleI, std::int16_t* sampleQ, fftw_complex* bins) {
    return Kernels().items[0].SplitFrameSamples(frame, n, exchange, overload, sampleI, sampleQ, bins);
}

void QrApplyWindow(fftw_complex* bins, const double* window, std::int32_t n) {
    Kernels().items[0].ApplyWindow(bins, window, n);
}

void QrBinsToDBShifted(const fftw_complex* bins, std::int32_t n, const QrDBConversion_t& conv, double* out) {
    Kernels().items[0].BinsToDBShifted(bins, n, conv, out);
}

}  // namespace qr
