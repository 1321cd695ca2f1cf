// Loading a project file of a 24-hour recording (86,400 seconds: a power line and a
// GPS line each, UTF-16LE as the receiver writes it) into the signal tracer's model,
// and exporting it as CSV, measured against reading the same file and decoding its
// UTF-16 with nothing else done. Goal: the load within 2.5 times the raw read and under
// 0.5 s. The file is written under $TMPDIR (or /tmp) and removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Quorel2FileUtil/CQrFd.h"
#include "Quorel2FileUtil/QrTextCodec.h"
#include "Quorel2FileUtil/QrFileOps.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestProject.h"
#include "QuorelSignalTracer/TQuorelQPJ.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSeconds = 86400;
constexpr std::uint32_t kRate = 30000000;
constexpr std::uint32_t kCenter = 2400000000u;
constexpr int kIterations = 15;
constexpr double kGoalRatio = 2.5;
constexpr double kGoalSeconds = 0.5;
constexpr std::size_t kReadChunk = 1u << 20;

std::unique_ptr<qrtest::QrTestDir> g_dir;
fs::path g_project;
std::uint64_t g_bytes = 0;
std::vector<double> g_rawSec, g_loadSec, g_csvSec;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The whole file read in large chunks and decoded to UTF-8: the least any reader of
// the file has to do.
std::size_t RawReadDecode(const fs::path& path) {
    qr::CQrFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) return 0;
    std::vector<std::uint8_t> chunk(kReadChunk);
    std::string text;
    text.reserve(g_bytes / 2 + 16);
    qr::CQrUtf16Decoder decoder;
    bool first = true;
    for (;;) {
        std::size_t got = 0;
        if (qr::QrReadFull(fd.Get(), chunk.data(), chunk.size(), got) != 0 || got == 0) break;
        std::span<const std::uint8_t> bytes(chunk.data(), got);
        if (first && got >= 2) bytes = bytes.subspan(2);  // the byte-order mark
        first = false;
        decoder.Feed(bytes, text);
    }
    decoder.Finish(text);
    return text.size();
}

void BM_RawReadDecode(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const std::size_t chars = RawReadDecode(g_project);
        const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
        if (chars == 0) state.SkipWithError("the file could not be read");
        benchmark::DoNotOptimize(chars);
        state.SetIterationTime(sec);
        g_rawSec.push_back(sec);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes));
}

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        qst::TQuorelQPJ qpj;
        const auto t0 = Clock::now();
        const bool loaded = qpj.LoadFromFile(g_project);
        const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!loaded || qpj.GetDataCount() != kSeconds) state.SkipWithError("the file did not load whole");
        state.SetIterationTime(sec);
        g_loadSec.push_back(sec);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes));
}

void BM_CsvExport(benchmark::State& state) {
    qst::TQuorelQPJ qpj;
    if (!qpj.LoadFromFile(g_project)) state.SkipWithError("the file did not load");
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool saved = qpj.SaveToFile(*g_dir / "report.csv");
        const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!saved) state.SkipWithError("the CSV was not written");
        state.SetIterationTime(sec);
        g_csvSec.push_back(sec);
    }
}

BENCHMARK(BM_RawReadDecode)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExport)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    g_dir = std::make_unique<qrtest::QrTestDir>("qstbench");
    g_project = *g_dir / "day.qpj";
    qrtest::QrWriteTestProject(g_project,
                               qrtest::QrTestProjectSpec::Canonical("day.iqq", kRate, kCenter, true, kSeconds));
    g_bytes = fs::file_size(g_project);
    RawReadDecode(g_project);  // the file in the page cache for every run alike

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double raw = Median(g_rawSec);
    const double load = Median(g_loadSec);
    const double csv = Median(g_csvSec);
    const double ratio = raw > 0 ? load / raw : 0;
    std::printf("\nproject file: %d seconds, %.1f MB (UTF-16LE)\n", kSeconds, static_cast<double>(g_bytes) / 1e6);
    std::printf("raw read + UTF-16 decode: %8.1f ms (median)\n", raw * 1e3);
    std::printf("load (TQuorelQPJ):        %8.1f ms (median), %.2f x the raw read\n", load * 1e3, ratio);
    std::printf("CSV export:               %8.1f ms (median)\n", csv * 1e3);
    const bool met = !g_loadSec.empty() && ratio <= kGoalRatio && load < kGoalSeconds;
    std::printf("goal (load <= %.1f x raw and < %.1f s): %s\n", kGoalRatio, kGoalSeconds, met ? "met" : "MISSED");
    g_dir.reset();
    return 0;
}
