// A 24-hour report (86,400 data rows) written by the report writer against libxlsxwriter
// writing the same cells directly in the same run (goal: at most 1.3 times its time),
// and the peak memory of both at a tenth of the rows and at all of them (goal: flat).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "CReportWriter.h"
#include "ReportCells.h"

namespace {

using Clock = std::chrono::steady_clock;
// One report row per second of a day, so the day has 86,400 data rows and the tenth has 8,640.
constexpr std::uint32_t kDaySeconds = 86'400;
constexpr int kIterations = 5;
constexpr double kRatioGoal = 1.3;

// Built once in main before any benchmark runs; both benchmarks read the same day recording and
// write into the same temporary directory.
struct Shared {
    std::unique_ptr<QTemporaryDir> dir;
    qrex::ReportInput day;
    qrex::ReportInput tenth;
};
Shared g;
// Each timed iteration appends here, so that main can print medians after RunSpecifiedBenchmarks
// returns.
std::vector<double> g_bareSec, g_reportSec;

// The first float steps by 0.05 from -60 and wraps every 400 seconds (t = 401 gives -59.95); the
// next two drift by 1e-5 a second and the last integer wraps every 120.
qrex::ReportInput Recording(std::uint32_t seconds) {
    qrex::ReportInput in;
    in.name = QStringLiteral("20261211_000000.qpj");
    in.sizeMB = 120'000;
    in.bwType = 0;
    in.iqRate = 10'000'000;
    in.freq = 433'920'000;
    in.duration = seconds;
    in.seconds.reserve(seconds);
    for (std::uint32_t t = 0; t < seconds; ++t) {
        in.seconds.push_back({true, -60.0f + static_cast<float>(t % 400) * 0.05f, true,
                              11.5f + static_cast<float>(t) * 1e-5f, 48.1f + static_cast<float>(t) * 1e-5f,
                              static_cast<std::int32_t>(t % 120)});
    }
    return in;
}

// ru_maxrss is a process-wide peak that never falls, and on Linux it is in kilobytes, so
// successive readings can only stay level or rise.
long PeakKB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The same cells straight through libxlsxwriter, as a floor for the writer.
bool WriteBare(const QString& path, const qrex::ReportInput& in) {
    // In constant-memory mode libxlsxwriter flushes each row as it goes, so rows must be written
    // in ascending order: header lines first, titles on row 8, then data.
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &o);
    if (wb == nullptr) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "bare");
    lxw_format* whole = workbook_add_format(wb);
    format_set_num_format(whole, "0");
    lxw_format* tenths = workbook_add_format(wb);
    format_set_num_format(tenths, "0.0");
    lxw_format* degrees = workbook_add_format(wb);
    format_set_num_format(degrees, "0.0000");
    const QStringList header = qrex::ReportHeaderTexts(in);
    for (int i = 0; i < header.size(); ++i) worksheet_write_string(ws, static_cast<lxw_row_t>(i), 0, header[i].toUtf8().constData(), nullptr);
    const QStringList titles = qrex::ReportTitleTexts();
    for (int i = 0; i < titles.size(); ++i)
        worksheet_write_string(ws, 8, static_cast<lxw_col_t>(i), titles[i].toUtf8().constData(), nullptr);
    // t is 1-based: t = 1 reads seconds[0] into row 9, just under the titles on row 8.
    for (std::uint32_t t = 1; t <= in.duration; ++t) {
        const qrex::ReportSecond& s = in.seconds[t - 1];
        const lxw_row_t row = 8 + t;
        worksheet_write_number(ws, row, 0, t, whole);
        worksheet_write_number(ws, row, 1, s.power, tenths);
        worksheet_write_number(ws, row, 2, s.longitude, degrees);
        worksheet_write_number(ws, row, 3, s.latitude, degrees);
        worksheet_write_number(ws, row, 4, s.speedKmh, whole);
    }
    // The file is only finished at close, so success depends on close returning no error.
    return workbook_close(wb) == LXW_NO_ERROR;
}

void BM_Bare(benchmark::State& state) {
    const QString path = g.dir->filePath(QStringLiteral("bare.xlsx"));
    for (auto _ : state) {
        QFile::remove(path);
        const auto t0 = Clock::now();
        if (!WriteBare(path, g.day)) state.SkipWithError("bare write failed");
        const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(sec);
        g_bareSec.push_back(sec);
    }
}

void BM_Report(benchmark::State& state) {
    const QString path = g.dir->filePath(QStringLiteral("report.xlsx"));
    // One writer serves every iteration, and the rows counter below reads what its last Write
    // reported.
    qrex::CReportWriter writer;
    for (auto _ : state) {
        QFile::remove(path);
        const auto t0 = Clock::now();
        if (!writer.Write(path, QStringLiteral("20261211_000000"), g.day)) state.SkipWithError("report failed");
        const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(sec);
        g_reportSec.push_back(sec);
    }
    state.counters["rows"] = writer.RowsWritten();
}

// Takes a copy so sorting leaves the caller's list alone; with an even count it picks the upper
// middle, and with no runs it gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

BENCHMARK(BM_Bare)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    g.dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("qrbench-report-XXXXXX")));
    g.tenth = Recording(kDaySeconds / 10);
    g.day = Recording(kDaySeconds);

    // Peak memory: a tenth of the day first, then the whole day; flat when they match.
    qrex::CReportWriter writer;
    const QString probe = g.dir->filePath(QStringLiteral("probe.xlsx"));
    const long before = PeakKB();
    writer.Write(probe, QStringLiteral("tenth"), g.tenth);
    // The tenth's file is removed first so the day's write starts from no file.
    QFile::remove(probe);
    const long afterTenth = PeakKB();
    writer.Write(probe, QStringLiteral("day"), g.day);
    const long afterDay = PeakKB();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double bare = Median(g_bareSec);
    const double report = Median(g_reportSec);
    std::printf("\n24-hour report, %u rows, median of %d:\n", kDaySeconds, kIterations);
    std::printf("  libxlsxwriter alone  %8.1f ms\n", bare * 1e3);
    std::printf("  report writer        %8.1f ms  ratio %.2f (goal <= %.1f)\n", report * 1e3,
                bare > 0 ? report / bare : 0.0, kRatioGoal);
    std::printf("  peak memory: %ld KB before, %ld KB after 8,640 rows, %ld KB after 86,400 rows (goal: flat)\n",
                before, afterTenth, afterDay);
    // Resetting the temporary directory deletes it with every workbook written into it.
    g.dir.reset();
    return 0;
}
