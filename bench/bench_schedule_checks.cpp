// The scheduler's Start checks over 30, 50 and 70 every-day schedules of 10 s, each
// first recording on its own day to come, 25 minutes apart in the day, all of them
// passing, in the machine's own time zone (TZ unset, as the application runs). Beside
// them, in the same run, the cost of listing each schedule's year of starts once, one
// mktime per day. After the runs a table gives the times and each check's ratio to that
// listing (goal: at most 4).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "BenchText.h"
#include "schedule/ScheduleChecks.h"
#include "schedule/ScheduleEntry.h"
#include "schedule/ScheduleTime.h"

using namespace qrex;
using namespace qrbench;

namespace {

constexpr int kYearDays = 366;
constexpr std::int64_t kSeconds = 10;
constexpr int kMinutesApart = 25;
constexpr int kDayMinutes = 24 * 60;

enum class Kind { Listing, Overlap, Gap, Start };

// A row's time: the fastest repetition's mean.
std::map<std::pair<Kind, std::int64_t>, double> g_Milliseconds;

std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Schedule k first records k + 1 days from today, at k × 25 minutes past midnight
// (around the clock).
struct Plan {
    std::time_t now = std::time(nullptr);
    std::vector<ScheduleEntry_t> entries;

    explicit Plan(std::int64_t count) {
        std::tm today{};
        localtime_r(&now, &today);
        for (std::int64_t k = 0; k < count; ++k) {
            const int minutes = static_cast<int>(k * kMinutesApart % kDayMinutes);
            const std::time_t start = LocalMoment(today.tm_year + 1900, today.tm_mon + 1,
                                                  today.tm_mday + 1 + static_cast<int>(k), minutes / 60,
                                                  minutes % 60, 0);
            ScheduleEntry_t e;
            e.generation = 1;
            SetScheduleStart(e, start);
            SetScheduleEnd(e, start + kSeconds);
            e.duration = kSeconds;
            e.dayMode = SCHEDULE_EVERY_DAY;
            e.frequency = 474'000'000;
            e.range = -200;
            e.agcSpeed = 200;
            e.iqRate = 10'000'000;
            e.size = ScheduleSizeMB(e);
            SetScheduleNameUtf8(e, "s" + std::to_string(k + 1));
            entries.push_back(e);
        }
    }
};

// Each schedule's year of starts, from its first day on, one mktime per day.
std::int64_t ListYearsOfStarts(const std::vector<ScheduleEntry_t>& entries) {
    std::int64_t sum = 0;
    for (const ScheduleEntry_t& e : entries) {
        for (int d = 0; d <= kYearDays; ++d) {
            sum += LocalMoment(e.startYear, e.startMonth, e.startDay + d, e.startHour, e.startMinute, e.startSecond);
        }
    }
    return sum;
}

using Clock = std::chrono::steady_clock;

template <typename Op>
void Time(benchmark::State& state, Kind kind, Op op) {
    const Plan plan(state.range(0));
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool passed = op(plan);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        if (!passed) {
            state.SkipWithError("the schedules did not pass the checks");
            return;
        }
    }
    if (state.iterations() == 0) return;
    const double ms = total * 1000.0 / static_cast<double>(state.iterations());
    auto [it, added] = g_Milliseconds.try_emplace({kind, state.range(0)}, ms);
    if (!added) it->second = std::min(it->second, ms);
}

void BM_ListYearsOfStarts(benchmark::State& state) {
    Time(state, Kind::Listing, [](const Plan& p) { return ListYearsOfStarts(p.entries) != 0; });
}

void BM_CheckOverlap(benchmark::State& state) {
    Time(state, Kind::Overlap, [](const Plan& p) { return !CheckOverlap(p.entries, p.now); });
}

void BM_CheckGap(benchmark::State& state) {
    Time(state, Kind::Gap, [](const Plan& p) { return !CheckGap(p.entries, p.now); });
}

// All the checks the Start button runs, the removals sent nowhere.
void BM_StartChecks(benchmark::State& state) {
    Time(state, Kind::Start, [](const Plan& p) {
        return RunScheduleStartChecks(p.entries, p.now, 'D', std::numeric_limits<std::uint32_t>::max(), nullptr,
                                      nullptr);
    });
}

constexpr std::int64_t kCounts[] = {30, 50, 70};

void PrintTable() {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    auto ms = [](Kind kind, std::int64_t n) {
        const auto it = g_Milliseconds.find({kind, n});
        return it == g_Milliseconds.end() ? kNone : it->second;
    };
    std::printf("\nMilliseconds per run, the fastest repetition's mean. listing = each schedule's year of starts\n"
                "once (mktime per day); ratio = the check / the listing (goal: at most 4 for each check). Start =\n"
                "every check the Start button runs, one after the other.\n");
    std::printf("%s%s%s%s%s%s%s%s\n", Cell("entries", 8).c_str(), Cell("listing", 10).c_str(),
                Cell("overlap", 11).c_str(), Cell("ratio", 8).c_str(), Cell("gap", 11).c_str(),
                Cell("ratio", 8).c_str(), Cell("Start", 11).c_str(), Cell("ratio", 8).c_str());
    for (const std::int64_t n : kCounts) {
        const double listing = ms(Kind::Listing, n);
        std::printf("%s%s%s%s%s%s%s%s\n", Cell(static_cast<double>(n), 8, 0).c_str(), Cell(listing, 10, 2).c_str(),
                    Cell(ms(Kind::Overlap, n), 11, 2).c_str(), Cell(ms(Kind::Overlap, n) / listing, 8, 1).c_str(),
                    Cell(ms(Kind::Gap, n), 11, 2).c_str(), Cell(ms(Kind::Gap, n) / listing, 8, 1).c_str(),
                    Cell(ms(Kind::Start, n), 11, 2).c_str(), Cell(ms(Kind::Start, n) / listing, 8, 1).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Without TZ, mktime reads the zone file's status on every call.
    ::unsetenv("TZ");
    ::tzset();
    // Count by count, so that the machine's load at any one time falls on all of them alike.
    constexpr int kRepetitions = 3;
    constexpr double kMinSecondsPerRepetition = 0.2;
    for (const std::int64_t n : kCounts) {
        const struct {
            const char* name;
            void (*run)(benchmark::State&);
        } kinds[] = {{"BM_ListYearsOfStarts", BM_ListYearsOfStarts},
                     {"BM_CheckOverlap", BM_CheckOverlap},
                     {"BM_CheckGap", BM_CheckGap},
                     {"BM_StartChecks", BM_StartChecks}};
        for (const auto& kind : kinds) {
            benchmark::RegisterBenchmark(kind.name, kind.run)
                ->ArgName("entries")
                ->Arg(n)
                ->UseManualTime()
                ->MinTime(kMinSecondsPerRepetition)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
