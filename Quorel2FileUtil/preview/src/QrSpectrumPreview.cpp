/*
 * Produces the spectrum preview's numbers. QrSetupPreviewFft plans a CFft for the rate.
 * QrReadPreviewSamples loads the first N samples, and QrComputePreviewSpectrum windows, transforms
 * and converts them to dB with negative frequencies first. QrComputePreviewAxes then trims bins at
 * both edges and places the frequency and level axes. The same CFft must carry its plan from setup
 * to the spectrum call, and the i, q and spectrum arrays need N entries each.
 */
#include "Quorel2FileUtil/QrSpectrumPreview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Quorel2FileUtil/CQrFd.h"
#include "Quorel2FileUtil/QrFileOps.h"
#include "Quorel2FileUtil/QrProjectFormat.h"
#include "Quorel2FileUtil/QrProjectInfo.h"

namespace qr {

namespace {

// Span and trim width of the two fixed rate classes; other rates use their own rate
// and a fifth of it.
constexpr std::int64_t kClass0SpanHz = 10000000;
constexpr std::int64_t kClass0TrimHz = 2000000;
constexpr double kClass0HalfWidthHz = 4000000.0;
constexpr std::int64_t kClass1SpanHz = 30000000;
constexpr std::int64_t kClass1TrimHz = 6000000;
constexpr double kClass1HalfWidthHz = 12000000.0;
constexpr double kOtherTrimShare = 0.2;
// Other rates show twice the trim width on each side of centre: a 20 MHz rate trims 4 MHz and
// shows ±8 MHz.
constexpr double kOtherHalfWidthPerTrim = 2.0;

constexpr double kFullScaleShift = -15.0;  // samples are fractions of 2^15
constexpr double kDbPerDecade = 20.0;
constexpr double kTenthsPerDb = 10.0;
// 100 tenths, so the axis top follows 10 dB steps.
constexpr std::int64_t kTenthsRounding = 100;
constexpr double kTopHeadroomDb = 10.0;

// Low byte first: the bytes 0x34 then 0x12 give 0x1234.
std::int16_t LittleEndian16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

// The requests must be set before SetupFFT. PointCnt is whatever CFft chose, and 0 is returned
// when setup fails.
std::int32_t QrSetupPreviewFft(CFft& fft, std::uint32_t rate) {
    fft.ResBWReq = kQrPreviewRbw;
    fft.SampleRateReq = rate;
    fft.WindowType = kQrPreviewWindow;
    if (!fft.SetupFFT()) return 0;
    return fft.PointCnt;
}

QrPreviewReadStatus QrReadPreviewSamples(const std::filesystem::path& iqPath, std::int32_t n, std::int16_t* i,
                                         std::int16_t* q) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    CQrFd fd(::open(iqPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.IsOpen()) return QrPreviewReadStatus::OpenError;
    // A non-positive count only checks that the file opens.
    if (n <= 0) return QrPreviewReadStatus::Ok;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * kQrBytesPerSample);
    std::size_t got = 0;
    // A read error is reported as OpenError. A file shorter than n samples gives Short and leaves
    // i and q untouched.
    if (QrReadFull(fd.Get(), bytes.data(), bytes.size(), got) != 0) return QrPreviewReadStatus::OpenError;
    if (got < bytes.size()) return QrPreviewReadStatus::Short;
    for (std::int32_t k = 0; k < n; ++k) {
        const unsigned char* sample = bytes.data() + static_cast<std::size_t>(k) * kQrBytesPerSample;
        i[k] = LittleEndian16(sample);
        q[k] = LittleEndian16(sample + 2);
    }
    return QrPreviewReadStatus::Ok;
}

bool QrComputePreviewSpectrum(CFft& fft, const std::int16_t* i, const std::int16_t* q, double* spectrum) {
    const std::int32_t n = fft.PointCnt;
    if (!fft.HasPlan() || n <= 0 || n > kFftMaxPoints) return false;
    for (std::int32_t k = 0; k < n; ++k) {
        fft.Buffer[k][0] = i[k] * fft.Window[k];
        fft.Buffer[k][1] = q[k] * fft.Window[k];
    }
    if (!fft.ExecuteToOutput()) return false;
    // 2^-15 / N removes the transform's gain of N and scales 16-bit samples so that full scale is
    // 1.
    const double scale = std::ldexp(1.0, static_cast<int>(kFullScaleShift)) / n;
    const std::int32_t half = n / 2;
    for (std::int32_t k = 0; k < n; ++k) {
        const double magnitude = std::hypot(fft.Output[k][0] * scale, fft.Output[k][1] * scale);
        const double level = kDbPerDecade * std::log10(magnitude * kQrPreviewMagnitudeGain);
        // Swaps the halves: with N = 8, bin 0 lands at index 4 and bin 4 at index 0. A zero bin
        // gives log10(0), which is -inf.
        spectrum[k < half ? half + k : k - half] = level;
    }
    return true;
}

QrLevelAxis QrPreviewLevelAxis(double maximum) {
    // Integer remainder of the maximum in tenths keeps the sign of the maximum.
    const auto tenths = static_cast<std::int64_t>(kTenthsPerDb * maximum);
    const auto h = static_cast<double>(tenths % kTenthsRounding);
    QrLevelAxis axis;
    axis.top = maximum - h / kTenthsPerDb + kTopHeadroomDb;
    axis.bottom = axis.top - kQrPreviewLevelSpan;
    return axis;
}

QrPreviewAxes QrComputePreviewAxes(std::uint32_t center, std::int32_t rateClass, std::uint32_t rate,
                                   std::int32_t n, const double* spectrum) {
    std::int64_t span = 0;
    std::int64_t trimWidth = 0;
    double halfWidth = 0.0;
    // Fixed classes use their nominal span whatever rate is passed; other rates use the rate
    // itself as the span.
    switch (rateClass) {
    case kQrRateClass10MHz:
        span = kClass0SpanHz;
        trimWidth = kClass0TrimHz;
        halfWidth = kClass0HalfWidthHz;
        break;
    case kQrRateClass30MHz:
        span = kClass1SpanHz;
        trimWidth = kClass1TrimHz;
        halfWidth = kClass1HalfWidthHz;
        break;
    default:
        span = rate;
        trimWidth = static_cast<std::int64_t>(kOtherTrimShare * static_cast<double>(span));
        halfWidth = kOtherHalfWidthPerTrim * static_cast<double>(trimWidth);
        break;
    }

    QrPreviewAxes axes;
    // The axis ends come from the half-width, not from the trimmed bin count, and go below zero
    // for a centre under the half-width.
    axes.xStart = static_cast<double>(center) - halfWidth;
    axes.xEnd = static_cast<double>(center) + halfWidth;
    if (n > 0) {
        // Integer bin width, for example class 10 MHz with N 2048: the bin width is 4882 Hz and
        // the trim is 2000000 / 4882 = 409.7, truncated to 409 and made even as 410. That shows
        // 1638 bins starting at bin 205.
        const std::int64_t binWidth = span / n;
        std::int64_t trim = binWidth > 0 ? static_cast<std::int64_t>(static_cast<double>(trimWidth) /
                                                                      static_cast<double>(binWidth))
                                         : 0;
        // Made even so that the same number of bins is dropped at each end.
        if (trim % 2 != 0) ++trim;
        // N is even, so the clamped count stays even too.
        axes.trimCount = static_cast<std::int32_t>(std::clamp<std::int64_t>(trim, 0, n - n % 2));
    }
    axes.pointCount = std::max(n - axes.trimCount, 0);
    axes.firstBin = axes.trimCount / 2;
    // Without a spectrum, or with no bins shown, the maximum stays at kQrPreviewMaxStart, which
    // gives a top of -990 dB.
    if (spectrum != nullptr) {
        for (std::int32_t k = 0; k < axes.pointCount; ++k) {
            const double v = spectrum[axes.firstBin + k];
            if (v > axes.maximum) axes.maximum = v;  // -inf and NaN never win
        }
    }
    const QrLevelAxis level = QrPreviewLevelAxis(axes.maximum);
    axes.yTop = level.top;
    axes.yBottom = level.bottom;
    return axes;
}

}  // namespace qr
