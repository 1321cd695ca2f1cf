// One repaint of the signal tracer's strip chart during replay (the cursor moves by
// one record each time), 1600 x 300 pixels, for a 24-hour recording (86,400 records)
// against the same chart holding one record per pixel column. The per-column minimum
// and maximum are worked out once per load and width, so both repaints should cost
// about the same: goal at most 1.5 times. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "QuorelSignalTracer/TReplayChart.h"
#include "TGraphPaintBox.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 300;
constexpr int kDayRecords = 86400;
constexpr int kColumnRecords = kWidth - qst::kChartMinDragWidth + 1;  // one per pixel column
constexpr int kIterations = 400;
constexpr double kGoalRatio = 1.5;

std::vector<double> g_daySec, g_columnSec;

std::shared_ptr<std::vector<qst::TQPJFile_Data>> Records(int count) {
    auto records = std::make_shared<std::vector<qst::TQPJFile_Data>>(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        qst::TQPJFile_Data& r = (*records)[static_cast<std::size_t>(i)];
        r.fdTime = i + 1;
        r.fdPower = -80 + 30 * std::sin(i * 0.001) + (i % 17) * 0.3;
        r.fdSpeedKMH = 40 + 20 * std::sin(i * 0.0003);
        r.fdAvailable = i % 600 >= 20;
    }
    return records;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Repaints(benchmark::State& state, int count, std::vector<double>& times) {
    qst::TGraphPaintBox box;
    auto records = Records(count);
    box.SetRecords(records, qst::ComputeChartRanges(*records));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter warm(&image);  // the columns for this width, as after a load
        box.PaintChart(warm, image.size());
    }
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % count;
        box.SetPosition(position);
        const auto t0 = Clock::now();
        QPainter p(&image);
        box.PaintChart(p, image.size());
        p.end();
        const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(sec);
        times.push_back(sec);
    }
    benchmark::DoNotOptimize(image.constBits());
}

void BM_RepaintDay(benchmark::State& state) { Repaints(state, kDayRecords, g_daySec); }
void BM_RepaintOnePerColumn(benchmark::State& state) { Repaints(state, kColumnRecords, g_columnSec); }

BENCHMARK(BM_RepaintDay)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintOnePerColumn)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char name[] = "bench_tracer_chart";
    char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double day = Median(g_daySec);
    const double column = Median(g_columnSec);
    const double ratio = column > 0 ? day / column : 0;
    std::printf("\nchart %d x %d, one repaint during replay (median)\n", kWidth, kHeight);
    std::printf("%6d records (24 h):          %8.1f us\n", kDayRecords, day * 1e6);
    std::printf("%6d records (one a column):  %8.1f us\n", kColumnRecords, column * 1e6);
    std::printf("ratio: %.2f; goal (<= %.1f): %s\n", ratio, kGoalRatio,
                !g_daySec.empty() && ratio <= kGoalRatio ? "met" : "MISSED");
    return 0;
}
