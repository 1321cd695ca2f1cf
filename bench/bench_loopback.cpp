// The whole receive path on loopback: stream frames go into the link (UDP socket,
// receive thread, packet ring, processing thread, reassembly, conversion) for a fixed
// time, unpaced or at a set frame rate, and each run reports fragments and spectra per
// second, frames lost, the ring's high-water mark and what was dropped where: frames
// the receive thread turned away at admission (the ring had no room for a whole
// frame), fragments the ring dropped, datagrams the kernel dropped. The
// frames come from the receiver stand-in (its precomputed bank, after a real connect),
// and, to show what the link alone can take, from a plain sender that sends each frame
// with one system call.
//
// NETWORK: binds the stand-in's command port 50505 on 127.0.0.77 and one of the link's
// data ports on the loopback host; every datagram stays on loopback. Not for use while
// the NETWORK tests run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchCountingWindow.h"
#include "BenchFrameSender.h"
#include "BenchPointCounts.h"
#include "BenchText.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "receiversim/CReceiverSim.h"

using namespace qr;
using namespace qrbench;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds kMeasureTime{2};
constexpr std::int64_t kUnpaced = 0;
// 115,000 fragments per second at 8 fragments per frame: a gigabit line's worth.
constexpr std::int64_t kGigabitFramesPerSecond2000 = 14'375;
constexpr double kFragmentGoalPerSecond = 230'000;
constexpr double kConversionShareGoal = 0.8;

using Clock = std::chrono::steady_clock;

constexpr const char* kSimAddress = "127.0.0.77";
constexpr std::uint32_t kSecondGeneration = 9;  // model whose capture rate is set freely
constexpr auto kPoll = 5ms;
constexpr auto kFinePoll = 100us;
constexpr auto kSettled = 200ms;  // nothing moved for this long: the link has caught up
constexpr auto kStartTimeout = 5s;
constexpr auto kDrainTimeout = 20s;
constexpr int kWarmSpectra = 10;
constexpr double kWarmFramesPerSecond = 200;
constexpr int kConversionRuns = 41;
constexpr int kConversionBatches = 10;

struct LoopbackResult {
    double seconds = 0;                 // first frame sent to last spectrum
    double sentFragmentsPerSecond = 0;  // what the stand-in managed while it sent
    double fragmentsPerSecond = 0;      // what the link's ring took in
    double spectraPerSecond = 0;
    double conversionMicroseconds = 0;  // FFTConvertDBm alone, median
    std::uint64_t framesSent = 0, spectra = 0, framesLost = 0;
    std::uint64_t ringHighWater = 0, ringDrops = 0, socketDrops = 0;
    std::uint64_t turnedAway = 0;  // whole frames left out at admission
};

// The kernel's count of UDP datagrams dropped for a full receive buffer, machine-wide.
std::uint64_t UdpReceiveBufferErrors() {
    std::ifstream snmp("/proc/net/snmp");
    std::string header, values;
    while (std::getline(snmp, header) && std::getline(snmp, values)) {
        if (header.rfind("Udp:", 0) != 0) continue;
        std::istringstream names(header), numbers(values);
        std::string name, number;
        while (names >> name && numbers >> number) {
            std::uint64_t v = 0;
            if (name == "RcvbufErrors" && std::from_chars(number.data(), number.data() + number.size(), v).ec == std::errc()) {
                return v;
            }
        }
    }
    return 0;
}

// FFTConvertDBm's time at n, each run on a freshly loaded frame: the median of a batch
// of runs, the best of several batches, so that a moment of load elsewhere on the
// machine does not lower the bar the link is measured against.
double ConversionMicroseconds(std::int32_t n) {
    const PlanCase* how = FindPlan(n);
    auto link = std::make_unique<CQuorelMFC>(LinkConfig{});
    if (how == nullptr || !SetupPlan(link->m_QrCC.Fft, *how, n)) return 0;
    std::vector<double> samples(2 * static_cast<std::size_t>(n));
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
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        const double median = times[times.size() / 2];
        best = batch == 0 ? median : std::min(best, median);
    }
    return best;
}

// Polls until `done` holds, running the window's posted messages; false on timeout.
template <typename Done>
bool WaitUntil(BenchCountingWindow& main, Clock::duration timeout, Done done) {
    const auto until = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > until) return false;
        main.RunPosted();
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

// Waits until no frame is sent, no spectrum made and the ring is empty for a while.
template <typename SentFrames>
bool Drain(BenchCountingWindow& main, SentFrames sentFrames, const CQuorelMFC& link) {
    std::uint64_t sent = sentFrames(), spectra = main.Spectra();
    auto quietSince = Clock::now();
    return WaitUntil(main, kDrainTimeout, [&] {
        const std::uint64_t s = sentFrames(), p = main.Spectra();
        if (s != sent || p != spectra || link.GetQrUCPtr()->RxRing.Size() != 0) {
            sent = s;
            spectra = p;
            quietSince = Clock::now();
        }
        return Clock::now() - quietSince > kSettled;
    });
}

enum class Source : std::int64_t { Sim = 0, Sender = 1 };

// Counts over one measured stretch of streaming; `streaming` starts and stops the source.
template <typename SentFrames, typename Streaming>
bool Measure(BenchCountingWindow& main, CQuorelMFC& link, SentFrames sentFrames, Streaming streaming,
             bool alreadyStreaming, std::int32_t n, Clock::duration measure, LoopbackResult& out) {
    // A paced stand-in must not be stopped before the stretch: it makes up for the pause
    // with a burst when it starts again, so its stretch begins while it streams.
    if (!alreadyStreaming) {
        if (!Drain(main, sentFrames, link)) return false;
        // The stretch starts with the first frame out, however long the source takes.
        const std::uint64_t before = sentFrames();
        streaming(true);
        const auto until = Clock::now() + kStartTimeout;
        while (sentFrames() == before) {
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(kFinePoll);
        }
    }
    const std::uint64_t sent0 = sentFrames(), spectra0 = main.Spectra();
    const std::uint64_t drops0 = UdpReceiveBufferErrors();
    link.m_QrUC.RxRing.ResetCounts();
    const std::uint64_t turnedAway0 = link.FramesTurnedAway();
    const auto start = Clock::now();
    std::this_thread::sleep_for(measure);
    streaming(false);
    const auto stopped = Clock::now();
    const bool drained = Drain(main, sentFrames, link);
    const auto counts = link.GetQrUCPtr()->RxRing.GetCounts();

    const double fragmentsPerFrame = std::ceil(4.0 * n / CQrFrameAssembler::kFragmentBytes);
    out.framesSent = sentFrames() - sent0;
    out.spectra = main.Spectra() - spectra0;
    out.framesLost = out.framesSent > out.spectra ? out.framesSent - out.spectra : 0;
    out.seconds = std::chrono::duration<double>(std::max(main.LastSpectrum(), stopped) - start).count();
    out.sentFragmentsPerSecond =
        out.framesSent * fragmentsPerFrame / std::chrono::duration<double>(stopped - start).count();
    out.fragmentsPerSecond = static_cast<double>(counts.pushed) / out.seconds;
    out.spectraPerSecond = static_cast<double>(out.spectra) / out.seconds;
    out.ringHighWater = counts.highWater;
    out.ringDrops = counts.dropped;
    out.socketDrops = UdpReceiveBufferErrors() - drops0;
    out.turnedAway = link.FramesTurnedAway() - turnedAway0;
    return drained;
}

// The link, ready for stream frames of the row's plan from `kSimAddress`.
std::unique_ptr<CQuorelMFC> MakeLink(BenchCountingWindow& main) {
    LinkConfig config;
    config.broadcastAddress = "127.255.255.255";
    config.unicastDiscovery = {};
    auto link = std::make_unique<CQuorelMFC>(config);
    link->SetMainWndHandle(main.Handle());
    std::uint32_t address = 0;
    ParseIPv4(kSimAddress, address);
    link->GetQrCCPtr()->DeviceIP = address;
    return link;
}

bool RunWithSim(const PlanCase& how, std::int32_t n, double fps, Clock::duration measure, LoopbackResult& out,
                std::string& error) {
    qrsim::SimOptions options;
    options.bindAddress = kSimAddress;
    options.deviceName = "SIM-BENCH";
    options.productCatalog = kSecondGeneration;
    options.fps = fps;
    options.echoIntervalSeconds = 0;
    qrsim::CReceiverSim sim(options);
    if (!sim.Start(&error)) return false;
    sim.SetStreaming(false);
    DeviceStatus_t status = sim.Status();
    status.IQRate = how.rate;
    status.ViewerResBW = static_cast<std::uint32_t>(how.rbw);
    sim.SetStatus(status);

    BenchCountingWindow main;
    auto link = MakeLink(main);
    _QrCtrlCtx_t* cc = link->GetQrCCPtr();
    if (link->BeginConnectedUDPThread() != kQrDone) {
        error = "no data port";
        return false;
    }
    cc->LinkState = LINK_CONNECTING;
    std::uint8_t port[2];
    PutLE16(port, link->GetQrUCPtr()->DataPort.load());
    link->QrAddCmd(CMD_CONNECT, RW_REQUEST, sizeof port, port, main.Handle());
    if (!WaitUntil(main, kStartTimeout, [&] { return main.LinkStateSeen(); })) {
        error = "the stand-in did not answer the connect";
        return false;
    }
    cc->LinkState = LINK_CONNECTED;
    link->SetQrFFTSetPoint(how.rate, how.rbw, WINDOW_FLATTOP);

    // The first frames make the plan and apply the settings.
    sim.SetStreaming(true);
    const bool paced = fps > 0;
    bool ok = WaitUntil(main, kStartTimeout, [&] { return main.Spectra() >= kWarmSpectra; }) && cc->Fft.PointCnt == n;
    if (ok && paced) std::this_thread::sleep_for(kSettled);  // past the stand-in's first catching up
    if (!paced) sim.SetStreaming(false);
    auto sent = [&] { return sim.FramesSent(); };
    ok = ok && Measure(main, *link, sent, [&](bool on) { sim.SetStreaming(on); }, paced, n, measure, out);
    sim.SetStreaming(false);
    cc->LinkState = LINK_OFF;
    link->CloseConnectedUDPThread();
    sim.Stop();
    if (!ok) error = "no steady stream of spectra at this point count";
    return ok;
}

bool RunWithSender(const PlanCase& how, std::int32_t n, double fps, Clock::duration measure, LoopbackResult& out,
                   std::string& error) {
    BenchCountingWindow main;
    auto link = MakeLink(main);
    _QrCtrlCtx_t* cc = link->GetQrCCPtr();
    if (link->BeginConnectedUDPThread() != kQrDone) {
        error = "no data port";
        return false;
    }
    cc->LinkState = LINK_CONNECTED;
    link->SetQrFFTSetPoint(how.rate, how.rbw, WINDOW_FLATTOP);
    BenchFrameSender sender(cc->DeviceIP.load(), link->GetQrUCPtr()->DataPort.load(), n);
    if (!sender.Usable()) {
        error = "no socket on the stand-in's address";
        return false;
    }
    sender.Start(kWarmFramesPerSecond);
    bool ok = WaitUntil(main, kStartTimeout, [&] { return main.Spectra() >= kWarmSpectra; }) && cc->Fft.PointCnt == n;
    sender.Stop();
    auto sent = [&] { return sender.FramesSent(); };
    ok = ok && Measure(main, *link, sent, [&](bool on) { on ? sender.Start(fps) : sender.Stop(); }, false, n, measure,
                       out);
    cc->LinkState = LINK_OFF;
    link->CloseConnectedUDPThread();
    if (!ok) error = "no steady stream of spectra at this point count";
    return ok;
}

bool RunLoopback(Source source, std::int32_t n, double fps, Clock::duration measure, LoopbackResult& out,
                 std::string& error) {
    const PlanCase* how = FindPlan(n);
    if (how == nullptr || how->hd || how->fourKHz) {
        error = "the stand-in streams only RBW point counts";
        return false;
    }
    out.conversionMicroseconds = ConversionMicroseconds(n);
    return source == Source::Sim ? RunWithSim(*how, n, fps, measure, out, error)
                                 : RunWithSender(*how, n, fps, measure, out, error);
}

struct Row {
    Source source = Source::Sim;
    std::int64_t n = 0, fps = 0;
    LoopbackResult r;
};
std::vector<Row> g_Rows;

// Args: source (0 the stand-in, 1 the plain sender), N, frames per second (0 unpaced).
void BM_Loopback(benchmark::State& state) {
    const auto source = static_cast<Source>(state.range(0));
    const auto n = static_cast<std::int32_t>(state.range(1));
    const double fps = static_cast<double>(state.range(2));
    for (auto _ : state) {
        LoopbackResult r;
        std::string error;
        if (!RunLoopback(source, n, fps, kMeasureTime, r, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(r.seconds);
        state.counters["fragments_per_s"] = r.fragmentsPerSecond;
        state.counters["spectra_per_s"] = r.spectraPerSecond;
        state.counters["sent_fragments_per_s"] = r.sentFragmentsPerSecond;
        state.counters["frames_sent"] = static_cast<double>(r.framesSent);
        state.counters["frames_lost"] = static_cast<double>(r.framesLost);
        state.counters["ring_high_water"] = static_cast<double>(r.ringHighWater);
        state.counters["conversion_us"] = r.conversionMicroseconds;
        state.counters["ring_drops"] = static_cast<double>(r.ringDrops);
        state.counters["socket_drops"] = static_cast<double>(r.socketDrops);
        state.counters["frames_turned_away"] = static_cast<double>(r.turnedAway);
        g_Rows.push_back({source, state.range(1), state.range(2), r});
    }
}

void PrintTable() {
    std::printf("\nLoopback, %s s of streaming per row. frag/s in: what the link's ring took in; allowed/s:\n"
                "1 / FFTConvertDBm's time, the spectra the conversion alone allows; share = spectra/s over that.\n"
                "turned away: whole frames the receive thread left out at admission, the ring having no room\n"
                "for them; ring drop: fragments the ring dropped; sock drop: the kernel's UDP receive-buffer\n"
                "drops meanwhile (machine-wide).\n",
                Cell(std::chrono::duration<double>(kMeasureTime).count(), 0, 0).c_str() + 1);
    std::printf("%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s\n", Cell("sender", 9).c_str(), Cell("N", 6).c_str(),
                Cell("pace", 9).c_str(), Cell("frag/s sent", 12).c_str(), Cell("frag/s in", 11).c_str(),
                Cell("spectra/s", 10).c_str(), Cell("conv us", 9).c_str(), Cell("allowed/s", 10).c_str(),
                Cell("share", 6).c_str(), Cell("sent", 8).c_str(), Cell("lost", 7).c_str(),
                Cell("ring max", 9).c_str(), Cell("turned away", 12).c_str(), Cell("ring drop", 10).c_str(),
                Cell("sock drop", 10).c_str());
    for (const Row& row : g_Rows) {
        const LoopbackResult& r = row.r;
        const double allowed = r.conversionMicroseconds > 0 ? 1e6 / r.conversionMicroseconds : 0;
        auto count = [](std::uint64_t v, int width) { return Cell(static_cast<double>(v), width, 0); };
        std::printf("%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s\n",
                    Cell(row.source == Source::Sim ? "stand-in" : "sendmmsg", 9).c_str(),
                    count(static_cast<std::uint64_t>(row.n), 6).c_str(),
                    row.fps == kUnpaced ? Cell("unpaced", 9).c_str() : count(static_cast<std::uint64_t>(row.fps), 9).c_str(),
                    Cell(r.sentFragmentsPerSecond, 12, 0).c_str(), Cell(r.fragmentsPerSecond, 11, 0).c_str(),
                    Cell(r.spectraPerSecond, 10, 0).c_str(), Cell(r.conversionMicroseconds, 9, 2).c_str(),
                    Cell(allowed, 10, 0).c_str(), Cell(allowed > 0 ? r.spectraPerSecond / allowed : 0, 6, 2).c_str(),
                    count(r.framesSent, 8).c_str(), count(r.framesLost, 7).c_str(), count(r.ringHighWater, 9).c_str(),
                    count(r.turnedAway, 12).c_str(), count(r.ringDrops, 10).c_str(), count(r.socketDrops, 10).c_str());
    }
    std::printf("Goals: N = 2000 unpaced, at least%s fragments/s; none lost at%s fps (%s fragments/s);\n"
                "every N, share at least%s.\n",
                Cell(kFragmentGoalPerSecond, 0, 0).c_str(), Cell(static_cast<double>(kGigabitFramesPerSecond2000), 0, 0).c_str(),
                Cell(kGigabitFramesPerSecond2000 * 8.0, 0, 0).c_str() + 1, Cell(kConversionShareGoal, 0, 1).c_str());
}

}  // namespace

BENCHMARK(BM_Loopback)
    ->ArgNames({"sender", "N", "fps"})
    ->Args({0, 2000, kUnpaced})
    ->Args({0, 2000, kGigabitFramesPerSecond2000})
    ->Args({0, 23334, kUnpaced})
    ->Args({1, 2000, kUnpaced})
    ->Args({1, 2000, kGigabitFramesPerSecond2000})
    ->Args({1, 23334, kUnpaced})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
