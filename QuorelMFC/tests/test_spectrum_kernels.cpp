// The spectrum chain's loops. The fast bin-to-dB conversion against std::log10: the
// decibels of every exponent a double has, and each instruction-set variant over the
// range of levels a spectrum can take, the silent-bin floor and the values that cannot
// come from samples but must not turn into nonsense. The windowing and the split of a
// frame's samples, variant by variant, against the plain definition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrSpectrumKernels.h"

using namespace qr;

namespace {

// What the conversion promises: far below the 0.01 dB that a display could show.
constexpr double kBoundDB = 3e-10;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDBMin = std::numeric_limits<double>::min();

// Deterministic mantissas in [1, 2): the edges of the reduction and a spread between.
std::vector<double> Mantissas() {
    std::vector<double> m = {1.0, std::nextafter(1.0, 2.0), std::nextafter(2.0, 1.0), 1.5};
    const double r = std::numbers::sqrt2;
    for (double v = r; v > r - 4e-16; v = std::nextafter(v, 0.0)) m.push_back(v);
    for (double v = r; v < r + 4e-16; v = std::nextafter(v, 2.0)) m.push_back(v);
    std::uint64_t state = 12345;
    for (int i = 0; i < 96; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        m.push_back(1.0 + static_cast<double>(state >> 11) / 9007199254740992.0);
    }
    return m;
}

TEST(PowerDB, FastDecibelsAreWithinTheBoundForEveryNormalDouble) {
    const auto mantissas = Mantissas();
    double worst = 0;
    for (int e = std::numeric_limits<double>::min_exponent - 1; e < std::numeric_limits<double>::max_exponent; ++e) {
        for (double m : mantissas) {
            const double x = std::ldexp(m, e);
            if (!std::isnormal(x)) continue;
            const double err = std::fabs(QrFastPowerDB(x) - 10.0 * std::log10(x));
            worst = std::max(worst, err);
            ASSERT_LE(err, kBoundDB) << "x = " << x;
        }
    }
    EXPECT_GT(worst, 0.0);  // the loop did compare something
    EXPECT_NEAR(QrFastPowerDB(1.0), 0.0, 1e-12);
    EXPECT_NEAR(QrFastPowerDB(2.0), powerdb::kDBPerOctave, 1e-12);
}

TEST(PowerDB, FastDecibelsBelowTheNormalRangeAndAtItsEnds) {
    // Zero and subnormals read about the log of the smallest normal: no caller's floor
    // comes anywhere near it, so they are floored like the exact minus infinity.
    const double bottom = 10.0 * std::log10(kDBMin);
    for (double x : {0.0, std::numeric_limits<double>::denorm_min(), kDBMin / 3, std::nextafter(kDBMin, 0.0)}) {
        SCOPED_TRACE(x);
        EXPECT_LT(QrFastPowerDB(x), bottom + 2.0);
        EXPECT_GT(QrFastPowerDB(x), bottom - 10.0);
    }
    EXPECT_NEAR(QrFastPowerDB(kDBMin), bottom, kBoundDB);
    EXPECT_NEAR(QrFastPowerDB(std::numeric_limits<double>::max()), 10.0 * std::log10(std::numeric_limits<double>::max()),
                kBoundDB);
    EXPECT_EQ(QrFastPowerDB(kInf), kInf);
    EXPECT_TRUE(std::isnan(QrFastPowerDB(kNaN)));
}

// The level of one bin as the chain defines it, with std::log10.
struct Chain {
    int n = 2000;
    double compensation = -11.9, unitOffset = 107, windowCorr = 5.8, scale = 1.0;
    static constexpr double kFloor = -200.0;

    QrDBConversion_t Conversion() const {
        QrDBConversion_t c;
        c.ShiftDB = 20.0 * (std::log10(1.0 / 32768.0 / n) + std::log10(1.414 / 0.2236));
        c.FloorDB = kFloor;
        c.OffsetDB = compensation + unitOffset - windowCorr;
        c.Scale = scale;
        return c;
    }
    // Only a bin of no energy (or NaN) reads the floor; every other bin its own level.
    double Exact(double re, double im) const {
        const double x = re * re + im * im;
        double level = kFloor;
        if (x > 0) level = 10.0 * std::log10(x) + 20.0 * std::log10(1.0 / n / 32768.0 * 1.414 / 0.2236);
        return ((level - windowCorr) + compensation + unitOffset) * scale;
    }
    // The magnitude whose level is exactly the floor.
    double FloorMagnitude() const { return std::pow(10.0, kFloor / 20.0) * 0.2236 / 1.414 * n * 32768.0; }
};

TEST(PowerDB, EveryVariantConvertsBinsWithinTheBound) {
    ASSERT_FALSE(QrSpectrumKernels().empty());
    struct Case {
        const char* name;
        Chain chain;
    } cases[] = {
        {"N = 2000 in dBuV", {}},
        {"N = 116 in dBm", {116, -9.4, 0, 5.8, 1.0}},
        {"N = 23334, Blackman, halved", {23334, 3.0, 47, 11.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double top = c.chain.n * 32768.0 * std::numbers::sqrt2;  // a full-scale tone under a unit window
        const double edge = c.chain.FloorMagnitude();
        std::vector<double> magnitudes = {0.0, 1e-300, 1e-160, edge * (1 - 1e-12), edge, edge * (1 + 1e-12), top};
        for (double m = 1e-9; m < top; m *= 1.37) magnitudes.push_back(m);  // every level in use
        std::vector<double> bins;
        for (double m : magnitudes) {
            // One real, one imaginary and one mixed bin of each magnitude.
            for (double angle : {0.0, std::numbers::pi / 2, 0.7}) {
                bins.push_back(m * std::cos(angle));
                bins.push_back(m * std::sin(angle));
            }
        }
        const auto* complex = reinterpret_cast<const fftw_complex*>(bins.data());
        // An even and an odd count: the halves exchange around n / 2, and each leaves
        // a different tail after the vectors.
        for (std::size_t n : {bins.size() / 2, bins.size() / 2 - 1}) {
            const std::size_t half = n / 2, upper = n - half;
            for (const QrSpectrumKernel_t& kernel : QrSpectrumKernels()) {
                SCOPED_TRACE(testing::Message() << kernel.Name << ", " << n << " bins");
                std::vector<double> out(n + 1, 42.0);
                kernel.BinsToDBShifted(complex, static_cast<std::int32_t>(n), c.chain.Conversion(), out.data());
                for (std::size_t j = 0; j < n; ++j) {
                    const std::size_t k = j < upper ? j + half : j - upper;
                    const double exact = c.chain.Exact(bins[2 * k], bins[2 * k + 1]);
                    ASSERT_NEAR(out[j], exact, kBoundDB * c.chain.scale)
                        << "bin " << k << " of magnitude " << std::hypot(bins[2 * k], bins[2 * k + 1]);
                }
                EXPECT_EQ(out[n], 42.0);  // nothing written past the count
            }
        }
    }
}

// Every count from one bin up, so that each variant's vectors and the bins past the
// last whole vector (taken again by an overlapping vector) land where they belong.
TEST(PowerDB, EveryVariantConvertsEveryShortCount) {
    const Chain chain;
    std::vector<double> bins;
    for (int k = 0; k < 64; ++k) bins.insert(bins.end(), {1000.0 * (k + 1), -37.0 * k});
    const auto* complex = reinterpret_cast<const fftw_complex*>(bins.data());
    for (const QrSpectrumKernel_t& kernel : QrSpectrumKernels()) {
        for (std::int32_t n = 1; n <= 64; ++n) {
            SCOPED_TRACE(testing::Message() << kernel.Name << ", " << n << " bins");
            std::vector<double> out(n + 1, 42.0);
            kernel.BinsToDBShifted(complex, n, chain.Conversion(), out.data());
            const std::int32_t half = n / 2, upper = n - half;
            for (std::int32_t j = 0; j < n; ++j) {
                const std::int32_t k = j < upper ? j + half : j - upper;
                ASSERT_NEAR(out[j], chain.Exact(bins[2 * k], bins[2 * k + 1]), kBoundDB) << "bin " << k;
            }
            EXPECT_EQ(out[n], 42.0);
        }
    }
}

// Levels below the floor are the formula's own; only a bin of no energy reads the floor.
TEST(PowerDB, OnlyABinOfNoEnergyReadsTheFloor) {
    const Chain chain;
    const double offset = chain.Conversion().OffsetDB;
    struct Row {
        double levelDB;  // before the offsets; NaN for a zero bin
    } rows[] = {{-180.0}, {-200.0}, {-215.0}, {-250.0}, {-400.0}, {-3000.0}, {kNaN}};
    for (const QrSpectrumKernel_t& kernel : QrSpectrumKernels()) {
        SCOPED_TRACE(kernel.Name);
        std::vector<double> in, out(2 * std::size(rows));
        for (int copy = 0; copy < 2; ++copy) {
            for (const Row& r : rows) {
                const double m = std::isnan(r.levelDB) ? 0.0 : chain.FloorMagnitude() * std::pow(10.0, (r.levelDB - Chain::kFloor) / 20.0);
                in.insert(in.end(), {m, 0.0});
            }
        }
        kernel.BinsToDBShifted(reinterpret_cast<const fftw_complex*>(in.data()), static_cast<std::int32_t>(out.size()),
                               chain.Conversion(), out.data());
        // The halves exchange by a whole round of the rows.
        for (std::size_t k = 0; k < out.size(); ++k) {
            const Row& r = rows[k % std::size(rows)];
            const double expected = (std::isnan(r.levelDB) ? Chain::kFloor : r.levelDB) + offset;
            EXPECT_NEAR(out[k], expected, 1e-6) << "level " << r.levelDB;
        }
    }
}

// NaN reads the floor and an infinite bin +inf, as with std::log10. A squared
// magnitude beyond 2^972 (never from 16-bit samples, whose bins stay below
// N x 32768 x sqrt 2) reads +inf too; just below it, its own level.
TEST(PowerDB, UnusualBinsReadTheFloorOrInfinity) {
    const Chain chain;
    const double floorOut = Chain::kFloor + chain.Conversion().OffsetDB;
    const double belowEdge = std::ldexp(1.0, 485);  // squared: 2^970
    const double bins[][2] = {{kNaN, 0}, {0, kNaN}, {kInf, 0}, {-kInf, 1}, {1e200, 1e200}, {0, 0}, {1e150, 0},
                              {belowEdge, 0}};
    const double expected[] = {floorOut, floorOut, kInf, kInf, kInf, floorOut, kInf, chain.Exact(belowEdge, 0)};
    constexpr int kRows = static_cast<int>(std::size(bins));
    for (const QrSpectrumKernel_t& kernel : QrSpectrumKernels()) {
        SCOPED_TRACE(kernel.Name);
        // Enough copies that the vector loop, not only its tail, sees them; the halves
        // exchange by 8 rounds of the rows.
        std::vector<double> in, out(kRows * 16);
        for (int r = 0; r < 16; ++r) {
            for (const auto& b : bins) in.insert(in.end(), {b[0], b[1]});
        }
        kernel.BinsToDBShifted(reinterpret_cast<const fftw_complex*>(in.data()), kRows * 16, chain.Conversion(),
                               out.data());
        for (std::size_t k = 0; k < out.size(); ++k) {
            const double want = expected[k % kRows];
            if (std::isinf(want)) {
                ASSERT_EQ(out[k], want) << k;
            } else {
                ASSERT_NEAR(out[k], want, kBoundDB) << k;
            }
        }
    }
}

TEST(SpectrumKernels, EveryVariantWindowsBothPartsOfEachBin) {
    constexpr int kN = 37;
    std::vector<double> window(kN), pairs(2 * kN);
    for (int k = 0; k < kN; ++k) {
        window[k] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / (kN - 1));
        pairs[2 * k] = pairs[2 * k + 1] = window[k];
    }
    for (const QrSpectrumKernel_t& kernel : QrSpectrumKernels()) {
        SCOPED_TRACE(kernel.Name);
        std::vector<double> bins(2 * kN + 2, 3.0);
        for (int k = 0; k < kN; ++k) bins[2 * k + 1] = -k;
        kernel.ApplyWindow(reinterpret_cast<fftw_complex*>(bins.data()), pairs.data(), kN);
        for (int k = 0; k < kN; ++k) {
            ASSERT_EQ(bins[2 * k], 3.0 * window[k]) << k;
            ASSERT_EQ(bins[2 * k + 1], -k * window[k]) << k;
        }
        EXPECT_EQ(bins[2 * kN], 3.0);  // the point after the count is left alone
    }
}

TEST(SpectrumKernels, EveryVariantSplitsSamplesAndFindsOverloadOnTheISide) {
    struct Case {
        const char* name;
        std::int16_t special;   // written at one place of the frame
        bool onQ;               // there, as Q rather than I
        bool exchange;
        bool overload;
    } cases[] = {
        {"plain", 1234, false, false, false},
        {"I just inside", 32667, false, false, false},
        {"I just above", 32668, false, false, true},
        {"I just below", -32669, false, false, true},
        {"Q above is no overload", 32767, true, false, false},
        {"exchanged: Q becomes I", 32767, true, true, true},
        {"exchanged: I becomes Q", -32768, false, true, false},
    };
    constexpr QrOverloadRange_t kRange{-32668, 32667};
    for (int n : {1, 37, 2000}) {  // below, around and well past a vector
        std::vector<std::uint8_t> frame(4 * static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            PutLE16(&frame[4 * k], static_cast<std::uint16_t>(static_cast<std::int16_t>(k * 37 % 60000 - 30000)));
            PutLE16(&frame[4 * k + 2], static_cast<std::uint16_t>(static_cast<std::int16_t>(9000 - k * 11)));
        }
        for (const Case& c : cases) {
            auto data = frame;
            const int at = n - 1;  // the last pair, which a vector loop leaves to its tail
            PutLE16(&data[4 * at + (c.onQ ? 2 : 0)], static_cast<std::uint16_t>(c.special));
            for (const QrSpectrumKernel_t& kernel : QrSpectrumKernels()) {
                SCOPED_TRACE(testing::Message() << c.name << ", n = " << n << ", " << kernel.Name);
                std::vector<std::int16_t> sampleI(n + 1, 7), sampleQ(n + 1, 7);
                std::vector<double> bins(2 * n + 2, 7.0);
                const bool overload =
                    kernel.SplitFrameSamples(data.data(), n, c.exchange, kRange, sampleI.data(), sampleQ.data(),
                                             reinterpret_cast<fftw_complex*>(bins.data()));
                EXPECT_EQ(overload, c.overload);
                for (int k = 0; k < n; ++k) {
                    auto first = static_cast<std::int16_t>(GetLE16(&data[4 * k]));
                    auto second = static_cast<std::int16_t>(GetLE16(&data[4 * k + 2]));
                    if (c.exchange) std::swap(first, second);
                    ASSERT_EQ(sampleI[k], first) << k;
                    ASSERT_EQ(sampleQ[k], second) << k;
                    ASSERT_EQ(bins[2 * k], first) << k;
                    ASSERT_EQ(bins[2 * k + 1], second) << k;
                }
                EXPECT_EQ(sampleI[n], 7);  // nothing past the count
                EXPECT_EQ(sampleQ[n], 7);
                EXPECT_EQ(bins[2 * n], 7.0);
            }
        }
    }
}

}  // namespace
