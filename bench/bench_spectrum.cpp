// Fragments in, spectrum out: the time the link's processing thread spends on one
// stream frame (reassembly, sample split, window, transform, conversion, optional
// averaging) for every point count in use. The spectrum message goes to no window,
// so only the library's own work is timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"

using namespace qr;

namespace {

struct PlanCase {
    std::uint32_t rate;
    std::int32_t rbw;
    bool hd;
    bool fourKHz;
};

constexpr double kHDRate = 46511.7188;
constexpr WndHandle kSomeTriggerWindow = 1;  // any registered window selects the 4 kHz plan
constexpr std::size_t kFragmentBytes = 1024;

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

const PlanCase* Find(std::int64_t n) {
    for (const auto& c : kCases) {
        if (c.n == n) return &c.how;
    }
    return nullptr;
}

// One frame of a tone and some noise, cut into numbered fragments.
std::vector<_QrPacket_t> FrameFragments(std::int32_t n) {
    std::vector<std::uint8_t> frame(4 * static_cast<std::size_t>(n));
    std::uint32_t state = 7;
    for (std::int32_t k = 0; k < n; ++k) {
        state = state * 1664525u + 1013904223u;
        const int noise = static_cast<int>(state >> 24) - 128;
        const double phase = 0.3 * k;
        PutLE16(&frame[4 * k], static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::cos(phase) + noise)));
        PutLE16(&frame[4 * k + 2], static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(phase) - noise)));
    }
    std::vector<_QrPacket_t> out;
    for (std::size_t at = 0; at < frame.size(); at += kFragmentBytes) {
        _QrPacket_t p;
        p.CmdId = CMD_STREAM_CAPTURE;
        p.SubId = static_cast<std::uint32_t>(RW_FRAGMENT_FIRST + at / kFragmentBytes);
        p.Length = kFragmentBytes;
        std::copy_n(frame.begin() + at, std::min(kFragmentBytes, frame.size() - at), p.Payload.begin());
        out.push_back(p);
    }
    return out;
}

void Feed(CQuorelMFC& link, const std::vector<_QrPacket_t>& fragments) {
    for (const auto& p : fragments) link.ProcessRxCmd(QR_CTRL_RX, &p);
}

// Arg 0: N; arg 1: averaging type (0 none, 1 exponential).
void BM_FragmentsToSpectrum(benchmark::State& state) {
    const PlanCase* how = Find(state.range(0));
    CQuorelMFC link(LinkConfig{});
    _QrCtrlCtx_t* cc = link.GetQrCCPtr();
    if (how == nullptr) {
        state.SkipWithError("no plan for this point count");
        return;
    }
    if (how->hd) {
        link.HDRadio_SetQrFFTSetPoint(kHDRate, how->rbw, WINDOW_FLATTOP);
    } else {
        if (how->fourKHz) link.SetRFTriggerWindowHandle(kSomeTriggerWindow);
        link.SetQrFFTSetPoint(how->rate, how->rbw, WINDOW_FLATTOP);
    }
    link.SetAverageType(static_cast<std::int32_t>(state.range(1)), 10);
    const auto fragments = FrameFragments(static_cast<std::int32_t>(state.range(0)));
    Feed(link, fragments);  // builds the plan and applies the settings, outside the timing
    if (cc->Fft.PointCnt != state.range(0) || !cc->Fft.HasPlan()) {
        state.SkipWithError("the link made another plan");
        return;
    }
    for (auto _ : state) {
        Feed(link, fragments);
        benchmark::DoNotOptimize(link.GetQrUCPtr()->SpectrumDBm[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());  // frames
    state.SetBytesProcessed(state.iterations() * 4 * state.range(0));
    state.counters["fragments"] = static_cast<double>(fragments.size());
}

void AllPointCounts(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"N", "avg"});
    for (std::int64_t avg : {0, 1}) {
        for (const auto& c : kCases) bench->Args({c.n, avg});
    }
}

}  // namespace

BENCHMARK(BM_FragmentsToSpectrum)->Apply(AllPointCounts)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
