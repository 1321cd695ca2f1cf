// Time of one transform through the engine and of one replan (new plan made, old one
// destroyed, window rebuilt) for every point count the engine makes in use.
#include <benchmark/benchmark.h>

#include <CFft.h>

#include <cmath>
#include <cstdint>

using namespace qr;

namespace {

struct PlanCase {
    std::uint32_t rate;
    std::int32_t rbw;
    bool hd;
    bool fourKHz;
};

// Each distinct N of the point-count table, with one way to reach it.
constexpr struct {
    std::int32_t n;
    PlanCase how;
} kCases[] = {
    {116, {0, 3, true, false}},         {156, {0, 2, true, false}},
    {234, {0, 1, true, false}},         {466, {0, 0, true, false}},
    {500, {10'000'000, 3, false, false}},   {1000, {10'000'000, 2, false, false}},
    {1500, {30'000'000, 3, false, false}},  {2000, {10'000'000, 1, false, false}},
    {2500, {10'000'000, 1, false, true}},   {3000, {30'000'000, 2, false, false}},
    {3334, {10'000'000, 0, false, false}},  {3500, {70'000'000, 3, false, false}},
    {6000, {30'000'000, 1, false, false}},  {7000, {70'000'000, 2, false, false}},
    {7500, {30'000'000, 1, false, true}},   {10000, {30'000'000, 0, false, false}},
    {12000, {60'000'000, 1, false, false}}, {14000, {70'000'000, 1, false, false}},
    {15000, {60'000'000, 1, false, true}},  {17500, {70'000'000, 1, false, true}},
    {20000, {60'000'000, 0, false, false}}, {23334, {70'000'000, 0, false, false}},
};

bool Setup(CFft& fft, const PlanCase& how)
{
    fft.HDMode = how.hd ? 1 : 0;
    fft.SampleRateReq = how.rate;
    fft.ResBWReq = static_cast<_QrResBWType_e>(how.rbw);
    fft.ReplanPending = 1;
    return how.fourKHz ? fft.SetupFFT4kHz() : fft.SetupFFT();
}

const PlanCase* Find(std::int64_t n)
{
    for (const auto& c : kCases) {
        if (c.n == n) {
            return &c.how;
        }
    }
    return nullptr;
}

bool Prepare(benchmark::State& state, CFft& fft)
{
    const PlanCase* how = Find(state.range(0));
    if (how == nullptr || !Setup(fft, *how) || fft.PointCnt != state.range(0)) {
        state.SkipWithError("no plan for this point count");
        return false;
    }
    for (std::int32_t k = 0; k < fft.PointCnt; ++k) {
        fft.Buffer[k][0] = 1000.0 * std::cos(0.01 * k);
        fft.Buffer[k][1] = 1000.0 * std::sin(0.01 * k);
    }
    return true;
}

void BM_Transform(benchmark::State& state)
{
    CFft fft;
    if (!Prepare(state, fft)) {
        return;
    }
    for (auto _ : state) {
        fft.Execute();
        benchmark::DoNotOptimize(fft.Buffer[0][0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * fft.PointCnt);
}

void BM_Replan(benchmark::State& state)
{
    CFft fft;
    if (!Prepare(state, fft)) {
        return;
    }
    const PlanCase how = *Find(state.range(0));
    for (auto _ : state) {
        Setup(fft, how);
        benchmark::DoNotOptimize(fft.Plan);
    }
}

void AllPointCounts(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("N");
    for (const auto& c : kCases) {
        bench->Arg(c.n);
    }
}

}  // namespace

BENCHMARK(BM_Transform)->Apply(AllPointCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Replan)->Apply(AllPointCounts)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
