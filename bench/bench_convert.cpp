// One frame's spectrum conversion at every point count: the link's FFTConvertDBm
// (window, transform, levels in the power unit, lowest frequency first) against the
// bare transform of the same N, both the engine's in-place plan and the out-of-place
// one that FFTConvertDBm runs, and, for comparison, the conversion as it was written
// before, with std::log10 per bin. Each iteration first loads a fresh frame of samples
// into the transform buffer, as the frame path does, outside the timed part; only the
// call itself is timed. After the runs a table gives the times, the ratio to the
// out-of-place transform (the one FFTConvertDBm really runs; goal: at most 1.5 at
// every N), the largest difference from the exact formula and the heap allocations
// per frame, with the sizes where FFTW's own transform allocates marked.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "BenchAllocCounter.h"
#include "BenchPointCounts.h"
#include "BenchText.h"
#include "QuorelMFC/CQuorelMFC.h"

using namespace qr;
using namespace qrbench;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kCompensationDBm = -9.4;  // capture mode without calibration
constexpr double kSilentLevelDB = -200.0;
constexpr double kLevelReference = 1.414 / 0.2236;

enum class Kind { Bare, BareToOutput, Convert, Log10 };

// A row's time per frame: the median frame of each run, the lowest of the runs. A frame
// takes microseconds, so the machine's other work lands on few of them and the median
// passes them over; and that work only ever adds time.
struct Result {
    std::int64_t iterations = 0;  // of the runs kept; warm-up runs have fewer
    double microseconds = 0;
    double allocationsPerFrame = 0;
    double maxErrorDB = std::numeric_limits<double>::quiet_NaN();
};
std::map<std::pair<Kind, std::int64_t>, Result> g_Results;
// Every frame's time of the run under way; reserved once, so that keeping them
// allocates nothing while allocations are counted.
constexpr std::size_t kMaxFramesKept = 1u << 21;
std::vector<double> g_FrameSeconds;

// A tone with noise, as 16-bit samples, in the order FftBuf holds them.
std::vector<double> FrameSamples(std::int32_t n) {
    std::vector<double> samples(2 * static_cast<std::size_t>(n));
    std::uint32_t state = 7;
    for (std::int32_t k = 0; k < n; ++k) {
        state = state * 1664525u + 1013904223u;
        const int noise = static_cast<int>(state >> 24) - 128;
        samples[2 * k] = static_cast<std::int16_t>(8000 * std::cos(0.3 * k) + noise);
        samples[2 * k + 1] = static_cast<std::int16_t>(8000 * std::sin(0.3 * k) - noise);
    }
    return samples;
}

// A link with the row's plan and a frame to convert.
struct Setup {
    std::unique_ptr<CQuorelMFC> link = std::make_unique<CQuorelMFC>(LinkConfig{});
    std::vector<double> samples;
    std::int32_t n = 0;

    bool Make(benchmark::State& state) {
        const PlanCase* how = FindPlan(state.range(0));
        n = static_cast<std::int32_t>(state.range(0));
        if (how == nullptr || !SetupPlan(link->m_QrCC.Fft, *how, n)) {
            state.SkipWithError("no plan for this point count");
            return false;
        }
        link->m_QrUC.CompensationDBm = kCompensationDBm;
        samples = FrameSamples(n);
        return true;
    }
    void Load() { std::copy(samples.begin(), samples.end(), &link->m_QrUC.FftBuf[0][0]); }
};

// The conversion as it was written before: std::log10 of every scaled bin.
void ConvertWithLog10(CQuorelMFC& link, std::vector<double>& out) {
    CFft& fft = link.m_QrCC.Fft;
    fftw_complex* buf = link.m_QrUC.FftBuf;
    const std::int32_t n = fft.PointCnt;
    for (std::int32_t k = 0; k < n; ++k) {
        buf[k][0] *= fft.Window[k];
        buf[k][1] *= fft.Window[k];
    }
    fft.Execute();
    const double reference = 20.0 * std::log10(kLevelReference);
    const double comp = link.m_QrUC.CompensationDBm;
    const std::int32_t half = n / 2;
    for (std::int32_t k = 0; k < n; ++k) {
        const double re = buf[k][0] / n / 32768.0;
        const double im = buf[k][1] / n / 32768.0;
        double level = 10.0 * std::log10(re * re + im * im) + reference;
        if (!(level >= kSilentLevelDB)) level = kSilentLevelDB;
        out[k < half ? k + half : k - half] = ((level - fft.WindowCorrDB) + comp + fft.UnitOffset) * 1.0;
    }
}

// Largest difference between SpectrumDBm and the exact formula over the transform
// that FFTConvertDBm left in the engine's output.
double MaxErrorDB(const CQuorelMFC& link) {
    const CFft& fft = link.m_QrCC.Fft;
    const fftw_complex* buf = fft.Output;
    const std::int32_t n = fft.PointCnt, half = n / 2;
    double worst = 0;
    for (std::int32_t k = 0; k < n; ++k) {
        const double a = std::hypot(buf[k][0] / n / 32768.0, buf[k][1] / n / 32768.0);
        double level = 20.0 * std::log10(a * kLevelReference);
        if (!(level >= kSilentLevelDB)) level = kSilentLevelDB;
        const double exact = (level - fft.WindowCorrDB) + link.m_QrUC.CompensationDBm + fft.UnitOffset;
        worst = std::max(worst, std::fabs(link.m_QrUC.SpectrumDBm[k < half ? k + half : k - half] - exact));
    }
    return worst;
}

template <typename Op>
void TimeFrames(benchmark::State& state, Setup& setup, Kind kind, Op op) {
    g_FrameSeconds.clear();
    const std::uint64_t allocationsBefore = HeapAllocations();
    for (auto _ : state) {
        setup.Load();
        const auto start = Clock::now();
        op();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (g_FrameSeconds.size() < g_FrameSeconds.capacity()) g_FrameSeconds.push_back(seconds);
        benchmark::ClobberMemory();
    }
    const std::uint64_t allocations = HeapAllocations() - allocationsBefore;
    const double frames = static_cast<double>(state.iterations());
    if (g_FrameSeconds.empty()) return;
    const auto middle = g_FrameSeconds.begin() + static_cast<std::ptrdiff_t>(g_FrameSeconds.size() / 2);
    std::nth_element(g_FrameSeconds.begin(), middle, g_FrameSeconds.end());
    const double microseconds = *middle * 1e6;
    const double allocationsPerFrame = static_cast<double>(allocations) / frames;
    Result& r = g_Results[{kind, setup.n}];
    if (state.iterations() > r.iterations || (state.iterations() == r.iterations && microseconds < r.microseconds)) {
        r.iterations = state.iterations();
        r.microseconds = microseconds;
        r.allocationsPerFrame = allocationsPerFrame;
    }
    state.counters["allocs_per_frame"] = allocationsPerFrame;
    state.SetItemsProcessed(state.iterations());
}

void BM_BareTransform(benchmark::State& state) {
    Setup setup;
    if (!setup.Make(state)) return;
    CFft& fft = setup.link->m_QrCC.Fft;
    TimeFrames(state, setup, Kind::Bare, [&] { fft.Execute(); });
}

void BM_BareTransformToOutput(benchmark::State& state) {
    Setup setup;
    if (!setup.Make(state)) return;
    CFft& fft = setup.link->m_QrCC.Fft;
    TimeFrames(state, setup, Kind::BareToOutput, [&] { fft.ExecuteToOutput(); });
}

void BM_FFTConvertDBm(benchmark::State& state) {
    Setup setup;
    if (!setup.Make(state)) return;
    TimeFrames(state, setup, Kind::Convert, [&] { setup.link->FFTConvertDBm(1.0); });
    setup.Load();
    setup.link->FFTConvertDBm(1.0);
    const double error = MaxErrorDB(*setup.link);
    Result& r = g_Results[{Kind::Convert, setup.n}];
    r.maxErrorDB = std::isnan(r.maxErrorDB) ? error : std::max(r.maxErrorDB, error);
    state.counters["max_err_dB"] = error;
}

void BM_Log10Conversion(benchmark::State& state) {
    Setup setup;
    if (!setup.Make(state)) return;
    std::vector<double> out(static_cast<std::size_t>(setup.n));
    TimeFrames(state, setup, Kind::Log10, [&] { ConvertWithLog10(*setup.link, out); });
}

const Result* Find(Kind kind, std::int64_t n) {
    const auto it = g_Results.find({kind, n});
    return it == g_Results.end() ? nullptr : &it->second;
}

void PrintTable() {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    auto us = [](const Result* r) { return r != nullptr ? r->microseconds : kNone; };
    auto allocs = [](const Result* r) { return r != nullptr ? r->allocationsPerFrame : kNone; };
    std::printf("\nPer frame, microseconds: the median frame of the fastest repetition. ratio = FFTConvertDBm / the out-of-place\n"
                "transform it runs (goal: at most 1.5 at every N). Allocations per frame of the FFTConvertDBm call\n"
                "and of the bare out-of-place transform; \"FFTW allocates\" marks the sizes where FFTW's own\n"
                "transform allocates on every run, which the conversion then inherits. The in-place transform\n"
                "and the std::log10 way are for comparison.\n");
    std::printf("%s%s%s%s%s%s%s%s%s%s%s\n", Cell("N", 6).c_str(), Cell("FFTConvertDBm", 15).c_str(),
                Cell("out-of-place", 14).c_str(), Cell("ratio", 7).c_str(), Cell("max err dB", 12).c_str(),
                Cell("allocs conv", 13).c_str(), Cell("allocs FFT", 12).c_str(), Cell("", 16).c_str(),
                Cell("in place", 10).c_str(), Cell("std::log10 way", 16).c_str(), Cell("ratio", 7).c_str());
    for (const auto& row : kPointCounts) {
        const Result* bare = Find(Kind::Bare, row.n);
        const Result* toOutput = Find(Kind::BareToOutput, row.n);
        const Result* conv = Find(Kind::Convert, row.n);
        const Result* log10 = Find(Kind::Log10, row.n);
        if (!bare && !toOutput && !conv && !log10) continue;
        // Whole allocations on every run, not the odd one the benchmark's own books make.
        constexpr double kEveryFrame = 0.5;
        const bool fftwAllocates = toOutput != nullptr && toOutput->allocationsPerFrame >= kEveryFrame;
        std::printf("%s%s%s%s%s%s%s%s%s%s%s\n", Cell(row.n, 6, 0).c_str(), Cell(us(conv), 15, 2).c_str(),
                    Cell(us(toOutput), 14, 2).c_str(), Cell(us(conv) / us(toOutput), 7, 2).c_str(),
                    Cell(conv ? conv->maxErrorDB : kNone, 12, 1, std::chars_format::scientific).c_str(),
                    Cell(allocs(conv), 13, 2).c_str(), Cell(allocs(toOutput), 12, 2).c_str(),
                    Cell(fftwAllocates ? "FFTW allocates" : "", 16).c_str(), Cell(us(bare), 10, 2).c_str(),
                    Cell(us(log10), 16, 2).c_str(), Cell(us(log10) / us(toOutput), 7, 2).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Row by row, so that the machine's load at any one time falls on all four alike.
    constexpr int kRepetitions = 5;
    constexpr double kMinSecondsPerRepetition = 0.1;
    for (const auto& row : kPointCounts) {
        const struct {
            const char* name;
            void (*run)(benchmark::State&);
        } kinds[] = {{"BM_BareTransform", BM_BareTransform},
                     {"BM_BareTransformToOutput", BM_BareTransformToOutput},
                     {"BM_FFTConvertDBm", BM_FFTConvertDBm},
                     {"BM_Log10Conversion", BM_Log10Conversion}};
        for (const auto& kind : kinds) {
            benchmark::RegisterBenchmark(kind.name, kind.run)
                ->ArgName("N")
                ->Arg(row.n)
                ->UseManualTime()
                ->MinTime(kMinSecondsPerRepetition)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    g_FrameSeconds.reserve(kMaxFramesKept);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
