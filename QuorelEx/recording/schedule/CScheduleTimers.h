// The scheduler's two timer threads. The clock thread ticks once a second from the
// dialog's opening to its close. The schedule thread runs from Start to Stop with a
// start timer and a ready timer (30 s earlier) per schedule. Both only post events.
//
// Every-day timers are armed again from the next start in local time after they fire,
// rather than a fixed 24 h later, so a change of daylight-saving time keeps the hour.
// A start the clock cannot reach, or one that would not come after the moment it is
// armed from, is not armed: the schedule is logged as timed out rather than fired at once.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/CQrTimerThread.h"
#include "platform/IQrClock.h"
#include "schedule/ScheduleEntry.h"
#include "schedule/ScheduleTimerEvent.h"

namespace qrex {

class CScheduleTimers {
public:
    static constexpr std::time_t kReadyLeadSeconds = 30;

    CScheduleTimers(qrplat::IQrClock& clock, IScheduleEventSink& sink);
    // Stops and joins both threads.
    ~CScheduleTimers();
    CScheduleTimers(const CScheduleTimers&) = delete;
    CScheduleTimers& operator=(const CScheduleTimers&) = delete;

    void StartClock();
    void StopClock();
    bool ClockRunning() const { return clock_ != nullptr; }

    // Starts the schedule thread for these entries, unless it runs already; the run id
    // that its events carry (0 when it was running).
    std::uint32_t StartSchedule(std::vector<ScheduleEntry_t> entries);
    // Ends the schedule thread and joins it; posts ThreadStopped when one ran.
    void StopSchedule();
    bool ScheduleRunning() const { return schedule_ != nullptr; }
    std::uint32_t RunId() const { return runId_; }

    static std::time_t Seconds(qrplat::IQrClock::TimePoint at);
    // A moment past the clock's reach (before 1677, after April 2262) becomes its
    // first or last time point rather than wrapping round.
    static qrplat::IQrClock::TimePoint At(std::time_t seconds);
    // The clock holds the moment.
    static bool Holds(std::time_t seconds);

private:
    // What the schedule thread's callbacks share; it outlives no join.
    struct Run {
        std::uint32_t id = 0;
        std::vector<ScheduleEntry_t> entries;
        qrplat::CQrTimerThread* thread = nullptr;
    };

    void ArmAll(const std::shared_ptr<Run>& run);
    void ArmStart(const std::shared_ptr<Run>& run, int index, std::time_t due);
    void ArmReady(const std::shared_ptr<Run>& run, int index, std::time_t due);
    // A timer is armed only for a moment the clock holds that comes after `from`.
    static bool ArmsAfter(std::time_t due, std::time_t from);
    void Post(ScheduleTimerEvent_t::Kind kind, int index, std::uint32_t runId, std::time_t at, std::string text = {});

    qrplat::IQrClock& wallClock_;
    IScheduleEventSink& sink_;
    std::uint32_t runId_ = 0;
    std::unique_ptr<qrplat::CQrTimerThread> clock_;
    std::unique_ptr<qrplat::CQrTimerThread> schedule_;
};

}  // namespace qrex
