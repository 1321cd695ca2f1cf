// Throughput of the partial save and of the file copy of a large IQ file, measured
// against cp of the same file in the same run with the file in the page cache, and
// the time from a stop request to the job's return.
//
// cp, the partial save and the copy run round by round, each round all three in an
// order that turns from round to round, so that what the machine does meanwhile and
// the state the page cache and the disk are left in fall on all three alike. Each
// round gives a pair of ratios (cp time / save time, cp time / copy time); the goal is
// on the median of those.
//
// The file is 1 GiB, less when the disk holds under three times that free;
// QUOREL_BENCH_FILEPAIR_BYTES sets another size (e.g. 67108864 for a quick run).
// Everything is written under $TMPDIR (or /tmp) and removed at the end.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Quorel2FileUtil/CQrFileCopyJob.h"
#include "Quorel2FileUtil/CQrFileManage.h"
#include "Quorel2FileUtil/CQrPartialSaveJob.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestIq.h"
#include "QrTestKit/QrTestProject.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint64_t kDefaultBytes = 1ull << 30;
constexpr std::uint64_t kMinBytes = 16ull << 20;
// 2^21 Hz: 8 MiB of IQ a second, so that 1 GiB is 128 whole seconds.
constexpr std::uint32_t kRate = 2097152;
constexpr std::uint64_t kBytesPerSecond = 4ull * kRate;
constexpr int kRounds = 9;
constexpr int kStopIterations = 10;
constexpr double kMB = 1e6;

struct Setup {
    std::unique_ptr<qrtest::QrTestDir> dir;
    qrtest::QrTestPair pair;
    qr::QrProjectInfo_t info;
    std::uint64_t bytes = 0;
    int seconds = 0;
};
Setup g;

// Wall time of each round's three runs, and the stop latencies, for the summary.
std::vector<double> g_cpSec, g_saveSec, g_copySec, g_stopMs;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::uint64_t ChooseBytes() {
    if (const char* env = std::getenv("QUOREL_BENCH_FILEPAIR_BYTES"); env && *env) {
        return std::max<std::uint64_t>(std::strtoull(env, nullptr, 10), kMinBytes);
    }
    std::uint64_t bytes = kDefaultBytes;
    std::error_code ec;
    const char* tmp = std::getenv("TMPDIR");
    const fs::space_info space = fs::space(tmp && *tmp ? tmp : "/tmp", ec);
    if (!ec && space.available / 3 < bytes) bytes = std::max<std::uint64_t>(space.available / 3, kMinBytes);
    return bytes;
}

void WarmCache(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> buf(8 << 20);
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
    }
}

bool RunCp(const fs::path& from, const fs::path& to) {
    const std::string a = from.string();
    const std::string b = to.string();
    char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

qr::QrPartialSaveInput SaveInput() {
    qr::QrPartialSaveInput in;
    in.sourceProject = g.pair.project;
    in.sourceIq = g.pair.iq;
    in.newProject = *g.dir / "cut.qpj";
    in.newIq = *g.dir / "cut.iqq";
    in.project = g.info;
    in.fromSecond = 0;
    in.toSecond = g.seconds;
    return in;
}

void RemoveOutputs() {
    std::error_code ec;
    for (const char* name : {"cp.iqq", "cut.qpj", "cut.iqq"}) fs::remove(*g.dir / name, ec);
    fs::remove(*g.dir / "to" / "rec.iqq", ec);
}

// Each run removes what it wrote, outside its time.
double TimeCp() {
    const auto t0 = Clock::now();
    const bool ok = RunCp(g.pair.iq, *g.dir / "cp.iqq");
    const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
    RemoveOutputs();
    return ok ? sec : -1;
}

double TimePartialSave() {
    qr::CQrPartialSaveJob job(SaveInput());
    const auto t0 = Clock::now();
    const qr::QrJobResult result = job.Run();
    const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
    RemoveOutputs();
    return result.status == qr::QrJobStatus::Completed ? sec : -1;
}

double TimeFileCopy() {
    qr::CQrFileCopyJob job({g.pair.iq, *g.dir / "to" / "rec.iqq", false});
    const auto t0 = Clock::now();
    const qr::QrJobResult result = job.Run();
    const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
    RemoveOutputs();
    return result.status == qr::QrJobStatus::Completed ? sec : -1;
}

// One round: cp, partial save and copy, starting with a different one each round.
void BM_InterleavedRounds(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        double sec[3] = {};
        for (int i = 0; i < 3; ++i) {
            const int which = (round + i) % 3;
            sec[which] = which == 0 ? TimeCp() : which == 1 ? TimePartialSave() : TimeFileCopy();
        }
        ++round;
        if (sec[0] < 0 || sec[1] < 0 || sec[2] < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        g_cpSec.push_back(sec[0]);
        g_saveSec.push_back(sec[1]);
        g_copySec.push_back(sec[2]);
        state.SetIterationTime(sec[0] + sec[1] + sec[2]);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 3 * g.bytes));
}

// A stop requested once the copy is under way (after its first step): time until
// the worker thread has been joined.
void BM_StopLatency(benchmark::State& state) {
    for (auto _ : state) {
        qr::CQrPartialSaveJob job(SaveInput());
        std::atomic<bool> started{false};
        job.SetProgressCallback([&](std::uint64_t) { started.store(true); });
        if (!job.Start()) state.SkipWithError("partial save did not start");
        while (!started.load() && job.IsRunning()) std::this_thread::yield();
        const auto t0 = Clock::now();
        const qr::QrJobResult result = job.Stop();
        const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
        if (result.status != qr::QrJobStatus::Canceled) state.SkipWithError("the job was not cancelled");
        state.SetIterationTime(sec);
        g_stopMs.push_back(sec * 1000.0);
        state.PauseTiming();
        RemoveOutputs();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_InterleavedRounds)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StopLatency)->UseManualTime()->Iterations(kStopIterations)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    g.dir = std::make_unique<qrtest::QrTestDir>("qrbench");
    g.seconds = static_cast<int>(std::max<std::uint64_t>(ChooseBytes() / kBytesPerSecond, 1));
    g.bytes = kBytesPerSecond * static_cast<std::uint64_t>(g.seconds);
    fs::create_directory(*g.dir / "to");
    g.pair = qrtest::QrWriteTestPair(g.dir->Path(), "rec", kRate, 433920000, g.seconds);
    qr::CQrFileManage manage;
    if (!manage.ReadProjectHeader(g.pair.project, 0, g.info)) {
        std::fprintf(stderr, "the pattern pair is not valid\n");
        return 1;
    }
    WarmCache(g.pair.iq);
    std::printf("file pair: %llu bytes of IQ (%d s at %u Hz) in %s\n", static_cast<unsigned long long>(g.bytes),
                g.seconds, kRate, g.dir->Path().c_str());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Ratios of speeds: cp's time over the job's, round by round.
    std::vector<double> saveRatio, copyRatio;
    for (std::size_t r = 0; r < g_cpSec.size(); ++r) {
        saveRatio.push_back(g_cpSec[r] / g_saveSec[r]);
        copyRatio.push_back(g_cpSec[r] / g_copySec[r]);
    }
    const auto mbps = [](double sec) { return sec > 0 ? static_cast<double>(g.bytes) / kMB / sec : 0.0; };
    std::printf("\n%zu rounds of cp, partial save and copy in turn, hot cache, %llu bytes:\n", g_cpSec.size(),
                static_cast<unsigned long long>(g.bytes));
    std::printf("  round   cp MB/s  save MB/s  copy MB/s  save/cp  copy/cp\n");
    for (std::size_t r = 0; r < g_cpSec.size(); ++r) {
        std::printf("  %5zu  %8.0f  %9.0f  %9.0f  %7.2f  %7.2f\n", r + 1, mbps(g_cpSec[r]), mbps(g_saveSec[r]),
                    mbps(g_copySec[r]), saveRatio[r], copyRatio[r]);
    }
    std::printf("  median %8.0f  %9.0f  %9.0f  %7.2f  %7.2f   (goal: ratios >= 0.9, median of the rounds)\n",
                mbps(Median(g_cpSec)), mbps(Median(g_saveSec)), mbps(Median(g_copySec)), Median(saveRatio),
                Median(copyRatio));
    if (!saveRatio.empty()) {
        std::printf("  spread of the ratios: save %.2f .. %.2f, copy %.2f .. %.2f\n",
                    *std::min_element(saveRatio.begin(), saveRatio.end()),
                    *std::max_element(saveRatio.begin(), saveRatio.end()),
                    *std::min_element(copyRatio.begin(), copyRatio.end()),
                    *std::max_element(copyRatio.begin(), copyRatio.end()));
    }
    if (!g_stopMs.empty()) {
        std::printf("  stop request to return: median %.1f ms, worst %.1f ms (goal <= 50 ms)\n", Median(g_stopMs),
                    *std::max_element(g_stopMs.begin(), g_stopMs.end()));
    }
    g.dir.reset();
    return 0;
}
