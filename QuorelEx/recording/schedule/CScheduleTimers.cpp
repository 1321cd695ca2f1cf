/*
 * Runs two timer threads whose callbacks only turn firings into events for the sink. The clock
 * thread posts a ClockTick each second with index -1. The schedule thread, one per run, arms a
 * start and a ready timer for each entry. Every schedule event carries the run id, so events of a
 * stopped run can be told apart from a later run's. All of a run's callbacks share one Run holding
 * the entries and the thread, and StopSchedule joins that thread before it posts ThreadStopped, so
 * no event of the run comes after it.
 */
#include "schedule/CScheduleTimers.h"

#include <chrono>

#include "schedule/ScheduleText.h"
#include "schedule/ScheduleTime.h"

namespace qrex {

namespace {
using TimePoint = qrplat::IQrClock::TimePoint;
constexpr std::chrono::milliseconds kClockPeriod{1000};
// Used as the period of every start and ready timer; an every-day timer arms its own next firing
// from the calendar.
constexpr std::chrono::milliseconds kOneShot{0};
// The whole seconds a time point holds: its nanoseconds in 64 bits reach from
// September 1677 to April 2262.
constexpr std::time_t kFirstSecond = std::chrono::ceil<std::chrono::seconds>(TimePoint::min().time_since_epoch()).count();
// Rounding the earliest moment up and the latest down keeps every second in this range, counted in
// nanoseconds, inside the time point.
constexpr std::time_t kLastSecond = std::chrono::floor<std::chrono::seconds>(TimePoint::max().time_since_epoch()).count();

std::string TimeOutText(int index) { return FormatText("[s%d : Time out]-[no monitoring]", index + 1); }
}  // namespace

CScheduleTimers::CScheduleTimers(qrplat::IQrClock& clock, IScheduleEventSink& sink) : wallClock_(clock), sink_(sink) {}

CScheduleTimers::~CScheduleTimers() {
    StopSchedule();
    StopClock();
}

// Floors rather than truncates, so a moment half a second before the epoch gives -1, not 0.
std::time_t CScheduleTimers::Seconds(qrplat::IQrClock::TimePoint at) {
    return static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count());
}

qrplat::IQrClock::TimePoint CScheduleTimers::At(std::time_t seconds) {
    // Past the clock's reach a moment would wrap round to one long gone, due at once.
    if (seconds > kLastSecond) return TimePoint::max();
    if (seconds < kFirstSecond) return TimePoint::min();
    return TimePoint{} + std::chrono::seconds(seconds);
}

bool CScheduleTimers::Holds(std::time_t seconds) { return seconds >= kFirstSecond && seconds <= kLastSecond; }

// A due moment equal to `from` is refused, as is an earlier one.
bool CScheduleTimers::ArmsAfter(std::time_t due, std::time_t from) { return due > from && Holds(due); }

void CScheduleTimers::Post(ScheduleTimerEvent_t::Kind kind, int index, std::uint32_t runId, std::time_t at,
                           std::string text) {
    ScheduleTimerEvent_t e;
    e.kind = kind;
    e.index = index;
    e.runId = runId;
    e.firedAt = at;
    e.text = std::move(text);
    sink_.PostScheduleEvent(std::move(e));
}

void CScheduleTimers::StartClock() {
    if (clock_) return;
    clock_ = std::make_unique<qrplat::CQrTimerThread>(wallClock_);
    // The first tick is due at once, and ticks carry run id 0 because they belong to no schedule
    // run.
    clock_->SetTimer(wallClock_.Now(), kClockPeriod, [this](qrplat::IQrClock::TimePoint at) {
        Post(ScheduleTimerEvent_t::ClockTick, -1, 0, Seconds(at));
    });
}

void CScheduleTimers::StopClock() { clock_.reset(); }

std::uint32_t CScheduleTimers::StartSchedule(std::vector<ScheduleEntry_t> entries) {
    if (schedule_) return 0;
    // Run id 0 is kept to mean "not started": when the counter wraps from its maximum to 0, it
    // moves on to 1.
    if (++runId_ == 0) runId_ = 1;
    schedule_ = std::make_unique<qrplat::CQrTimerThread>(wallClock_);
    // Shared so that the queued job and each timer callback keep the entries alive through their
    // own copy of the pointer.
    auto run = std::make_shared<Run>();
    run->id = runId_;
    run->entries = std::move(entries);
    run->thread = schedule_.get();
    // The arming runs on the schedule thread, as the thread's own start does.
    schedule_->QueueJob([this, run] { ArmAll(run); });
    return runId_;
}

void CScheduleTimers::StopSchedule() {
    if (!schedule_) return;
    schedule_.reset();  // joins; no callback runs after this
    // Posted after the join, with the id of the run that just ended.
    Post(ScheduleTimerEvent_t::ThreadStopped, -1, runId_, Seconds(wallClock_.Now()));
}

void CScheduleTimers::ArmAll(const std::shared_ptr<Run>& run) {
    // One reading of the clock serves every entry, so all lines of this pass carry the same moment
    // and work from the same calendar base.
    const std::time_t now = Seconds(wallClock_.Now());
    Post(ScheduleTimerEvent_t::ThreadStarted, -1, run->id, now);
    for (std::size_t i = 0; i < run->entries.size(); ++i) {
        const ScheduleEntry_t& e = run->entries[i];
        const int n = static_cast<int>(i + 1);
        const std::time_t start = NextStartTime(e, now);
        // A start the calendar puts before now, or the clock cannot reach, would be due at once.
        if (IsPastOneDay(e, now) || start < now || !Holds(start)) {
            Post(ScheduleTimerEvent_t::Log, static_cast<int>(i), run->id, now, TimeOutText(static_cast<int>(i)));
            continue;
        }
        Post(ScheduleTimerEvent_t::Log, static_cast<int>(i), run->id, now,
             FormatText("[s%d : Add timer]-[%s]", n, FormatScheduleTime(start).c_str()));
        ArmStart(run, static_cast<int>(i), start);
        Post(ScheduleTimerEvent_t::Log, static_cast<int>(i), run->id, now,
             FormatText("[s%d : Add ready timer]-[%s]", n, FormatScheduleTime(start - kReadyLeadSeconds).c_str()));
        // The ready moment is derived from the start, so a start at 09:00:00 gets a ready timer at
        // 08:59:30.
        ArmReady(run, static_cast<int>(i), start - kReadyLeadSeconds);
    }
}

void CScheduleTimers::ArmStart(const std::shared_ptr<Run>& run, int index, std::time_t due) {
    run->thread->SetTimer(At(due), kOneShot, [this, run, index](qrplat::IQrClock::TimePoint at) {
        const std::time_t fired = Seconds(at);
        Post(ScheduleTimerEvent_t::Start, index, run->id, fired);
        const ScheduleEntry_t& e = run->entries[static_cast<std::size_t>(index)];
        if (e.dayMode != SCHEDULE_EVERY_DAY) return;
        // A next start that does not come after this one would fire again at once, and
        // again: the schedule ends here instead.
        const std::time_t next = NextStartTime(e, fired + 1);
        if (ArmsAfter(next, fired)) {
            ArmStart(run, index, next);
        } else {
            Post(ScheduleTimerEvent_t::Log, index, run->id, fired, TimeOutText(index));
        }
    });
}

void CScheduleTimers::ArmReady(const std::shared_ptr<Run>& run, int index, std::time_t due) {
    run->thread->SetTimer(At(due), kOneShot, [this, run, index](qrplat::IQrClock::TimePoint at) {
        const std::time_t fired = Seconds(at);
        Post(ScheduleTimerEvent_t::Ready, index, run->id, fired);
        const ScheduleEntry_t& e = run->entries[static_cast<std::size_t>(index)];
        if (e.dayMode != SCHEDULE_EVERY_DAY) return;
        // As the start timer's; that one logs the end.
        const std::time_t next = NextStartTime(e, fired + kReadyLeadSeconds + 1) - kReadyLeadSeconds;
        // When the next ready timer is refused, nothing is logged here.
        if (ArmsAfter(next, fired)) ArmReady(run, index, next);
    });
}

}  // namespace qrex
