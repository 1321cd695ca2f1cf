// The live spectrum's cost on the GUI thread: the whole application offscreen (main
// frame, spectrum view of 1600 x 900, IQ view), connected to the receiver stand-in
// streaming at 40 frames/s, for 10 s at each point count. The GUI thread's CPU time
// per spectrum message, render ticks included, is set against FFTConvertDBm's time at
// the same N measured in the same run.
//
// NETWORK: binds the stand-in's command port 50505 on 127.0.0.79 and one of the link's
// data ports on the loopback host; every datagram stays on loopback.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QThread>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchPointCounts.h"
#include "BenchQuietDesktop.h"
#include "BenchText.h"
#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "RecordingPrompter.h"
#include "receiversim/CReceiverSim.h"
#include "views/CSpectrumFrame.h"

using namespace qrbench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kSimAddress = "127.0.0.79";
constexpr std::uint32_t kSecondGeneration = 9;
constexpr double kFramesPerSecond = 40;
// After warm-up, RunLive runs the event loop for this long and measures only this window.
constexpr auto kMeasure = std::chrono::seconds(10);
constexpr auto kStartTimeout = std::chrono::seconds(10);
// Spectra that must have been handled before measuring starts, so that start-up work on the GUI
// thread falls outside the window.
constexpr int kWarmSpectra = 20;
constexpr int kViewWidth = 1600, kViewHeight = 900;
// An odd run count gives one middle element: with 41 runs the median is the sorted time at index
// 20.
constexpr int kConversionRuns = 41, kConversionBatches = 10;
// Only printed in the goal line of the table; no run is failed against it.
constexpr double kRatioGoal = 15;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Runs the GUI thread's event loop until `done` holds; false on timeout.
template <typename Done>
bool RunUntil(Clock::duration timeout, Done done) {
    // Polls instead of blocking: each pass handles events for up to 5 ms and then sleeps 1 ms.
    // With a `done` that is always false it is simply a timed pause that keeps the GUI running.
    const auto until = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// FFTConvertDBm at n: the median of a batch of runs, the best of several batches.
double ConversionMicroseconds(std::int32_t n) {
    // Uses a link of its own, apart from the live one, and returns 0 when n has no plan or the
    // plan cannot be set up; the table then shows a ratio of 0.
    const PlanCase* how = FindPlan(n);
    auto link = std::make_unique<qr::CQuorelMFC>(qr::LinkConfig{});
    if (how == nullptr || !SetupPlan(link->m_QrCC.Fft, *how, n)) return 0;
    std::vector<double> samples(2 * static_cast<std::size_t>(n));
    // The input is built once and copied into the buffer before every run, so each conversion
    // starts from the same data.
    for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = std::round(8000 * std::sin(0.37 * k));
    double best = 0;
    std::vector<double> times(kConversionRuns);
    for (int batch = 0; batch < kConversionBatches; ++batch) {
        for (double& t : times) {
            std::copy(samples.begin(), samples.end(), &link->m_QrUC.FftBuf[0][0]);
            const auto start = Clock::now();
            link->FFTConvertDBm(1.0);
            t = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        }
        // Partial ordering is enough here, because only the middle element is read.
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        const double median = times[times.size() / 2];
        // The first batch seeds `best`; each later batch can only lower it, so this is the
        // smallest of the ten medians.
        best = batch == 0 ? median : std::min(best, median);
    }
    return best;
}

struct Result {
    std::int32_t n = 0;
    double guiCpuSeconds = 0, wallSeconds = 0, conversionUs = 0;
    std::uint64_t spectra = 0, framesSent = 0;
};
std::vector<Result> g_Rows;

bool RunLive(std::int32_t n, Result& out, std::string& error) {
    const PlanCase* how = FindPlan(n);
    // Plans marked hd or fourKHz are refused; only plans without either flag run.
    if (how == nullptr || how->hd || how->fourKHz) {
        error = "the stand-in streams only RBW point counts";
        return false;
    }
    out.n = n;
    out.conversionUs = ConversionMicroseconds(n);

    qrsim::SimOptions options;
    options.bindAddress = kSimAddress;
    options.deviceName = "SIM-LIVE";
    options.productCatalog = kSecondGeneration;
    options.fps = kFramesPerSecond;
    options.echoIntervalSeconds = 0;
    qrsim::CReceiverSim sim(options);
    if (!sim.Start(&error)) return false;
    // Kept silent until the status holds the plan's rate and RBW and the views are open.
    sim.SetStreaming(false);
    qr::DeviceStatus_t status = sim.Status();
    status.IQRate = how->rate;
    status.ViewerResBW = static_cast<std::uint32_t>(how->rbw);
    sim.SetStatus(status);

    qr::LinkConfig config;
    config.broadcastAddress = "127.255.255.255";
    config.unicastDiscovery = {};
    qr::CQuorelMFC link(config);
    qrtest::RecordingPrompter prompter;
    QuietDesktop desktop;
    qrex::CQuorelExApp::Options appOptions;
    appOptions.graphLibraryPath = QStringLiteral(DRAVIN_GRAPH_LIBRARY);
    appOptions.prompter = &prompter;
    appOptions.desktop = &desktop;
    auto app = std::make_unique<qrex::CQuorelExApp>(link, appOptions);
    if (!app->InitInstance()) {
        error = "the application did not start";
        return false;
    }
    qrex::CMainFrame* frame = app->MainFrame();
    // 200 x 300 larger than the view, leaving room for the 1600 x 900 spectrum subwindow inside
    // the frame.
    frame->resize(kViewWidth + 200, kViewHeight + 300);

    qr::_QrCtrlCtx_t* cc = link.GetQrCCPtr();
    std::uint32_t address = 0;
    qr::ParseIPv4(kSimAddress, address);
    // Set before the data thread begins and before the connect command goes out.
    cc->DeviceIP = address;
    if (link.BeginConnectedUDPThread() != qr::kQrDone) {
        error = "no data port";
        return false;
    }
    cc->LinkState = qr::LINK_CONNECTING;
    std::uint8_t port[2];
    qr::PutLE16(port, link.GetQrUCPtr()->DataPort.load());
    app->SendCmdAndPersist(qr::CMD_CONNECT, qr::RW_REQUEST, sizeof port, port, frame->Handle());
    if (!RunUntil(kStartTimeout, [&] { return sim.IsConnected(); })) {
        error = "the stand-in did not answer the connect";
        return false;
    }
    cc->LinkState = qr::LINK_CONNECTED;
    // A 300 ms pause for the connect's replies to be handled before capture mode and the FFT set
    // point are sent.
    RunUntil(std::chrono::milliseconds(300), [] { return false; });
    cc->RecordPlayMode = qr::MODE_CAPTURE;
    link.SetQrFFTSetPoint(how->rate, how->rbw, qr::WINDOW_FLATTOP);

    // Every spectrum message the frame handles is counted on its way in.
    std::uint64_t shown = 0;
    // Counts each spectrum message and then hands it to the frame's usual handler.
    frame->MessageTarget()->On(qr::WM_SPECTRUM_DATA, [&](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        ++shown;
        frame->OnSpectrumData();
        return 0;
    });
    app->OnViewSpectrum();
    app->OnViewIQ();
    // When the spectrum view did not open, its size and the active subwindow are left as they
    // were.
    if (auto* spectrum = app->m_pSpectrumFrame.data()) {
        spectrum->resize(kViewWidth, kViewHeight);
        frame->MdiArea()->setActiveSubWindow(spectrum);
    }
    sim.SetStreaming(true);
    // Steady means: enough spectra handled, the stream at the requested point count, and graphs 0
    // and 3 created.
    if (!RunUntil(kStartTimeout, [&] {
            return shown >= kWarmSpectra && cc->Fft.PointCnt == n && app->m_bGraphCreated[0] == 1 &&
                   app->m_bGraphCreated[3] == 1;
        })) {
        error = "no steady stream of spectra at this point count";
        return false;
    }
    // These baselines are taken after warm-up, so the results cover only the measured window.
    const std::uint64_t sent0 = sim.FramesSent(), shown0 = shown;
    const double cpu0 = ThreadCpuSeconds();
    const auto start = Clock::now();
    RunUntil(kMeasure, [] { return false; });
    out.guiCpuSeconds = ThreadCpuSeconds() - cpu0;
    out.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    out.spectra = shown - shown0;
    out.framesSent = sim.FramesSent() - sent0;
    sim.SetStreaming(false);
    cc->LinkState = qr::LINK_OFF;
    link.CloseConnectedUDPThread();
    app.reset();
    QCoreApplication::processEvents();
    sim.Stop();
    return true;
}

// Each iteration is a whole 10 s live run, and its wall time becomes the reported iteration time.
void BM_LiveSpectrum(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        Result r;
        std::string error;
        if (!RunLive(n, r, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(r.wallSeconds);
        // For example, 0.5 s of GUI CPU time over 400 spectra gives 1250 us per spectrum.
        const double perSpectrumUs = r.spectra > 0 ? r.guiCpuSeconds * 1e6 / r.spectra : 0;
        state.counters["gui_us_per_spectrum"] = perSpectrumUs;
        state.counters["conversion_us"] = r.conversionUs;
        // For example, 0.5 s of CPU time in a 10 s window gives 0.05 of one core.
        state.counters["core_share"] = r.guiCpuSeconds / r.wallSeconds;
        state.counters["spectra"] = static_cast<double>(r.spectra);
        state.counters["frames_sent"] = static_cast<double>(r.framesSent);
        g_Rows.push_back(r);
    }
}

void PrintTable() {
    std::printf(
        "\nLive spectrum, 10 s per row at 40 frames/s; GUI thread CPU time per spectrum message with the\n"
        "render ticks included, against FFTConvertDBm at the same N.\n");
    std::printf("%s%s%s%s%s%s%s%s\n", Cell("N", 7).c_str(), Cell("GUI us/spec", 12).c_str(), Cell("conv us", 9).c_str(),
                Cell("ratio", 7).c_str(), Cell("core", 6).c_str(), Cell("shown", 7).c_str(), Cell("sent", 7).c_str(),
                Cell("lost", 6).c_str());
    for (const Result& r : g_Rows) {
        const double per = r.spectra > 0 ? r.guiCpuSeconds * 1e6 / r.spectra : 0;
        // Clipped at 0. For example, 400 sent and 395 shown gives 5 lost.
        const double lost = r.framesSent > r.spectra ? static_cast<double>(r.framesSent - r.spectra) : 0;
        std::printf(
            "%s%s%s%s%s%s%s%s\n", Cell(r.n, 7, 0).c_str(), Cell(per, 12, 1).c_str(), Cell(r.conversionUs, 9, 1).c_str(),
            Cell(r.conversionUs > 0 ? per / r.conversionUs : 0, 7, 1).c_str(),
            Cell(r.guiCpuSeconds / r.wallSeconds, 6, 3).c_str(), Cell(static_cast<double>(r.spectra), 7, 0).c_str(),
            Cell(static_cast<double>(r.framesSent), 7, 0).c_str(), Cell(lost, 6, 0).c_str());
    }
    std::printf(
        "Goals: at N = 23334 at most%s x the conversion; at N = 2000 no more GUI time per spectrum\n"
        "than at 23334; none lost.\n",
        Cell(kRatioGoal, 0, 0).c_str());
}

}  // namespace

// One iteration per N, because a single run already lasts 10 s; manual time reports the measured
// window rather than the set-up.
BENCHMARK(BM_LiveSpectrum)
    ->ArgName("N")
    ->Arg(2000)
    ->Arg(23334)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Offscreen, with settings in a folder of the run's own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The folder is created before QApplication and lasts until main returns.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed after every benchmark has run, so g_Rows holds a row for each N that succeeded.
    PrintTable();
    return 0;
}
