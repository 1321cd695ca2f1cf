// Fragments in, spectrum out: the time the link's processing thread spends on one
// stream frame (reassembly, sample split, window, transform, conversion, optional
// averaging) for every point count in use. The spectrum message goes to no window,
// so only the library's own work is timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchPointCounts.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"

using namespace qr;
using namespace qrbench;

namespace {

constexpr WndHandle kSomeTriggerWindow = 1;  // any registered window selects the 4 kHz plan
constexpr std::size_t kFragmentBytes = 1024;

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
    const PlanCase* how = FindPlan(state.range(0));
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

void AllPointCountsWithAveraging(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"N", "avg"});
    for (std::int64_t avg : {0, 1}) {
        for (const auto& c : kPointCounts) bench->Args({c.n, avg});
    }
}

}  // namespace

BENCHMARK(BM_FragmentsToSpectrum)->Apply(AllPointCountsWithAveraging)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
