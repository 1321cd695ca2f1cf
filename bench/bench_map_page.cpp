// The map page under an hour of logged points: 3,600 "Drive_Route" calls into the
// offscreen page, then one round trip, against as many empty script calls (also
// ending in a round trip) in the same run. Goal: at most 2 times the empty calls.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <memory>

#include "maps/CWebMapPage.h"

namespace {

constexpr int kPoints = 3600;  // one logged point a second, for an hour
constexpr int kLoadTimeoutMs = 60000;
const QString kDeadTiles = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs one script and waits for its answer: every call queued before it has run.
void RoundTrip(qrex::CWebMapPage& page) {
    bool done = false;
    page.RunScript(QStringLiteral("0"), [&](const QVariant&) { done = true; });
    WaitFor([&] { return done; }, kLoadTimeoutMs);
}

QString PointLine(int i) {
    // A slow drive north-east from 37.5 N 127 E.
    return QStringLiteral("1,%1,%2,%3,30,-45.200000,10,20,30,2019,5,8")
        .arg(QString::number(37.5 + i * 1e-5, 'f', 6), QString::number(127.0 + i * 1e-5, 'f', 6),
             QString::number(i));
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_DriveRouteHour(benchmark::State& state) {
    qrex::CWebMapPage page(kDeadTiles);
    page.Widget()->resize(640, 480);
    page.Widget()->show();
    page.Navigate();
    if (!WaitFor([&] { return page.IsLoaded(); }, kLoadTimeoutMs)) {
        state.SkipWithError("the map page did not load");
        return;
    }
    QStringList lines;
    for (int i = 0; i < kPoints; ++i) lines << PointLine(i);
    double routeTotal = 0, emptyTotal = 0;
    for (auto _ : state) {
        page.InvokePageScript(QStringLiteral("ClearAll"), QString());
        RoundTrip(page);
        auto start = std::chrono::steady_clock::now();
        for (const QString& line : lines) page.InvokePageScript(QStringLiteral("Drive_Route"), line);
        RoundTrip(page);
        const double route = Seconds(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPoints; ++i) page.RunScript(QStringLiteral("void 0"));
        RoundTrip(page);
        const double empty = Seconds(start);
        state.SetIterationTime(route);
        routeTotal += route;
        emptyTotal += empty;
    }
    state.counters["empty_ms"] = benchmark::Counter(emptyTotal * 1000.0 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(emptyTotal > 0 ? routeTotal / emptyTotal : 0.0);
    state.counters["goal_ratio"] = benchmark::Counter(2.0);
}
BENCHMARK(BM_DriveRouteHour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // May run as root, where the browser's sandbox cannot start.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
