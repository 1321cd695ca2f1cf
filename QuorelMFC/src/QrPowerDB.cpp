// The two per-bin loops of the spectrum conversion, built once per instruction set
// that helps them and chosen at first use by what the processor offers. The loops
// are written so that GCC vectorises them; this file is compiled with -O3.
#include "QuorelMFC/QrPowerDB.h"

#include <array>

namespace qr {
namespace {

[[gnu::always_inline]] inline void WindowLoop(fftw_complex* __restrict bins, const double* __restrict window,
                                              std::int32_t n) {
    for (std::int32_t k = 0; k < n; ++k) {
        bins[k][0] *= window[k];
        bins[k][1] *= window[k];
    }
}

// One bin's level; a NaN reads the floor and +inf stays +inf. Written as two maxima
// and one select in this order, which GCC if-converts for every vector width.
[[gnu::always_inline]] inline double BinDB(const double* bin, double shift, double floor, double scale,
                                           double offset) {
    constexpr double kMaxFinite = std::numeric_limits<double>::max();
    const double x = bin[0] * bin[0] + bin[1] * bin[1];
    const double level = powerdb::PowerDB(x, shift);
    const double floored = level > floor ? level : floor;
    const double unusual = x > floor ? x : floor;
    return (x <= kMaxFinite ? floored : unusual) * scale + offset;
}

// One pass over both halves, so that each call has a single vector remainder.
[[gnu::always_inline]] inline void ToDBShiftedLoop(const fftw_complex* __restrict bins, std::int32_t n,
                                                   const QrDBConversion_t& conv, double* __restrict out) {
    const double shift = conv.ShiftDB, floor = conv.FloorDB, scale = conv.Scale;
    const double offset = conv.OffsetDB * scale;
    const std::int32_t half = n / 2, upper = n - half;  // upper = half + 1 for an odd n
    const fftw_complex* __restrict high = bins + half;
    double* __restrict outHigh = out + upper;
    for (std::int32_t k = 0; k < half; ++k) {
        out[k] = BinDB(high[k], shift, floor, scale, offset);
        outHigh[k] = BinDB(bins[k], shift, floor, scale, offset);
    }
    if (upper > half) out[half] = BinDB(bins[n - 1], shift, floor, scale, offset);
}

void WindowGeneric(fftw_complex* bins, const double* window, std::int32_t n) { WindowLoop(bins, window, n); }
void ToDBGeneric(const fftw_complex* bins, std::int32_t n, const QrDBConversion_t& conv, double* out) {
    ToDBShiftedLoop(bins, n, conv, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QR_AVX2 __attribute__((target("avx2,fma")))
#define QR_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma,prefer-vector-width=512")))

QR_AVX2 void WindowAvx2(fftw_complex* bins, const double* window, std::int32_t n) { WindowLoop(bins, window, n); }
QR_AVX2 void ToDBAvx2(const fftw_complex* bins, std::int32_t n, const QrDBConversion_t& conv, double* out) {
    ToDBShiftedLoop(bins, n, conv, out);
}
QR_AVX512 void WindowAvx512(fftw_complex* bins, const double* window, std::int32_t n) {
    WindowLoop(bins, window, n);
}
QR_AVX512 void ToDBAvx512(const fftw_complex* bins, std::int32_t n, const QrDBConversion_t& conv, double* out) {
    ToDBShiftedLoop(bins, n, conv, out);
}

bool HasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
bool HasAvx512() {
    return HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl");
}
#endif

struct KernelList {
    std::array<QrPowerDBKernel_t, 3> items{};
    std::size_t count = 0;
};

KernelList Detect() {
    KernelList list;
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (HasAvx512()) list.items[list.count++] = {"avx512", WindowAvx512, ToDBAvx512};
    if (HasAvx2()) list.items[list.count++] = {"avx2", WindowAvx2, ToDBAvx2};
#endif
    list.items[list.count++] = {"generic", WindowGeneric, ToDBGeneric};
    return list;
}

const KernelList& Kernels() {
    static const KernelList list = Detect();
    return list;
}

}  // namespace

std::span<const QrPowerDBKernel_t> QrPowerDBKernels() {
    const KernelList& list = Kernels();
    return {list.items.data(), list.count};
}

void QrApplyWindow(fftw_complex* bins, const double* window, std::int32_t n) {
    Kernels().items[0].ApplyWindow(bins, window, n);
}

void QrBinsToDBShifted(const fftw_complex* bins, std::int32_t n, const QrDBConversion_t& conv, double* out) {
    Kernels().items[0].BinsToDBShifted(bins, n, conv, out);
}

}  // namespace qr
