// What drawing costs QuorelEx as a user runs it: the program as shipped and the same
// program with Qt Quick's software backend forced (QT_QUICK_BACKEND=software), one after
// the other in one run, each on an X server of its own (Xvfb), connected to the receiver
// stand-in on loopback with the demo's layout open (spectrum, IQ, power, GPS and both
// maps over a loopback tile server). Each reports the CPU time of the program's process
// (all its threads) over a fixed window once the layout has settled, as a share of one
// core, and the web engine's helper processes beside it; the ratio shipped/software is
// the figure to watch: where OpenGL is only a software rasterizer, the shipped program
// should draw without it and cost no more than the forced one.
//
// NETWORK: the stand-in binds 127.0.0.2 on the suite's fixed ports; every datagram stays
// on loopback. Not for use while the NETWORK tests run.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchChildProcess.h"
#include "BenchText.h"

using namespace qrbench;
using namespace std::chrono_literals;

namespace {

constexpr auto kMeasureWindow = 20s;
// From the "Connected!" box on: the box closes itself, the map pages load their tiles.
constexpr auto kSettleTime = 8s;
constexpr auto kConnectTimeout = 90s;
constexpr auto kStartTimeout = 15s;
constexpr double kRatioGoal = 1.2;
constexpr const char* kSimAddress = "127.0.0.2";
constexpr const char* kScreen = "1440x960x24";
constexpr const char* kPromptAutoOkMs = "1500";

// Settings a user may have made for the drawing; the shipped run goes without any.
const std::vector<std::string> kDrawingVariables = {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND",
                                                    "QT_OPENGL",        "QT_QPA_PLATFORM", "DISPLAY",
                                                    "WAYLAND_DISPLAY",  "XDG_CONFIG_HOME"};

struct CpuTicks {
    long long own = 0;       // the program's process, all its threads
    long long helpers = 0;   // its descendant processes (the web engine's)
    std::map<int, long long> perHelper;
};

// utime + stime of one process (every thread of it), in clock ticks; nullopt when gone.
std::optional<std::pair<long long, int>> ReadStat(int pid) {
    const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    // After the name: state(3) ppid(4) ... utime(14) stime(15).
    constexpr std::size_t kPpid = 1, kUtime = 11, kStime = 12;
    if (f.size() <= kStime) return std::nullopt;
    return std::make_pair(std::stoll(f[kUtime]) + std::stoll(f[kStime]), std::stoi(f[kPpid]));
}

CpuTicks Sample(int root) {
    CpuTicks t;
    if (const auto own = ReadStat(root)) t.own = own->first;
    std::map<int, std::pair<long long, int>> all;
    if (DIR* proc = ::opendir("/proc")) {
        while (dirent* e = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(e->d_name, &end, 10);
            if (end == e->d_name || *end != '\0') continue;
            if (const auto s = ReadStat(static_cast<int>(pid))) all[static_cast<int>(pid)] = *s;
        }
        ::closedir(proc);
    }
    for (const auto& [pid, s] : all) {
        // Descendant of root: follow the parents up, bounded by the table's size.
        int up = s.second;
        for (std::size_t step = 0; step < all.size() && up > 1 && up != root; ++step) {
            const auto it = all.find(up);
            up = it == all.end() ? 0 : it->second.second;
        }
        if (up == root && pid != root) t.perHelper[pid] = s.first;
    }
    for (const auto& [pid, ticks] : t.perHelper) t.helpers += ticks;
    return t;
}

// Helper ticks spent inside the window: ones that started meanwhile count from zero.
long long HelperTicks(const CpuTicks& before, const CpuTicks& after) {
    long long sum = 0;
    for (const auto& [pid, ticks] : after.perHelper) {
        const auto it = before.perHelper.find(pid);
        sum += ticks - (it == before.perHelper.end() ? 0 : it->second);
    }
    return sum;
}

struct Figures {
    double ownCores = 0;
    double helperCores = 0;
};

struct Paths {
    std::string app, sim, tiles;
};

void WritePlaces(const std::filesystem::path& conf, const std::string& tileTemplate) {
    std::ofstream out(conf);
    // The demo's window places: the live spectrum large, the other views beside it.
    const struct {
        const char* group;
        int l, t, r, b;
    } places[] = {{"QrMainPos", 0, 0, 1440, 960},       {"QrSpectrumPos", 0, 0, 960, 520},
                  {"QrIQPos", 0, 520, 960, 760},        {"QrMPowerPos", 960, 0, 1420, 280},
                  {"QrGpsPos", 960, 280, 1420, 560},    {"QrGoogleMapPos", 960, 560, 1190, 760},
                  {"QrBaiduMapPos", 1190, 560, 1420, 760}};
    for (const auto& p : places)
        out << '[' << p.group << "]\nLeft=" << p.l << "\nTop=" << p.t << "\nRight=" << p.r << "\nBottom=" << p.b
            << '\n';
    out << "[WebMap]\nGoogleMapTileUrl=" << tileTemplate << "\nBaiduMapTileUrl=" << tileTemplate << '\n';
}

// One run of QuorelEx as the demo runs it; `extra` is added to its environment.
std::optional<Figures> RunOnce(const Paths& paths, const std::vector<std::string>& extra, std::string* why) {
    char pattern[] = "/tmp/quorel-drawing-bench.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        *why = "mkdtemp failed";
        return std::nullopt;
    }
    const std::filesystem::path dir(pattern);
    struct Remove {
        std::filesystem::path p;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    } remove{dir};
    const std::filesystem::path config = dir / "config";
    std::filesystem::create_directories(config / "Dravinol");

    BenchChildProcess tiles, sim, xvfb, app;
    const std::vector<std::string> base = EnvironmentWithout(kDrawingVariables, {});
    const std::string tilesOut = (dir / "tiles.out").string();
    if (!tiles.Start({paths.tiles, "--address", "127.0.0.1", "--port", "0"}, base, tilesOut, why)) return std::nullopt;
    std::string road;
    WaitFor(
        [&] {
            // Its templates' line, among whatever Qt said on the way.
            std::istringstream lines(ReadWholeFile(tilesOut));
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("http://", 0) == 0) road = line.substr(0, line.find(' '));
            return !road.empty();
        },
        kStartTimeout);
    if (road.empty() || road.find("/{z}") == std::string::npos) {
        *why = "the tile server did not start: " + ReadWholeFile(tilesOut);
        return std::nullopt;
    }
    WritePlaces(config / "Dravinol" / "QuorelEx.conf", road);
    const std::string site = road.substr(0, road.find("/{z}")) + "/";

    if (!sim.Start({paths.sim, "--bind", kSimAddress}, base, (dir / "sim.log").string(), why)) return std::nullopt;

    // The X server writes its display number to this pipe once it takes clients.
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        *why = "pipe failed";
        return std::nullopt;
    }
    const bool xStarted = xvfb.Start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", kScreen,
                                      "-nolisten", "tcp"},
                                     base, (dir / "xvfb.log").string(), why, ready[1]);
    ::close(ready[1]);
    std::string display;
    while (xStarted && (display.empty() || display.back() != '\n')) {
        pollfd p{ready[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kStartTimeout).count())) <= 0) break;
        char c[16];
        const ssize_t n = ::read(ready[0], c, sizeof c);
        if (n <= 0) break;
        display.append(c, static_cast<std::size_t>(n));
    }
    ::close(ready[0]);
    if (display.empty() || display.back() != '\n') {
        if (xStarted) *why = "Xvfb did not start: " + ReadWholeFile((dir / "xvfb.log").string());
        return std::nullopt;
    }
    display.pop_back();

    // The variables scripts/run-demo sets: discovery and the map-site check on loopback.
    std::vector<std::string> env = {"DISPLAY=:" + display,
                                    "QT_QPA_PLATFORM=xcb",
                                    "XDG_CONFIG_HOME=" + config.string(),
                                    "QUOREL_BROADCAST_ADDR=127.255.255.255",
                                    std::string("QUOREL_DISCOVERY_UNICAST=") + kSimAddress,
                                    "QUOREL_EVENT_UDP_ADDR=127.0.0.1",
                                    std::string("QUOREL_CONNECT_ON_START=") + kSimAddress,
                                    std::string("QUOREL_PROMPT_AUTO_OK_MS=") + kPromptAutoOkMs,
                                    "QUOREL_MAP_SITES=" + site + "," + site,
                                    "QTWEBENGINE_DISABLE_SANDBOX=1"};
    env.insert(env.end(), extra.begin(), extra.end());
    const std::string appLog = (dir / "quorelex.log").string();
    if (!app.Start({paths.app}, EnvironmentWithout(kDrawingVariables, env), appLog, why)) return std::nullopt;
    if (!WaitFor([&] { return ReadWholeFile(appLog).find("Connected!") != std::string::npos || !app.Running(); },
                 kConnectTimeout) ||
        !app.Running()) {
        *why = "QuorelEx did not connect: " + ReadWholeFile(appLog);
        return std::nullopt;
    }
    std::this_thread::sleep_for(kSettleTime);

    const auto start = std::chrono::steady_clock::now();
    const CpuTicks before = Sample(app.Pid());
    std::this_thread::sleep_for(kMeasureWindow);
    const CpuTicks after = Sample(app.Pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!app.Running()) {
        *why = "QuorelEx ended during the window: " + ReadWholeFile(appLog);
        return std::nullopt;
    }
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    Figures f;
    f.ownCores = static_cast<double>(after.own - before.own) / tick / wall;
    f.helperCores = static_cast<double>(HelperTicks(before, after)) / tick / wall;
    return f;
}

Paths g_Paths;
struct Row {
    Figures shipped, software;
};
std::optional<Row> g_Row;

void BM_DrawingCpu(benchmark::State& state) {
    for (auto _ : state) {
        std::string why;
        const auto shipped = RunOnce(g_Paths, {}, &why);
        if (!shipped) {
            state.SkipWithError(why.c_str());
            return;
        }
        const auto software = RunOnce(g_Paths, {"QT_QUICK_BACKEND=software"}, &why);
        if (!software) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(2 * std::chrono::duration<double>(kMeasureWindow).count());
        g_Row = Row{*shipped, *software};
        state.counters["shipped_cores"] = shipped->ownCores;
        state.counters["software_cores"] = software->ownCores;
        state.counters["ratio"] = software->ownCores > 0 ? shipped->ownCores / software->ownCores : 0;
        state.counters["shipped_helpers"] = shipped->helperCores;
        state.counters["software_helpers"] = software->helperCores;
    }
}

void PrintTable() {
    if (!g_Row) return;
    std::printf("\nQuorelEx under Xvfb with the demo layout, connected to the stand-in; CPU over %lld s after the\n"
                "layout settled, in cores (the program's process; the web engine's helper processes beside it).\n",
                static_cast<long long>(kMeasureWindow.count()));
    std::printf("%s%s%s\n", Cell("run", 10).c_str(), Cell("process", 10).c_str(), Cell("helpers", 10).c_str());
    std::printf("%s%s%s\n", Cell("shipped", 10).c_str(), Cell(g_Row->shipped.ownCores, 10, 3).c_str(),
                Cell(g_Row->shipped.helperCores, 10, 3).c_str());
    std::printf("%s%s%s\n", Cell("software", 10).c_str(), Cell(g_Row->software.ownCores, 10, 3).c_str(),
                Cell(g_Row->software.helperCores, 10, 3).c_str());
    const double ratio = g_Row->software.ownCores > 0 ? g_Row->shipped.ownCores / g_Row->software.ownCores : 0;
    std::printf("ratio shipped/software:%s (goal: at most%s)\n", Cell(ratio, 0, 2).c_str(),
                Cell(kRatioGoal, 0, 1).c_str());
}

}  // namespace

BENCHMARK(BM_DrawingCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    g_Paths = {QUOREL_APP, QUOREL_RECEIVER_SIM, QUOREL_DEMO_TILES};
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
