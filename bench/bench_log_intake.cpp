// A play file's log on its way in: the whole application (main frame with the power and
// GPS views) and the link in play mode, fed by a sender on loopback that stands in for
// the receiver. The sender sends the log of a 24-hour file (the begin, a power line and
// its GPS sentence for each second, the end) as fast as the link takes it without loss:
// it keeps at most a window of datagrams ahead of those the processing thread has taken
// from the ring. Timed from the first datagram sent to the frame's handling of the log
// end; afterwards every second's power and GPS entry must be in the link's logs.
//
// NETWORK: sends from 127.0.0.83 to one of the link's data ports on 127.0.0.1; every
// datagram stays on loopback.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "BenchQuietDesktop.h"
#include "BenchText.h"
#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "QrTestKit/QrTestProject.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrProtocol.h"
#include "QuorelMFC/QrText.h"
#include "QuorelMFC/QrUdp.h"
#include "RecordingPrompter.h"

using namespace qrbench;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kSenderAddress = "127.0.0.83";
constexpr std::uint32_t kSeconds = 86'400;  // a 24-hour file
constexpr std::size_t kWindow = 1'500;      // datagrams ahead of the processing thread
constexpr std::size_t kBurst = 48;          // datagrams per send call
// The sizes a first start gives the main frame and the two views on a 1280 x 1024
// screen. Every render tick redraws the whole curve and track drawn so far, so the time
// taken depends on them.
constexpr int kFrameWidth = 960, kFrameHeight = 745;
constexpr int kViewWidth = 474, kViewHeight = 270;
constexpr auto kStartTimeout = 10s;
constexpr auto kIntakeTimeout = 600s;
constexpr auto kStallLimit = 60s;  // the link taking nothing for this long ends the run

// Runs the GUI thread's event loop until `done` holds; false on timeout. A real loop
// rather than polls with pauses, so that messages from the link are handled the moment
// they come. A box with a loop of its own, running meanwhile, keeps this from returning
// until it closes.
template <typename Done>
bool RunUntil(Clock::duration timeout, Done done) {
    if (done()) return true;
    const auto until = Clock::now() + timeout;
    bool met = false;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        met = done();
        if (met || Clock::now() > until) loop.quit();
    });
    check.start(1);
    loop.exec();
    return met || done();
}

// The datagrams of the log as the receiver sends them, built once: the begin, each
// second's power line and GPS sentence, the end.
class LogDatagrams {
public:
    explicit LogDatagrams(std::uint32_t seconds) {
        const qrtest::QrTestProjectSpec spec =
            qrtest::QrTestProjectSpec::Canonical("bench.iqq", 10'000'000, 100'000'000, true, static_cast<int>(seconds));
        std::vector<std::size_t> ends;
        Add(qr::CMD_POWER_LOG, qr::RW_POWER_LOG_BEGIN, {}, ends);
        for (const qrtest::QrTestSecond& s : spec.seconds) {
            Add(qr::CMD_POWER_LOG, qr::RW_POWER_LOGGED, qr::QrUtf8ToUtf16Le(s.PowerLine(), true), ends);
            Add(qr::CMD_GPS_LOG, qr::RW_GPS_LOGGED, qr::QrUtf8ToUtf16Le(s.GpsLine(), true), ends);
        }
        Add(qr::CMD_POWER_LOG, qr::RW_POWER_LOG_END, {}, ends);
        std::size_t from = 0;
        for (std::size_t end : ends) {
            m_Views.emplace_back(m_Bytes.data() + from, end - from);
            from = end;
        }
    }
    std::span<const std::span<const std::uint8_t>> All() const { return m_Views; }

private:
    void Add(std::uint32_t cmd, std::uint32_t subId, const std::vector<std::uint8_t>& payload,
             std::vector<std::size_t>& ends) {
        std::array<std::uint8_t, qr::kQrPacketSize> out{};
        const std::size_t size = qr::QrEncodePacket(cmd, subId, payload.size(), payload.data(), out);
        m_Bytes.insert(m_Bytes.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
        ends.push_back(m_Bytes.size());
    }
    std::vector<std::uint8_t> m_Bytes;
    std::vector<std::span<const std::uint8_t>> m_Views;
};

const LogDatagrams& Datagrams() {
    static const LogDatagrams datagrams(kSeconds);
    return datagrams;
}

// Packets the processing thread has taken from the ring since its counts were reset.
// The counts are read before the size, so the figure is never ahead of the truth.
std::size_t Taken(const qr::CQrPacketRing& ring) {
    const std::uint64_t pushed = ring.GetCounts().pushed;
    const std::size_t held = ring.Size();
    return pushed > held ? static_cast<std::size_t>(pushed - held) : 0;
}

// Sends every datagram from `fd`, keeping at most kWindow of them ahead of the ring's
// reader. `start` is when the first one went out; false when the link stopped taking.
bool SendLog(int fd, std::uint16_t port, const qr::CQrPacketRing& ring, Clock::time_point& start) {
    const auto all = Datagrams().All();
    std::uint32_t to = 0;
    qr::ParseIPv4("127.0.0.1", to);
    std::size_t sent = 0, lastTaken = 0;
    auto lastProgress = Clock::now();
    start = Clock::now();
    while (sent < all.size()) {
        const std::size_t count = std::min(kBurst, all.size() - sent);
        for (;;) {
            const std::size_t taken = Taken(ring);
            if (sent + count <= taken + kWindow) break;
            const auto now = Clock::now();
            if (taken != lastTaken) {
                lastTaken = taken;
                lastProgress = now;
            } else if (now - lastProgress > kStallLimit) {
                return false;
            }
            std::this_thread::sleep_for(20us);
        }
        const std::size_t done = qr::QrUdpSendMany(fd, to, port, all.subspan(sent, count));
        if (done == 0) std::this_thread::yield();
        sent += done;
    }
    return true;
}

// Datagrams the system dropped for want of room in a receive buffer, in this network
// namespace; 0 when it does not say.
std::uint64_t SocketDrops() {
    std::ifstream snmp("/proc/net/snmp");
    std::string names, values, line;
    while (std::getline(snmp, line)) {
        if (line.rfind("Udp: ", 0) != 0) continue;
        if (names.empty()) {
            names = line;
        } else {
            values = line;
            break;
        }
    }
    std::istringstream n(names), v(values);
    std::string name, value;
    while (n >> name && v >> value) {
        if (name == "RcvbufErrors") return std::strtoull(value.c_str(), nullptr, 10);
    }
    return 0;
}

struct Result {
    double seconds = 0;  // elapsed
    std::uint32_t powerPresent = 0, gpsPresent = 0;
    std::uint64_t ringDropped = 0, turnedAway = 0, socketDropped = 0;
    double Rate() const { return seconds > 0 ? kSeconds / seconds : 0; }
};
std::vector<Result> g_Rows;

template <typename Entry>
std::uint32_t SecondsPresent(const std::vector<Entry>& log) {
    std::uint32_t present = 0;
    for (std::uint32_t k = 1; k <= kSeconds && k <= log.size(); ++k) {
        if (log[k - 1].Index == static_cast<std::int32_t>(k)) ++present;
    }
    return present;
}

bool RunIntake(Result& out, std::string& error) {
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
    frame->resize(kFrameWidth, kFrameHeight);
    link.SetMainWndHandle(frame->Handle());

    std::uint32_t from = 0;
    qr::ParseIPv4(kSenderAddress, from);
    int fd = qr::QrUdpOpen();
    if (fd == qr::kNoSocket || !qr::QrUdpBind(fd, from, 0)) {
        qr::QrUdpClose(fd);
        error = "the sender's address cannot be bound";
        return false;
    }
    // Connected to the sender, in play mode, with a file of kSeconds seconds opened: its
    // length and the room for its logs are there before the receiver sends them.
    qr::_QrCtrlCtx_t* cc = link.GetQrCCPtr();
    cc->DeviceIP = from;
    if (link.BeginConnectedUDPThread() != qr::kQrDone) {
        qr::QrUdpClose(fd);
        error = "no data port";
        return false;
    }
    cc->LinkState = qr::LINK_CONNECTED;
    cc->RecordPlayMode = qr::MODE_PLAY;
    link.EditDevStatus([](qr::DeviceStatus_t& s) {
        s.PlayRepeat[0] = kSeconds;
        s.PlayRepeat[1] = 0;
        s.PlayRepeat[2] = kSeconds;
        s.RunState = qr::RUN_FILE_OPENED;
    });
    link.AllocPlayPowerGPSLogBuffer(kSeconds);
    // Live views open only on a connected link. Each run draws them at the same size,
    // whatever an earlier run left in the settings or the screen allows.
    app->OnViewPower();
    app->OnViewGps();
    for (qrex::CLiveViewFrame* view : {app->m_pPowerFrame.data(), app->m_pGpsFrame.data()}) {
        if (view != nullptr) view->resize(kViewWidth, kViewHeight);
    }
    if (!RunUntil(kStartTimeout, [&] { return app->m_bGraphCreated[1] == 1 && app->m_bGraphCreated[2] == 1; })) {
        error = "the power and GPS graphs were not created";
        cc->LinkState = qr::LINK_OFF;
        link.CloseConnectedUDPThread();
        qr::QrUdpClose(fd);
        return false;
    }

    std::optional<Clock::time_point> ended;
    frame->MessageTarget()->On(qr::WM_POWER_LOG_END, [&](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        if (!ended) ended = Clock::now();
        frame->OnPowerLogEnd();
        return 0;
    });

    qr::CQrPacketRing& ring = link.m_QrUC.RxRing;
    ring.ResetCounts();
    const std::uint64_t turnedAway0 = link.FramesTurnedAway();
    const std::uint64_t socketDrops0 = SocketDrops();
    const std::uint16_t port = link.GetQrUCPtr()->DataPort.load();
    Clock::time_point start;
    std::atomic<bool> sentAll{false}, senderDone{false};
    std::thread sender([&] {
        sentAll = SendLog(fd, port, ring, start);
        senderDone = true;
    });
    // A run that fails still closes the wait box, whose loop would otherwise keep this
    // one from returning.
    const auto giveUp = Clock::now() + kIntakeTimeout;
    bool closed = false;
    RunUntil(kIntakeTimeout + kStartTimeout, [&] {
        if (ended) return true;
        if (!closed && ((senderDone && !sentAll) || Clock::now() > giveUp)) {
            closed = true;
            frame->OnPowerLogEnd();
        }
        return closed;
    });
    RunUntil(200ms, [] { return false; });
    sender.join();

    out.seconds = ended ? std::chrono::duration<double>(*ended - start).count() : 0;
    out.powerPresent = SecondsPresent(link.CopyPowerLog());
    out.gpsPresent = SecondsPresent(link.CopyGpsLog());
    out.ringDropped = ring.GetCounts().dropped;
    out.turnedAway = link.FramesTurnedAway() - turnedAway0;
    out.socketDropped = SocketDrops() - socketDrops0;

    cc->LinkState = qr::LINK_OFF;
    link.CloseConnectedUDPThread();
    qr::QrUdpClose(fd);
    app.reset();
    QCoreApplication::processEvents();
    if (!sentAll) error = "the link stopped taking datagrams";
    if (sentAll && !ended) error = "the frame never had the log end";
    return sentAll && ended.has_value();
}

void BM_LogIntake(benchmark::State& state) {
    Datagrams();  // built before any timing
    for (auto _ : state) {
        Result r;
        std::string error;
        if (!RunIntake(r, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(r.seconds);
        state.counters["logged_s_per_s"] = r.Rate();
        state.counters["elapsed_ms"] = r.seconds * 1e3;
        state.counters["power_present"] = r.powerPresent;
        state.counters["gps_present"] = r.gpsPresent;
        state.counters["ring_dropped"] = static_cast<double>(r.ringDropped);
        state.counters["turned_away"] = static_cast<double>(r.turnedAway);
        state.counters["socket_dropped"] = static_cast<double>(r.socketDropped);
        g_Rows.push_back(r);
    }
}

void PrintTable() {
    std::printf(
        "\nPlay log intake: %u seconds (a power line and its GPS sentence each) through the link and\n"
        "the main frame with the power and GPS views, at most %zu datagrams ahead of the ring's reader.\n",
        kSeconds, kWindow);
    std::printf("%s%s%s%s%s%s%s%s\n", Cell("run", 4).c_str(), Cell("logged s/s", 12).c_str(),
                Cell("elapsed ms", 12).c_str(), Cell("power", 8).c_str(), Cell("GPS", 8).c_str(),
                Cell("ring drop", 10).c_str(), Cell("turned away", 12).c_str(), Cell("sock drop", 10).c_str());
    int run = 0;
    for (const Result& r : g_Rows) {
        std::printf("%s%s%s%s%s%s%s%s\n", Cell(++run, 4, 0).c_str(), Cell(r.Rate(), 12, 0).c_str(),
                    Cell(r.seconds * 1e3, 12, 0).c_str(), Cell(r.powerPresent, 8, 0).c_str(),
                    Cell(r.gpsPresent, 8, 0).c_str(), Cell(static_cast<double>(r.ringDropped), 10, 0).c_str(),
                    Cell(static_cast<double>(r.turnedAway), 12, 0).c_str(),
                    Cell(static_cast<double>(r.socketDropped), 10, 0).c_str());
    }
    std::printf(
        "Goal: at least 100,000 logged seconds per second, every second's power and GPS entry present, "
        "none dropped.\n");
}

}  // namespace

BENCHMARK(BM_LogIntake)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // On the display when there is one (xvfb-run), else offscreen; settings in a folder
    // of the run's own.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
