// Time of one transform through the engine and of one replan (new plan made, old one
// destroyed, window rebuilt) for every point count the engine makes in use.
#include <benchmark/benchmark.h>

#include <CFft.h>

#include <cmath>
#include <cstdint>

#include "BenchPointCounts.h"

using namespace qr;
using namespace qrbench;

namespace {

// Finds the plan recipe for the point count in range(0) and builds it; on failure it marks the run
// skipped and returns false, so the caller leaves before its timing loop.
bool Prepare(benchmark::State& state, CFft& fft)
{
    const PlanCase* how = FindPlan(state.range(0));
    if (how == nullptr || !SetupPlan(fft, *how, static_cast<std::int32_t>(state.range(0)))) {
        state.SkipWithError("no plan for this point count");
        return false;
    }
    // A tone of amplitude 1000 stepping 0.01 rad per point, so timing starts from nonzero data.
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
        // Keeps the compiler from dropping a transform whose result nothing reads.
        benchmark::DoNotOptimize(fft.Buffer[0][0]);
        benchmark::ClobberMemory();
    }
    // Counts points, so the rate reads as points per second.
    state.SetItemsProcessed(state.iterations() * fft.PointCnt);
}

void BM_Replan(benchmark::State& state)
{
    CFft fft;
    if (!Prepare(state, fft)) {
        return;
    }
    // Not null here: Prepare already returned false when FindPlan found nothing.
    const PlanCase how = *FindPlan(state.range(0));
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        // Rebuilds the plan for the same N over the current one, so each iteration is one full
        // replan.
        SetupPlan(fft, how, n);
        benchmark::DoNotOptimize(fft.Plan);
    }
}

}  // namespace

BENCHMARK(BM_Transform)->Apply(AllPointCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Replan)->Apply(AllPointCounts)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
