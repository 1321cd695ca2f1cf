// The point counts the FFT engine makes in use, each with one way to reach it, shared
// by the benchmark programs so that their tables line up row by row.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include <CFft.h>

namespace qrbench {

struct PlanCase {
    std::uint32_t rate;
    std::int32_t rbw;
    bool hd;       // HD Radio path at its default rate
    bool fourKHz;  // the 4 kHz plan of the RF-trigger masks
};

inline constexpr double kHDRate = 46511.7188;

// Each distinct N of the point-count table.
inline constexpr struct {
    std::int32_t n;
    PlanCase how;
} kPointCounts[] = {
    {116, {0, 3, true, false}},             {156, {0, 2, true, false}},
    {234, {0, 1, true, false}},             {466, {0, 0, true, false}},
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

inline const PlanCase* FindPlan(std::int64_t n) {
    for (const auto& c : kPointCounts) {
        if (c.n == n) return &c.how;
    }
    return nullptr;
}

// Makes the engine's plan for one row; true when it has exactly that point count.
inline bool SetupPlan(qr::CFft& fft, const PlanCase& how, std::int32_t n) {
    fft.HDMode = how.hd ? 1 : 0;
    fft.HDRate = kHDRate;
    fft.SampleRateReq = how.rate;
    fft.ResBWReq = static_cast<qr::_QrResBWType_e>(how.rbw);
    fft.ReplanPending = 1;
    const bool planned = how.fourKHz ? fft.SetupFFT4kHz() : fft.SetupFFT();
    return planned && fft.PointCnt == n;
}

inline void AllPointCounts(benchmark::internal::Benchmark* bench) {
    bench->ArgName("N");
    for (const auto& c : kPointCounts) bench->Arg(c.n);
}

}  // namespace qrbench
