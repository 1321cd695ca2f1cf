/*
 * Keeps the scheduler's state for one run of monitoring and answers each timer, clock tick and
 * receiver reply with what the window should do next, while CScheduleSteps sends the commands
 * themselves. Begin copies the entries into per-schedule contexts under a run id, and IsCurrent
 * drops events of any other run or after End. A start timer moves the state from monitoring to
 * starting. OnScheduleStart then drives CScheduleSteps::Start until a name is sent, and the
 * receiver's record-state replies move it on to recording and back to monitoring. Log lines number
 * schedules from 1.
 */
#include "schedule/CScheduleRun.h"

#include "QuorelMFC/QrProtocol.h"
#include "schedule/ScheduleText.h"

namespace qrex {

namespace {
// Receiver record-state values that OnRecordState tells apart; all other values change nothing.
constexpr std::uint32_t kRecordStarted = 1;
constexpr std::uint32_t kRecordStopped = 3;
constexpr std::uint32_t kRecordEnded = 4;
// The run state OnRecordLimit compares against before it asks for a record stop.
constexpr std::uint32_t kRunStateRecording = 2;
}  // namespace

// The first clock tick is measured against the time of opening, and any later change of record
// drive is measured against the drive at opening.
CScheduleRun::CScheduleRun(ScheduleLogSink log, std::time_t openedAt, std::uint32_t recordDriveAtOpen)
    : log_(std::move(log)), lastTick_(openedAt), driveAtOpen_(recordDriveAtOpen) {}

// Each context gets a copy of its entry and its index in the list. Pointers that OnReadyTimer,
// Running and Context handed out for an earlier run no longer hold once the vector is cleared.
void CScheduleRun::Begin(const std::vector<ScheduleEntry_t>& entries, std::uint32_t runId) {
    contexts_.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ScheduleTimerCtx_t c;
        c.entry = entries[i];
        c.nIndex = static_cast<std::int32_t>(i);
        contexts_.push_back(c);
    }
    // A new run id makes IsCurrent drop every event still queued from the run before.
    runId_ = runId;
    active_ = true;
    running_ = -1;
    state_ = SCHEDULE_MONITORING;
}

void CScheduleRun::End() {
    // Contexts are kept, but with active_ false every timer event is dropped, and with running_ at
    // -1 Running returns null.
    active_ = false;
    running_ = -1;
    state_ = SCHEDULE_IDLE;
}

bool CScheduleRun::IsCurrent(const ScheduleTimerEvent_t& e) const {
    // The index check keeps every later contexts_[index] within the vector.
    return active_ && e.runId == runId_ && e.index >= 0 && static_cast<std::size_t>(e.index) < contexts_.size();
}

CScheduleRun::Tick CScheduleRun::OnClockTick(std::time_t firedAt, std::uint32_t recordDrive, std::uint32_t diskFreeGB) {
    Tick tick;
    std::tm t{};
    localtime_r(&firedAt, &t);
    // The clock line is built on every tick, even when idle. The month is shifted from 0-based and
    // the year from years since 1900.
    tick.clockLine = FormatText("Time : %02d:%02d:%02d, Date : %d/%d/%d, %c:\\ Free Space : %d GB", t.tm_hour, t.tm_min,
                                t.tm_sec, t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, ScheduleDriveLetter(recordDrive),
                                static_cast<int>(diskFreeGB));
    // Aborts are only raised while a run is under way. A tick more than 10 seconds from the last
    // one in either direction counts as a clock change. For example, a last tick at 1000 and this
    // one at 1012 are 12 apart. Time change comes before drive change when both occur.
    if (state_ != SCHEDULE_IDLE) {
        const std::time_t apart = firedAt - lastTick_;
        if (apart > kClockWindowSeconds || apart < -kClockWindowSeconds) tick.aborts.push_back(SCHEDULE_ABORT_TIME_CHANGED);
        if (recordDrive != driveAtOpen_) tick.aborts.push_back(SCHEDULE_ABORT_DRIVE_CHANGED);
    }
    // Updated on every tick, so one jump of the clock aborts only once.
    lastTick_ = firedAt;
    return tick;
}

const ScheduleEntry_t* CScheduleRun::OnReadyTimer(const ScheduleTimerEvent_t& e) {
    if (!IsCurrent(e)) return nullptr;
    // The pointer into contexts_ stays valid until the next Begin.
    if (state_ == SCHEDULE_MONITORING) return &contexts_[static_cast<std::size_t>(e.index)].entry;
    Log(FormatText("[s%d : Recording ready error]-[state:%d]", e.index + 1, static_cast<int>(state_)));
    return nullptr;
}

bool CScheduleRun::OnStartTimer(const ScheduleTimerEvent_t& e) {
    if (!IsCurrent(e)) return false;
    // A start timer that fires while another schedule is starting or recording is logged and
    // dropped.
    if (state_ != SCHEDULE_MONITORING) {
        if (running_ >= 0) {
            Log(FormatText("[s%d : schedule fail]-[s%d : schedule running]", e.index + 1, running_ + 1));
        } else {
            Log(FormatText("[s%d : schedule fail]-[no schedule running]", e.index + 1));
        }
        return false;
    }
    running_ = e.index;
    const std::time_t apart = e.firedAt - lastTick_;
    // A timer that comes too late after the last tick, for example at 1012 against a tick at 1000,
    // leaves the state at monitoring.
    if (apart > kClockWindowSeconds || apart < -kClockWindowSeconds) return false;
    state_ = SCHEDULE_STARTING;
    ScheduleTimerCtx_t& c = contexts_[static_cast<std::size_t>(e.index)];
    // The retry count that CScheduleSteps::Start checks against kMaxStartPasses starts again for
    // each start.
    c.nPasses = 0;
    const ScheduleEntry_t& en = c.entry;
    Log(FormatText("[s%d : Schedule detected]-[%s]", e.index + 1,
                   FormatScheduleDate(en.startYear, en.startMonth, en.startDay, en.startHour, en.startMinute,
                                      en.startSecond)
                       .c_str()));
    Log(FormatText("[s%d : Schedule running]-[%s]", e.index + 1, FormatScheduleTime(e.firedAt).c_str()));
    return true;
}

bool CScheduleRun::OnScheduleStart(CScheduleSteps& steps) {
    // A start posted before a stop, an abort or a recording state change has nothing to do.
    if (!active_ || running_ < 0 || state_ != SCHEDULE_STARTING) return false;
    switch (steps.Start(contexts_[static_cast<std::size_t>(running_)])) {
        // PassAgain means a removal was sent, so the caller posts the start again for the next
        // step.
        case ScheduleStartOutcome::PassAgain: return true;
        case ScheduleStartOutcome::BackToMonitor: state_ = SCHEDULE_MONITORING; return false;
        // Named stays in starting until OnRecordNameReply hears back.
        case ScheduleStartOutcome::Named: return false;
        case ScheduleStartOutcome::Nothing:
            // A write mode this program does not know (from a file) names nothing: the
            // schedule is skipped rather than holding the scheduler in its start.
            Log(FormatText("[s%d : Invalid write mode]-[Next schedule monitoring]", running_ + 1));
            state_ = SCHEDULE_MONITORING;
            return false;
    }
    // Reached only for an outcome value outside the four cases.
    return false;
}

CScheduleRun::NameReaction CScheduleRun::OnRecordNameReply(std::uint32_t reply) const {
    if (state_ != SCHEDULE_STARTING) return NameReaction::None;
    switch (reply) {
        // The file already exists: another pass of Start picks the next name, since full-write
        // numbering has already moved on.
        case qr::RW_RECORD_FILE_EXISTS: return NameReaction::PassAgain;
        case qr::RW_RECORD_NAME_TEXT: return NameReaction::TakeName;
        case qr::RW_REPLY_OK: return running_ >= 0 ? NameReaction::StartRecording : NameReaction::None;
        default: return NameReaction::None;
    }
}

CScheduleRun::StateReaction CScheduleRun::OnRecordState(std::uint32_t state, char drive, const std::string& recordName) {
    StateReaction r;
    // Used only in the log lines below.
    const std::string path = std::string(1, drive) + ":\\QuorelData\\Record\\" + recordName + ".qpj";
    switch (state) {
        case kRecordStarted:
            state_ = SCHEDULE_RECORDING;
            r.showRecording = true;
            if (running_ >= 0) Log(FormatText("[s%d : Recording start]-[%s]", running_ + 1, path.c_str()));
            break;
        case kRecordStopped:
            // The state only goes back to monitoring from recording, but the idle look and the
            // record end are asked for whatever the state is.
            if (state_ == SCHEDULE_RECORDING) state_ = SCHEDULE_MONITORING;
            r.showIdle = true;
            r.sendRecordEnd = true;
            if (running_ >= 0) {
                Log(FormatText("[s%d : Recording stop]-[%s]", running_ + 1, path.c_str()));
                Log("[Next schedule monitoring]");
            }
            break;
        case kRecordEnded:
            // An idle scheduler, after End, stays idle.
            if (state_ != SCHEDULE_IDLE) state_ = SCHEDULE_MONITORING;
            break;
        default:
            break;
    }
    return r;
}

CScheduleRun::LimitReaction CScheduleRun::OnRecordLimit(std::uint32_t limit, std::uint32_t runState,
                                                        std::uint32_t diskFreeGB) {
    LimitReaction r;
    if (limit == qr::RW_RECORD_LIMIT) {
        // A stop is asked for only while the run state is recording. The disk-full pane is shown
        // even when no stop is needed.
        r.sendRecordStop = runState == kRunStateRecording;
        if (r.sendRecordStop && running_ >= 0) {
            Log(FormatText("[s%d : Recording stop]-[Free space(%d GB) warning]", running_ + 1,
                                       static_cast<int>(diskFreeGB)));
        }
        r.showDiskFull = true;
    } else if (limit == qr::RW_RECORD_LIMIT2) {
        // The second limit only stops the recording: it writes no log line and shows no pane.
        r.sendRecordStop = runState == kRunStateRecording;
    }
    return r;
}

const ScheduleTimerCtx_t* CScheduleRun::Running() const {
    return running_ >= 0 ? &contexts_[static_cast<std::size_t>(running_)] : nullptr;
}

ScheduleTimerCtx_t* CScheduleRun::Context(int index) {
    // Returns null for any index outside this run's contexts.
    if (index < 0 || static_cast<std::size_t>(index) >= contexts_.size()) return nullptr;
    return &contexts_[static_cast<std::size_t>(index)];
}

std::string CScheduleRun::AbortLogText(ScheduleAbort_e reason, std::uint32_t diskFreeGB) {
    switch (reason) {
        case SCHEDULE_ABORT_TIME_CHANGED: return "System Time changed";
        case SCHEDULE_ABORT_FREE_SPACE: return FormatText("Free space insufficient(%d GB)", static_cast<int>(diskFreeGB));
        case SCHEDULE_ABORT_DRIVE_CHANGED: return "Record Disk changed";
    }
    // Any reason not listed gets an empty string.
    return {};
}

std::string CScheduleRun::AbortBoxText(ScheduleAbort_e reason) {
    switch (reason) {
        case SCHEDULE_ABORT_TIME_CHANGED: return "System Time changed.\n\n Schedule Stop";
        case SCHEDULE_ABORT_FREE_SPACE: return "Free space insufficient.\n\n Schedule Stop";
        case SCHEDULE_ABORT_DRIVE_CHANGED: return "Record Disk changed.\n\n Schedule Stop";
    }
    return {};
}

void CScheduleRun::Log(const std::string& line) {
    // With no sink, log lines are dropped.
    if (log_) log_(line);
}

}  // namespace qrex
