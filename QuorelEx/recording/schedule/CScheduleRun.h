// The scheduler's rules for what its timers report, on the UI thread: its state, the
// run that is current, the schedule that is starting, the time of the last clock tick,
// and every schedule's write-mode counters. Events of an earlier run are dropped, so
// nothing that a stopped run queued can reach the next one.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "schedule/CScheduleSteps.h"
#include "schedule/ScheduleChecks.h"
#include "schedule/ScheduleState.h"
#include "schedule/ScheduleTimerCtx.h"
#include "schedule/ScheduleTimerEvent.h"

namespace qrex {

class CScheduleRun {
public:
    // A start timer counts only within this many seconds of the last clock tick; a tick
    // further than this from the one before means the clock was set.
    static constexpr std::time_t kClockWindowSeconds = 10;

    CScheduleRun(ScheduleLogSink log, std::time_t openedAt, std::uint32_t recordDriveAtOpen);

    ScheduleState_e State() const { return state_; }
    void SetState(ScheduleState_e state) { state_ = state; }
    std::uint32_t RunId() const { return runId_; }
    std::time_t LastTick() const { return lastTick_; }

    // Start: fresh counters for every schedule, monitoring.
    void Begin(const std::vector<ScheduleEntry_t>& entries, std::uint32_t runId);
    // Stop: idle, no schedule running; later events of this run are dropped.
    void End();
    // The event belongs to the run under way.
    bool IsCurrent(const ScheduleTimerEvent_t& event) const;

    struct Tick {
        std::string clockLine;
        std::vector<ScheduleAbort_e> aborts;  // to post, in order
    };
    Tick OnClockTick(std::time_t firedAt, std::uint32_t recordDrive, std::uint32_t diskFreeGB);
    // A ready timer: the schedule whose settings are to be sent, or null (logged when the
    // scheduler is busy with another schedule).
    const ScheduleEntry_t* OnReadyTimer(const ScheduleTimerEvent_t& event);
    // A start timer: true when its schedule starts now (select its row, post the start).
    bool OnStartTimer(const ScheduleTimerEvent_t& event);
    // The start step of the running schedule; true when the start is to be posted again.
    bool OnScheduleStart(CScheduleSteps& steps);

    // The receiver's answers to the record commands the scheduler sends; what they log
    // goes to the log sink.
    enum class NameReaction {
        None,
        PassAgain,       // the file exists: post the start again for the next name
        TakeName,        // the name as the receiver took it becomes the record bar's
        StartRecording,  // accepted: send the record start
    };
    NameReaction OnRecordNameReply(std::uint32_t reply) const;

    struct StateReaction {
        bool showRecording = false;  // the record bar's recording look
        bool showIdle = false;       // its idle look
        bool sendRecordEnd = false;  // with the record bar as reply window
    };
    // `recordName` is the record bar's name, `drive` the record drive's letter.
    StateReaction OnRecordState(std::uint32_t state, char drive, const std::string& recordName);

    struct LimitReaction {
        bool sendRecordStop = false;
        bool showDiskFull = false;  // receiver error 6924 in status pane 0
    };
    LimitReaction OnRecordLimit(std::uint32_t limit, std::uint32_t runState, std::uint32_t diskFreeGB);

    // The schedule whose start timer fired last while monitoring, or null.
    const ScheduleTimerCtx_t* Running() const;
    int RunningIndex() const { return running_; }
    ScheduleTimerCtx_t* Context(int index);

    static std::string AbortLogText(ScheduleAbort_e reason, std::uint32_t diskFreeGB);
    static std::string AbortBoxText(ScheduleAbort_e reason);

private:
    void Log(const std::string& line);

    ScheduleLogSink log_;
    ScheduleState_e state_ = SCHEDULE_IDLE;
    std::uint32_t runId_ = 0;
    bool active_ = false;
    std::time_t lastTick_;
    std::uint32_t driveAtOpen_;
    int running_ = -1;
    std::vector<ScheduleTimerCtx_t> contexts_;
};

}  // namespace qrex
