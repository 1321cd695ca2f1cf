// Rendering cost of the graph library, loaded with dlopen as the programs load it.
//
// One render = DravinGraph_Render (the frame is drawn) plus the host's repaint (the frame
// reaches the window), i.e. what one graph costs the GUI thread. The live spectrum is
// 23,334 points into a 1600 x 900 widget; the tick renders all five graphs in the main
// frame's order (spectrum, I, Q, power, GPS), each in its own 1600 x 900 widget. Goal:
// one spectrum under 2 ms, so that a 200 ms tick stays under 5 % of one core.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "GraphLibrary.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr int kSpectrumPoints = 23334;
constexpr int kIQPoints = 30720;
constexpr int kIQShown = 3276;
constexpr int kPowerSeconds = 1000;
constexpr int kGpsPoints = 3600;
constexpr int kFrames = 8;
constexpr double kCentreHz = 474e6;
constexpr double kSpanHz = 8e6;
constexpr float kTickSeconds = 0.2f;
constexpr int kRepetitions = 7;      // the table shows the median of these runs
constexpr double kMinSeconds = 0.3;  // per run

GraphLibrary& Lib() {
    static GraphLibrary* lib = new GraphLibrary(DRAVIN_GRAPH_LIBRARY);
    return *lib;
}

// Spectrum frames with a noise floor and a few carriers; cycled so every render sees
// new data as on a live receiver.
std::vector<std::vector<double>> SpectrumFrames() {
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 2.5);
    std::vector<std::vector<double>> frames(kFrames, std::vector<double>(kSpectrumPoints));
    for (int k = 0; k < kFrames; ++k) {
        for (int i = 0; i < kSpectrumPoints; ++i) {
            const double f = static_cast<double>(i) / kSpectrumPoints - 0.5;
            double level = -104.0 + noise(rng);
            if (std::fabs(f + 0.05) < 0.24) level = std::max(level, -68.0 + noise(rng) * 0.3);
            const double cw = (f - 0.32) * 2000.0;
            level = std::max(level, -38.0 - cw * cw);
            frames[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = level;
        }
    }
    return frames;
}

class Graphs {
public:
    Graphs() {
        GraphLibrary& lib = Lib();
        const struct {
            int graph;
            const char* design;
        } setup[] = {{0, "Spectrum.dgd"}, {1, "Power.dgd"}, {2, "GPS.dgd"}, {3, "IQData.dgd"}, {4, "IQData.dgd"}};
        for (const auto& s : setup) {
            hosts_[s.graph] = std::make_unique<QWidget>();
            hosts_[s.graph]->resize(kWidth, kHeight);
            hosts_[s.graph]->show();
            lib.Init(s.graph, hosts_[s.graph].get(), kWidth, kHeight);
            lib.LoadInfoFromFile(s.graph, s.design);
            lib.SetTextFont(s.graph, "Arial", 10);
        }
        SetUpSpectrum();
        SetUpPower();
        SetUpGps();
        SetUpIQ();
        for (int g = 0; g < dravin::kGraphInstanceCount; ++g) Render(g);
    }
    ~Graphs() {
        for (int g = 0; g < dravin::kGraphInstanceCount; ++g) Lib().Free(g);
    }

    void Render(int g) {
        Lib().Render(g, kTickSeconds);
        hosts_[g]->repaint();
    }
    void NextSpectrum() {
        const std::vector<double>& f = frames_[static_cast<std::size_t>(next_++ % kFrames)];
        Lib().SetData(0, 0, f.data(), kSpectrumPoints, kSpectrumPoints * 8, 0);
    }
    void SetHoldsAndMask(bool on) {
        GraphLibrary& lib = Lib();
        GraphDataInfo_t data;
        lib.GetDataInfo(0, &data);
        data.nMaxHold = on ? -1 : 0;
        data.nMinHold = on ? -1 : 0;
        lib.SetDataInfo(0, &data);
        lib.SetMaskLayerVisible(0, on ? -1 : 0);
        lib.SetMode(0, on ? dravin::kModeMarker : dravin::kMode2D);
    }

private:
    void SetUpSpectrum() {
        GraphLibrary& lib = Lib();
        GraphDataInfo_t data;
        lib.GetDataInfo(0, &data);
        data.nPointCount = kSpectrumPoints;
        data.dXStart = kCentreHz - kSpanHz / 2;
        data.dXEnd = kCentreHz + kSpanHz / 2;
        lib.SetDataInfo(0, &data);
        GraphDesignInfo_t look;
        lib.GetDesignInfo(0, &look);
        look.nFirstPoint = 0;
        look.nLastPoint = kSpectrumPoints - 1;
        lib.SetDesignInfo(0, &look);
        lib.SetCustomText(0, 9, "Range:-20 dBm");
        std::vector<float> mask(kSpectrumPoints, -60.0f);
        lib.SetMaskLayer(0, mask.data(), kSpectrumPoints);
        lib.SetMarkCount(0, 4);
        for (int m = 0; m < 4; ++m) lib.SetMarkPosition(0, 0, m, 3000 + 5000 * m);
        for (int id = 11; id <= 14; ++id) lib.SetCustomTextVisible(0, id, -1);
        NextSpectrum();
    }
    void SetUpPower() {
        GraphLibrary& lib = Lib();
        lib.AddNewLayer(1, 1, 0x7FFF0000);
        lib.SetMode(1, dravin::kModeMarker);
        for (int s = 0; s < kPowerSeconds; ++s) {
            const dravin::PowerPoint p{static_cast<float>(-40.0 + 10.0 * std::sin(s / 60.0)), s * 1000};
            lib.SetData(1, 0, &p, 1, sizeof p, 1);
            if (s < kPowerSeconds / 2) lib.SetData(1, 1, &p, 1, sizeof p, 1);
        }
        lib.TimeMark(1, 0, kPowerSeconds / 2 * 1000);
        lib.SetMarkVisible(1, 1, -1);
    }
    void SetUpGps() {
        GraphLibrary& lib = Lib();
        lib.SetMode(2, dravin::kModeMarker);
        for (int s = 0; s < kGpsPoints; ++s) {
            const double a = 6.283185307 * s / kGpsPoints;
            const dravin::GpsPoint p{static_cast<float>(121.47 + 0.02 * std::cos(a)),
                                     static_cast<float>(31.23 + 0.015 * std::sin(2 * a)), s * 1000};
            lib.IfOutThenToCenter(2, p.x, p.y);
            lib.SetData(2, 0, &p, 1, sizeof p, 1);
        }
        lib.TimeMark(2, 0, kGpsPoints / 3 * 1000);
    }
    void SetUpIQ() {
        GraphLibrary& lib = Lib();
        std::vector<int16_t> samples(kIQPoints);
        for (int g : {3, 4}) {
            for (int n = 0; n < kIQPoints; ++n) {
                samples[static_cast<std::size_t>(n)] = static_cast<int16_t>(20000.0 * std::sin(0.07 * n + g));
            }
            GraphDesignInfo_t look;
            lib.GetDesignInfo(g, &look);
            look.nLastPoint = kIQShown;
            lib.SetDesignInfo(g, &look);
            lib.SetData(g, 0, samples.data(), kIQPoints, kIQPoints * 2, 0);
        }
    }

    std::unique_ptr<QWidget> hosts_[dravin::kGraphInstanceCount];
    std::vector<std::vector<double>> frames_ = SpectrumFrames();
    int next_ = 0;
};

void Timed(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinTime(kMinSeconds);
}

Graphs& TheGraphs() {
    static Graphs* graphs = new Graphs();
    return *graphs;
}

// The spectrum as the 200 ms tick renders it (no new data since the last render).
void BM_SpectrumRender(benchmark::State& state) {
    Graphs& g = TheGraphs();
    g.SetHoldsAndMask(false);
    for (auto _ : state) g.Render(0);
}
BENCHMARK(BM_SpectrumRender)->Apply(Timed);

// A new frame arrives and is drawn at once, as the spectrum handler does.
void BM_SpectrumNewFrame(benchmark::State& state) {
    Graphs& g = TheGraphs();
    g.SetHoldsAndMask(false);
    for (auto _ : state) {
        g.NextSpectrum();
        g.Render(0);
    }
}
BENCHMARK(BM_SpectrumNewFrame)->Apply(Timed);

// The busiest 2-D picture: max and min hold, mask line, four markers.
void BM_SpectrumHoldsMaskMarkers(benchmark::State& state) {
    Graphs& g = TheGraphs();
    g.SetHoldsAndMask(true);
    for (auto _ : state) {
        g.NextSpectrum();
        g.Render(0);
    }
    g.SetHoldsAndMask(false);
}
BENCHMARK(BM_SpectrumHoldsMaskMarkers)->Apply(Timed);

// 3-D mode: trace, one new waterfall row and the waterfall blit.
void BM_SpectrumWaterfall(benchmark::State& state) {
    Graphs& g = TheGraphs();
    Lib().SetMode(0, dravin::kMode3D);
    for (auto _ : state) {
        g.NextSpectrum();
        g.Render(0);
    }
    Lib().SetMode(0, dravin::kMode2D);
}
BENCHMARK(BM_SpectrumWaterfall)->Apply(Timed);

// Each graph alone, as the tick renders it (argument: 1 power, 2 GPS, 3 I, 4 Q).
void BM_GraphRender(benchmark::State& state) {
    Graphs& g = TheGraphs();
    const int graph = static_cast<int>(state.range(0));
    for (auto _ : state) g.Render(graph);
}
BENCHMARK(BM_GraphRender)->DenseRange(1, 4)->Apply(Timed);

// One 200 ms render tick over all five graphs, in the main frame's order.
void BM_RenderTickAllGraphs(benchmark::State& state) {
    Graphs& g = TheGraphs();
    g.SetHoldsAndMask(false);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int graph : {0, 3, 4, 1, 2}) g.Render(graph);
    }
    // Share of one core when the tick runs every 200 ms, in per cent.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0) {
        state.counters["core_percent"] = spent.count() / static_cast<double>(state.iterations()) / kTickSeconds * 100.0;
    }
}
BENCHMARK(BM_RenderTickAllGraphs)->Apply(Timed);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!Lib().Loaded() || !Lib().Missing().empty()) {
        std::fprintf(stderr, "graph library: %s%s\n", Lib().Error().c_str(), Lib().Missing().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
