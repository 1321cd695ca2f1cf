// The spectrum preview's frame and axes.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Quorel2FileUtil/QrProjectInfo.h"
#include "Quorel2FileUtil/QrSpectrumPreview.h"
#include "QrTestKit/QrTestDir.h"

using namespace qr;
using namespace qrtest;

namespace {

// An IQ file holding a complex tone exactly at bin `bin` of an N-point frame.
void WriteTone(const std::filesystem::path& path, std::int32_t n, std::int32_t bin, double amplitude) {
    std::string bytes;
    for (std::int32_t k = 0; k < n; ++k) {
        const auto v = std::polar(amplitude, 2.0 * std::numbers::pi * bin * k / n);
        for (double part : {v.real(), v.imag()}) {
            // The value is rounded, then cast through int16 to uint16 so the two's-complement
            // bytes split cleanly. An amplitude of 32767 keeps every part in range.
            const auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(part)));
            bytes.push_back(static_cast<char>(s & 0xFF));
            bytes.push_back(static_cast<char>(s >> 8));
        }
    }
    QrWriteFileBytes(path, bytes);
}

struct AxesCase {
    std::uint32_t rate;
    std::uint32_t center;
    std::int32_t n;
    std::int32_t trim;
    std::int32_t count;
    double xStart;
    double xEnd;
};

}  // namespace

TEST(SpectrumPreviewAxes, PointCountTrimAndRangePerRate) {
    // Every row fits one pattern. n = rate / 5000, trim = n / 5, count = n - trim, and the x range
    // is centre ± 0.4 * rate. For example, 10 MHz gives 2000, 400 and 1600 points, and 100e6 ± 4e6
    // gives 96e6 to 104e6.
    const AxesCase cases[] = {
        {10000000, 100000000, 2000, 400, 1600, 96e6, 104e6},
        {30000000, 2400000000u, 6000, 1200, 4800, 2388e6, 2412e6},
        {20000000, 500000000, 4000, 800, 3200, 492e6, 508e6},
        {1250000, 100000000, 250, 50, 200, 99.5e6, 100.5e6},
        {70000000, 2700000000u, 14000, 2800, 11200, 2672e6, 2728e6},
        // A centre below 0.4 x rate: the start is negative, not a wrapped 32-bit value.
        {10000000, 1000000, 2000, 400, 1600, -3e6, 5e6},
        {70000000, 100000, 14000, 2800, 11200, -27.9e6, 28.1e6},
    };
    for (const AxesCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz at " + std::to_string(c.center));
        CFft fft(CFftVariant::FileUtil);
        // The FFT size is set from the rate.
        ASSERT_EQ(QrSetupPreviewFft(fft, c.rate), c.n);
        // A flat spectrum shows that the counts and x range depend only on rate, size and centre.
        const std::vector<double> flat(static_cast<std::size_t>(c.n), -50.0);
        const QrPreviewAxes axes = QrComputePreviewAxes(c.center, QrRateClassOf(c.rate), c.rate, c.n, flat.data());
        EXPECT_EQ(axes.trimCount, c.trim);
        EXPECT_EQ(axes.pointCount, c.count);
        EXPECT_EQ(axes.firstBin, c.trim / 2);
        EXPECT_DOUBLE_EQ(axes.xStart, c.xStart);
        EXPECT_DOUBLE_EQ(axes.xEnd, c.xEnd);
    }
}

TEST(SpectrumPreviewAxes, LevelAxisFollowsTheShownMaximum) {
    struct {
        double maximum, top, bottom;
    } const rows[] = {
        {23.47, 30.07, -69.93},
        {-23.47, -10.07, -110.07},
        {-10.32, -0.02, -100.02},
        {0.0, 10.0, -90.0},
        {kQrPreviewMaxStart, -990.0, -1090.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.maximum);
        const QrLevelAxis axis = QrPreviewLevelAxis(r.maximum);
        EXPECT_NEAR(axis.top, r.top, 1e-9);
        EXPECT_NEAR(axis.bottom, r.bottom, 1e-9);
    }

    // Only the shown bins count: a peak in the trimmed edge does not move the axis.
    std::vector<double> spectrum(2000, -60.0);
    // Bin 10 lies below firstBin (400 / 2 = 200), so its 40.0 is trimmed away and 23.47 at bin
    // 1000 is the maximum.
    spectrum[10] = 40.0;
    spectrum[1000] = 23.47;
    const QrPreviewAxes axes = QrComputePreviewAxes(100000000, kQrRateClass10MHz, 10000000, 2000, spectrum.data());
    EXPECT_DOUBLE_EQ(axes.maximum, 23.47);
    EXPECT_NEAR(axes.yTop, 30.07, 1e-9);
}

TEST(SpectrumPreviewFrame, ToneAtABinReadsTheFlatTopMeanAtItsShiftedIndex) {
    QrTestDir dir;
    CFft fft(CFftVariant::FileUtil);
    // 10 MHz gives the 2000-point frame the bins below assume.
    const std::int32_t n = QrSetupPreviewFft(fft, 10000000);
    ASSERT_EQ(n, 2000);
    for (const std::int32_t bin : {100, 1500}) {
        SCOPED_TRACE(bin);
        const auto path = dir / ("tone" + std::to_string(bin) + ".iqq");
        // Writes a full-scale tone, one frame long.
        WriteTone(path, n, bin, 32767.0);
        std::vector<std::int16_t> i(n), q(n);
        ASSERT_EQ(QrReadPreviewSamples(path, n, i.data(), q.data()), QrPreviewReadStatus::Ok);
        std::vector<double> spectrum(n);
        ASSERT_TRUE(QrComputePreviewSpectrum(fft, i.data(), q.data(), spectrum.data()));

        // Lowest frequency first: bin k < N/2 sits at N/2 + k, the upper half before it.
        const std::int32_t shown = bin < n / 2 ? n / 2 + bin : bin - n / 2;
        // Both expectations name the same level within 0.05, one as a formula and one as a number.
        EXPECT_NEAR(spectrum[shown], 20.0 * std::log10(1.414 * 0.21557895), 0.05);
        EXPECT_NEAR(spectrum[shown], -10.32, 0.05);
        // Away from the tone's ±5 bins, everything must stay below -70.
        for (std::int32_t k = 0; k < n; ++k) {
            if (std::abs(k - shown) > 5) {
                EXPECT_LT(spectrum[k], -70.0) << "bin " << k;
            }
        }
        // Shown indexes 1100 and 500 both lie inside 200..1800, so the tone is the maximum.
        const QrPreviewAxes axes = QrComputePreviewAxes(100000000, kQrRateClass10MHz, 10000000, n, spectrum.data());
        EXPECT_NEAR(axes.maximum, -10.32, 0.05);
    }
}

TEST(SpectrumPreviewFrame, SilenceGivesMinusInfinityAndTheFloorAxis) {
    QrTestDir dir;
    CFft fft(CFftVariant::FileUtil);
    const std::int32_t n = QrSetupPreviewFft(fft, 10000000);
    QrWriteFileBytes(dir / "zero.iqq", std::string(static_cast<std::size_t>(n) * 4, '\0'));
    // The buffers are filled with 7 first, so a read that left them untouched would not produce
    // silence.
    std::vector<std::int16_t> i(n, 7), q(n, 7);
    ASSERT_EQ(QrReadPreviewSamples(dir / "zero.iqq", n, i.data(), q.data()), QrPreviewReadStatus::Ok);
    std::vector<double> spectrum(n);
    ASSERT_TRUE(QrComputePreviewSpectrum(fft, i.data(), q.data(), spectrum.data()));
    // Zero power maps to -infinity, not to a finite floor.
    for (double v : spectrum) EXPECT_EQ(v, -std::numeric_limits<double>::infinity());
    const QrPreviewAxes axes = QrComputePreviewAxes(100000000, kQrRateClass10MHz, 10000000, n, spectrum.data());
    // With no finite bin, the maximum keeps its start value and the axis falls to the floor.
    EXPECT_EQ(axes.maximum, kQrPreviewMaxStart);
    EXPECT_DOUBLE_EQ(axes.yTop, -990.0);
    EXPECT_DOUBLE_EQ(axes.yBottom, -1090.0);
}

TEST(SpectrumPreviewFrame, MissingOrShortFileIsReported) {
    QrTestDir dir;
    std::vector<std::int16_t> i(2000), q(2000);
    EXPECT_EQ(QrReadPreviewSamples(dir / "none.iqq", 2000, i.data(), q.data()), QrPreviewReadStatus::OpenError);
    // One byte under 2000 * 4 bytes must report Short, not OpenError.
    QrWriteFileBytes(dir / "short.iqq", std::string(2000 * 4 - 1, '\1'));
    EXPECT_EQ(QrReadPreviewSamples(dir / "short.iqq", 2000, i.data(), q.data()), QrPreviewReadStatus::Short);
    std::filesystem::create_directory(dir / "folder.iqq");
    // A folder carrying the IQ extension must not read as samples. Only "not Ok" is required.
    EXPECT_NE(QrReadPreviewSamples(dir / "folder.iqq", 2000, i.data(), q.data()), QrPreviewReadStatus::Ok);
}
