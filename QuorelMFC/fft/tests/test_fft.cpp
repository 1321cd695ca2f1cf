#include <gtest/gtest.h>

#include <CFft.h>

#include <cmath>
#include <complex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace qr;

static_assert(!std::is_copy_constructible_v<CFft>);
static_assert(!std::is_copy_assignable_v<CFft>);

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Kind { Rbw, FourKHz, HD, UtilRbw };

struct PointCase {
    Kind kind;
    double rate;
    std::int32_t rbw;
    std::int32_t expected;
};

// Every rate in use at every RBW index, the 4 kHz column, the HD Radio row, the
// file utility's mapping, and the rates and indexes that give no usable count.
const PointCase kPointCases[] = {
    {Kind::Rbw, 10e6, 0, 3334}, {Kind::Rbw, 10e6, 1, 2000}, {Kind::Rbw, 10e6, 2, 1000}, {Kind::Rbw, 10e6, 3, 500},
    {Kind::Rbw, 30e6, 0, 10000}, {Kind::Rbw, 30e6, 1, 6000}, {Kind::Rbw, 30e6, 2, 3000}, {Kind::Rbw, 30e6, 3, 1500},
    {Kind::Rbw, 60e6, 0, 20000}, {Kind::Rbw, 60e6, 1, 12000}, {Kind::Rbw, 60e6, 2, 6000}, {Kind::Rbw, 60e6, 3, 3000},
    {Kind::Rbw, 70e6, 0, 23334}, {Kind::Rbw, 70e6, 1, 14000}, {Kind::Rbw, 70e6, 2, 7000}, {Kind::Rbw, 70e6, 3, 3500},
    {Kind::FourKHz, 10e6, 1, 2500}, {Kind::FourKHz, 30e6, 1, 7500},
    {Kind::FourKHz, 60e6, 1, 15000}, {Kind::FourKHz, 70e6, 1, 17500},
    {Kind::HD, 46511.7188, 0, 466}, {Kind::HD, 46511.7188, 1, 234},
    {Kind::HD, 46511.7188, 2, 156}, {Kind::HD, 46511.7188, 3, 116},
    {Kind::HD, 46511.7188, 4, 0},
    // An index without a bin width, and the 1000 Hz minimum rate of system mode 7.
    {Kind::Rbw, 10e6, 4, 0}, {Kind::Rbw, 10e6, -1, 0},
    {Kind::Rbw, 1000, 0, 0}, {Kind::Rbw, 1000, 3, 0},
    // 1.25 MHz at 3 kHz: 416.67 rounds to 417, which is odd.
    {Kind::Rbw, 1.25e6, 0, 418}, {Kind::Rbw, 2.5e6, 1, 500},
    {Kind::UtilRbw, 10e6, 1, 2000}, {Kind::UtilRbw, 30e6, 1, 6000},
    {Kind::UtilRbw, 1.25e6, 1, 250}, {Kind::UtilRbw, 70e6, 1, 14000},
    {Kind::UtilRbw, 10e6, 0, 3334}, {Kind::UtilRbw, 10e6, 4, 3334}, {Kind::UtilRbw, 10e6, -1, 3334},
    {Kind::UtilRbw, 10e6, 3, 500},
};

std::int32_t Count(const PointCase& c)
{
    switch (c.kind) {
    case Kind::Rbw: return CFft::RbwPointCount(c.rate, c.rbw);
    case Kind::FourKHz: return CFft::FourKHzPointCount(c.rate);
    case Kind::HD: return CFft::HDPointCount(c.rate, c.rbw);
    case Kind::UtilRbw: return CFft::RbwPointCount(c.rate, c.rbw, CFftVariant::FileUtil);
    }
    return -2;
}

// Plans the engine for a rate and RBW index through the request fields.
bool Plan(CFft& fft, std::uint32_t rate, std::int32_t rbw, WINDOW_TYPE_e window = WINDOW_FLATTOP)
{
    fft.SampleRateReq = rate;
    fft.ResBWReq = static_cast<_QrResBWType_e>(rbw);
    fft.WindowType = window;
    fft.ReplanPending = 1;
    return fft.SetupFFT();
}

// A tone a few bins off centre plus a second, off-bin component, so that the
// transform's every output bin carries something to compare.
std::vector<std::complex<double>> TestSignal(std::int32_t n, double phase)
{
    std::vector<std::complex<double>> x(n);
    for (std::int32_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / n;
        x[k] = 1000.0 * std::polar(1.0, 2.0 * kPi * 7.0 * t + phase) + 37.5 * std::polar(1.0, -2.0 * kPi * 41.3 * t);
    }
    return x;
}

std::vector<std::complex<double>> DirectDft(const std::vector<std::complex<double>>& x)
{
    const auto n = static_cast<std::int64_t>(x.size());
    std::vector<std::complex<double>> out(x.size());
    for (std::int64_t f = 0; f < n; ++f) {
        std::complex<double> sum = 0.0;
        for (std::int64_t k = 0; k < n; ++k) {
            // (f * k) mod n keeps the twiddle angle small and exact.
            sum += x[k] * std::polar(1.0, -2.0 * kPi * static_cast<double>((f * k) % n) / n);
        }
        out[f] = sum;
    }
    return out;
}

// Transforms the signal through the engine, in place or into `Output`, and returns
// the largest deviation from the direct DFT, relative to the largest bin.
double TransformError(CFft& fft, double phase, bool toOutput = false)
{
    const std::int32_t n = fft.PointCnt;
    const auto x = TestSignal(n, phase);
    for (std::int32_t k = 0; k < n; ++k) {
        fft.Buffer[k][0] = x[k].real();
        fft.Buffer[k][1] = x[k].imag();
    }
    if (!(toOutput ? fft.ExecuteToOutput() : fft.Execute())) {
        return INFINITY;
    }
    const fftw_complex* result = toOutput ? fft.Output : fft.Buffer;
    const auto ref = DirectDft(x);
    double worst = 0.0;
    double peak = 0.0;
    for (std::int32_t k = 0; k < n; ++k) {
        // The out-of-place plan leaves its input as it was.
        if (toOutput && (fft.Buffer[k][0] != x[k].real() || fft.Buffer[k][1] != x[k].imag())) {
            return INFINITY;
        }
        const std::complex<double> got(result[k][0], result[k][1]);
        worst = std::max(worst, std::abs(got - ref[k]));
        peak = std::max(peak, std::abs(ref[k]));
    }
    return worst / peak;
}

}  // namespace

TEST(FftPointCount, TableOfRatesIndexesAndVariants)
{
    for (const auto& c : kPointCases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " rate " << c.rate << " rbw "
                                        << c.rbw);
        EXPECT_EQ(Count(c), c.expected);
    }
}

TEST(FftPointCount, EngineSetUpFollowsTheTable)
{
    CFft link;
    CFft util(CFftVariant::FileUtil);
    for (const auto& c : kPointCases) {
        // The utility's set-up gives no points above index 3 (see the refusal test).
        if (c.expected < 1 || (c.kind == Kind::UtilRbw && c.rbw > 3)) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " rate " << c.rate << " rbw "
                                        << c.rbw);
        CFft& fft = c.kind == Kind::UtilRbw ? util : link;
        fft.SampleRateReq = static_cast<std::uint32_t>(c.rate);
        fft.ResBWReq = static_cast<_QrResBWType_e>(c.rbw);
        fft.HDRate = c.rate;
        fft.HDMode = c.kind == Kind::HD ? 1 : 0;
        fft.ReplanPending = 1;
        ASSERT_TRUE(c.kind == Kind::FourKHz ? fft.SetupFFT4kHz() : fft.SetupFFT());
        EXPECT_EQ(fft.PointCnt, c.expected);
        EXPECT_EQ(fft.PointCntNew, c.expected);
        EXPECT_EQ(fft.FrameBytes, 4 * c.expected);
        EXPECT_EQ(fft.PointCnt2, 2 * c.expected);
        EXPECT_EQ(fft.ReplanPending, 0);
        EXPECT_TRUE(fft.HasPlan());
        if (c.kind != Kind::HD) {
            // The active index and rate take the requested ones; the point count
            // then follows from the active index.
            EXPECT_EQ(fft.SampleRate, static_cast<std::uint32_t>(c.rate));
            if (c.kind != Kind::FourKHz) {
                EXPECT_EQ(fft.CalcuFFTPoint(fft.SampleRate), c.expected);
            }
        }
    }
}

TEST(FftPointCount, HDModeStaysSetAndTheUtilityIgnoresIt)
{
    CFft link;
    link.HDMode = 1;
    link.HDRate = 46511.7188;
    ASSERT_TRUE(Plan(link, 10'000'000, 3));
    EXPECT_EQ(link.PointCnt, 116);
    EXPECT_DOUBLE_EQ(link.HDRateUsed, 46511.7188);
    ASSERT_TRUE(Plan(link, 10'000'000, 0));
    EXPECT_EQ(link.PointCnt, 466);
    EXPECT_EQ(link.HDMode, 1);

    // The 4 kHz plan has no HD Radio path.
    link.SampleRateReq = 10'000'000;
    ASSERT_TRUE(link.SetupFFT4kHz());
    EXPECT_EQ(link.PointCnt, 2500);

    CFft util(CFftVariant::FileUtil);
    util.HDMode = 1;
    ASSERT_TRUE(Plan(util, 10'000'000, 1));
    EXPECT_EQ(util.PointCnt, 2000);
}

TEST(FftTransform, MatchesDirectDftAtNonSmoothAndSmallSizes)
{
    CFft fft;
    ASSERT_TRUE(Plan(fft, 10'000'000, 0));  // 3334 = 2 x 1667
    ASSERT_EQ(fft.PointCnt, 3334);
    EXPECT_LT(TransformError(fft, 0.3), 1e-9);
    EXPECT_LT(TransformError(fft, 0.5, true), 1e-9);

    fft.HDMode = 1;
    ASSERT_TRUE(Plan(fft, 10'000'000, 3));  // HD Radio path, 116 points
    ASSERT_EQ(fft.PointCnt, 116);
    EXPECT_LT(TransformError(fft, 1.1), 1e-9);
    EXPECT_LT(TransformError(fft, 1.3, true), 1e-9);
}

TEST(FftTransform, BinCentredFullScaleToneReadsTheFlatTopMean)
{
    // Windowed with the flat-top window, a tone at a bin centre keeps the window's
    // mean as its gain: 20 log10(1.414 x 0.21557895) dB of full scale.
    CFft fft(CFftVariant::FileUtil);
    ASSERT_TRUE(Plan(fft, 10'000'000, 1));
    const std::int32_t n = fft.PointCnt;
    const std::int32_t bin = 100;
    const double amplitude = 32767.0;
    for (std::int32_t k = 0; k < n; ++k) {
        const auto v = std::polar(amplitude, 2.0 * kPi * bin * k / n);
        fft.Buffer[k][0] = v.real() * fft.Window[k];
        fft.Buffer[k][1] = v.imag() * fft.Window[k];
    }
    ASSERT_TRUE(fft.Execute());
    const double scale = std::ldexp(1.0, -15) / n;
    const double level =
        20.0 * std::log10(std::hypot(fft.Buffer[bin][0] * scale, fft.Buffer[bin][1] * scale) * 1.414);
    EXPECT_NEAR(level, 20.0 * std::log10(1.414 * 0.21557895 * amplitude / 32768.0), 0.01);
    EXPECT_NEAR(level, -10.32, 0.05);
}

TEST(FftEngines, TwoEnginesStayCorrectWhenOneIsReplannedAndDestroyed)
{
    CFft b;
    ASSERT_TRUE(Plan(b, 10'000'000, 0));
    {
        CFft a;
        ASSERT_TRUE(Plan(a, 30'000'000, 1));
        ASSERT_TRUE(Plan(a, 10'000'000, 2));
        EXPECT_LT(TransformError(a, 0.7), 1e-9);
    }
    EXPECT_LT(TransformError(b, 0.2), 1e-9);
}

TEST(FftEngines, ReplansOnTwoThreadsAtOnceKeepBothCorrect)
{
    CFft a;
    CFft b;
    auto churn = [](CFft& fft, std::uint32_t rate) {
        for (int i = 0; i < 200; ++i) {
            Plan(fft, rate, i % 4, i % 2 == 0 ? WINDOW_FLATTOP : WINDOW_BLACKMAN);
            fft.Execute();
        }
        Plan(fft, rate, 3);
    };
    std::thread ta(churn, std::ref(a), 10'000'000u);
    std::thread tb(churn, std::ref(b), 2'500'000u);
    ta.join();
    tb.join();
    ASSERT_EQ(a.PointCnt, 500);
    ASSERT_EQ(b.PointCnt, 126);
    EXPECT_LT(TransformError(a, 0.1), 1e-9);
    EXPECT_LT(TransformError(b, 0.4), 1e-9);
    EXPECT_LT(TransformError(a, 0.2, true), 1e-9);
    EXPECT_LT(TransformError(b, 0.3, true), 1e-9);
}

TEST(FftWindow, WindowChangeKeepsPointsAndSwitchesCorrection)
{
    CFft fft;
    ASSERT_TRUE(Plan(fft, 10'000'000, 1, WINDOW_FLATTOP));
    EXPECT_EQ(fft.PointCnt, 2000);
    EXPECT_DOUBLE_EQ(fft.WindowCorrDB, 5.8);
    const std::int32_t n = fft.PointCnt - 1;
    const double flatMid = fft.Window[1000];
    EXPECT_NEAR(flatMid, 1.0, 1e-3);  // the flat-top window peaks near 1 in the middle

    ASSERT_TRUE(Plan(fft, 10'000'000, 1, WINDOW_BLACKMAN));
    EXPECT_EQ(fft.PointCnt, 2000);
    EXPECT_DOUBLE_EQ(fft.WindowCorrDB, 11.5);
    const double i = 250.0;
    EXPECT_DOUBLE_EQ(fft.Window[250],
                     0.42 - 0.5 * std::cos(6.283185307 * i / n) + 0.08 * std::cos(12.566370614 * i / n));
    EXPECT_NEAR(fft.Window[0], 0.0, 1e-12);
    EXPECT_NEAR(fft.Window[1999], fft.Window[0], 1e-8);
    for (int k = 0; k < fft.PointCnt; ++k) {  // the frame path's copy with each value twice
        ASSERT_EQ(fft.WindowPairs[2 * k], fft.Window[k]) << k;
        ASSERT_EQ(fft.WindowPairs[2 * k + 1], fft.Window[k]) << k;
    }

    // An unknown window type leaves both the table and the correction.
    const double before = fft.Window[250];
    ASSERT_TRUE(Plan(fft, 10'000'000, 1, static_cast<WINDOW_TYPE_e>(7)));
    EXPECT_DOUBLE_EQ(fft.Window[250], before);
    EXPECT_DOUBLE_EQ(fft.WindowPairs[500], before);
    EXPECT_DOUBLE_EQ(fft.WindowCorrDB, 11.5);
}

TEST(FftRefusal, UnusablePointCountsKeepTheOldPlanAndReport)
{
    struct Refused {
        const char* what;
        std::uint32_t rate;
        std::int32_t rbw;
        int hdMode;
        double hdRate;
    };
    const Refused cases[] = {
        {"RBW index 4", 10'000'000, 4, 0, 0.0},
        {"mode 7 minimum rate", 1000, 0, 0, 0.0},
        {"rate from a play file", 100'000'000, 0, 0, 0.0},  // 33334 points
        {"largest rate", 0xFFFFFFFFu, 0, 0, 0.0},
        {"HD rate from a receiver", 10'000'000, 0, 1, 10e6},
        {"HD rate not a number", 10'000'000, 0, 1, NAN},
        {"negative HD rate", 10'000'000, 1, 1, -46511.7188},
        {"infinite HD rate", 10'000'000, 1, 1, INFINITY},
    };
    std::vector<std::string> errors;
    CFft fft;
    fft.SetErrorCallback([&](const std::string& text) { errors.push_back(text); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fft.HDMode = 0;
        ASSERT_TRUE(Plan(fft, 10'000'000, 1));
        const fftw_plan oldPlan = fft.Plan;
        const fftw_plan oldToOutput = fft.PlanToOutput;
        errors.clear();
        fft.HDMode = c.hdMode;
        fft.HDRate = c.hdRate;
        EXPECT_FALSE(Plan(fft, c.rate, c.rbw, WINDOW_BLACKMAN));
        EXPECT_EQ(fft.Plan, oldPlan);
        EXPECT_EQ(fft.PlanToOutput, oldToOutput);
        EXPECT_EQ(fft.PointCnt, 2000);
        EXPECT_EQ(fft.FrameBytes, 8000);
        EXPECT_EQ(fft.SampleRate, 10'000'000u);
        EXPECT_EQ(fft.ResBW, QR_RBW_5KHZ);
        EXPECT_DOUBLE_EQ(fft.WindowCorrDB, 5.8);
        EXPECT_EQ(fft.ReplanPending, 0);  // not retried on every frame
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("FFT plan refused"), std::string::npos);
        EXPECT_LT(TransformError(fft, 0.5), 1e-9);  // the old plan still works
    }

    // Before any plan a refusal leaves none, and nothing runs.
    CFft fresh;
    EXPECT_FALSE(Plan(fresh, 1000, 0));
    EXPECT_FALSE(fresh.HasPlan());
    EXPECT_FALSE(fresh.Execute());
    EXPECT_FALSE(fresh.ExecuteToOutput());

    // The utility has no 4 kHz plan, and its set-up gives no points above index 3.
    CFft util(CFftVariant::FileUtil);
    int utilErrors = 0;
    util.SetErrorCallback([&](const std::string&) { ++utilErrors; });
    EXPECT_FALSE(util.SetupFFT4kHz());
    EXPECT_FALSE(Plan(util, 10'000'000, 4));
    EXPECT_EQ(util.PointCntNew, 0);
    EXPECT_EQ(utilErrors, 2);
}

TEST(FftSettings, UnitAndSpectralInversionRequests)
{
    CFft fft;
    EXPECT_EQ(fft.UnitChangePending, 1);
    const struct {
        Power_Unit_dB_e unit;
        std::int32_t offset;
    } units[] = {{POWER_UNIT_DBMV, 47}, {POWER_UNIT_DBUV, 107}, {POWER_UNIT_DBM, 0}, {static_cast<Power_Unit_dB_e>(5), 0}};
    for (const auto& u : units) {
        fft.UnitdBReq = u.unit;
        fft.UnitChangePending = 1;
        fft.ApplyUnitRequest();
        EXPECT_EQ(fft.UnitdB, u.unit);
        EXPECT_EQ(fft.UnitOffset, u.offset);  // an unknown unit keeps the last offset
        EXPECT_EQ(fft.UnitChangePending, 0);
    }
    fft.SpectInvReq = 1;
    fft.SpectInvPending = 1;
    fft.ApplySpectInvRequest();
    EXPECT_EQ(fft.SpectInv, 1);
    EXPECT_EQ(fft.SpectInvPending, 0);
}
