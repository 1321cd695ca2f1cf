// The scheduler's three recording steps over the link and the main frame: sending a
// schedule's capture settings shortly before its start, naming its record file at the
// start by its write mode, and sending back the settings found when the scheduler
// opened. They run on the UI thread; every command carries the scheduler as reply window.
//
// A value is sent only when it differs from the receiver's live value in the link's
// status record, which is updated before the command goes out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/DeviceStatus.h"
#include "schedule/IScheduleMainFrame.h"
#include "schedule/ScheduleChecks.h"
#include "schedule/ScheduleEntry.h"
#include "schedule/ScheduleTimerCtx.h"

namespace qrex {

// One start pass, decided from the schedule's counters and the free space.
struct ScheduleStartPlan {
    enum Kind {
        Name,     // send `text` as the record name
        Remove,   // remove files matching `text`, raise the free space, then pass again
        NoRoom,   // back to monitoring
        Nothing,  // unknown write mode
    } kind = Nothing;
    std::string text;
    std::uint32_t freeGBIncrease = 0;
    std::vector<std::string> log;
};

enum class ScheduleStartOutcome {
    Named,          // the name went out; the receiver's reply decides what follows
    PassAgain,      // a removal went out: post the start again
    BackToMonitor,  // no room, or too many passes for this start
    Nothing,
};

class CScheduleSteps {
public:
    // Start passes one start may take (names refused as existing, removals) before the
    // schedule is skipped for this start.
    static constexpr std::int32_t kMaxStartPasses = 100;

    CScheduleSteps(qr::CQuorelMFC& link, IScheduleMainFrame& frame, qrplat::WndHandle replyWnd, ScheduleLogSink log);

    // The settings an entry records with, in the shape of the receiver's status record
    // (only the fields the steps compare are filled).
    static qr::DeviceStatus_t ReadyTarget(const ScheduleEntry_t& entry);
    // The summary log line of the ready step.
    static std::string ReadySummary(const ScheduleEntry_t& entry);
    // The write-mode table for one pass; updates the counters.
    static ScheduleStartPlan PlanStart(ScheduleTimerCtx_t& ctx, std::uint32_t diskFreeGB, char driveLetter);

    // 30 s before a start: the schedule's settings, then a disk rescan; for a schedule
    // holding a value outside the entry dialog's lists only an error line.
    void Ready(const ScheduleEntry_t& entry, int index);
    // At a start (and again after a removal or an existing name).
    ScheduleStartOutcome Start(ScheduleTimerCtx_t& ctx);
    // At close: the settings found when the scheduler opened, stop type and time included,
    // and with AGC off also the AGC speed and pre-amplifier an AGC-on schedule set.
    void Restore(const qr::DeviceStatus_t& atOpen);

private:
    enum class StopRule { Ready, Restore };

    void Apply(const qr::DeviceStatus_t& target, StopRule rule);
    void ApplyFirstGeneration(const qr::DeviceStatus_t& t, StopRule rule);
    void ApplySecondGeneration(const qr::DeviceStatus_t& t, StopRule rule);
    qr::DeviceStatus_t RestoreAgcCompanions(const qr::DeviceStatus_t& t, bool preAmp, std::uint32_t speedCmd);
    void ApplyStop(const qr::DeviceStatus_t& t, StopRule rule);
    bool SecondGeneration() const;
    // The live status record, a copy taken under its lock.
    qr::DeviceStatus_t Live() const;
    void SendU32(std::uint32_t cmd, std::uint32_t value);
    void SendI16(std::uint32_t cmd, std::int16_t value);
    void SendBare(std::uint32_t cmd);
    void SendText(std::uint32_t cmd, const std::string& utf8);
    void Log(const std::string& line);

    qr::CQuorelMFC& link_;
    IScheduleMainFrame& frame_;
    qrplat::WndHandle replyWnd_;
    ScheduleLogSink log_;
};

}  // namespace qrex
