/*
 * Turns a schedule entry into receiver commands over the link, and the frame's displays follow
 * each change. Ready checks the entry, then sends its set-up and the self-stop settings. Start is
 * called pass by pass from CScheduleRun::OnScheduleStart. On each pass it lets PlanStart pick, by
 * write mode, a file name, a file removal or a stop. The counters in the schedule's context (file
 * count, cursor, passes) carry over from pass to pass and from one start to the next within a run.
 * Restore puts back the device status saved at opening. Each setter first writes the link's device
 * status, keeps the status it returns so later comparisons see the new value, and then queues the
 * command with replyWnd_ as reply window.
 */
#include "schedule/CScheduleSteps.h"

#include <algorithm>

#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrContexts.h"
#include "QuorelMFC/QrProtocol.h"
#include "platform/QrUnicode.h"
#include "schedule/ScheduleText.h"

namespace qrex {

namespace {

// Written as the stop type by Ready, so a scheduled recording ends once its duration has passed.
constexpr std::uint32_t kStopByItself = 1;  // the receiver ends the recording after the stop time
constexpr std::uint64_t kMBPerGB = 1024;
constexpr std::uint32_t kFirstCaptureMode = 1;
constexpr std::uint32_t kLastCaptureMode = 4;
constexpr int kAgcStatusPane = 4;  // the frame's "AGC Off" / "AGC On" pane

// The capture-mode command of a system mode; mode 1 and anything unknown take HF Normal.
std::uint32_t ModeCommand(std::uint32_t mode) {
    switch (mode) {
        case 2: return kScheduleModeCmdHfLowNoise;
        case 3: return kScheduleModeCmdLfNormal;
        case 4: return kScheduleModeCmdLfAm;
        default: return kScheduleModeCmdHfNormal;
    }
}

// The second generation's frequency, range and rate commands come one per capture mode.
std::int32_t Cmd2BaseOf(std::uint32_t mode) {
    // Capture modes 1 to 4 map to family offsets 0 to 3; for example, mode 3 gives offset 2. Any
    // other mode falls back to offset 0, as ModeCommand falls back to HF Normal.
    return mode >= kFirstCaptureMode && mode <= kLastCaptureMode ? static_cast<std::int32_t>(mode - 1) : 0;
}

// Uses the same mapping as ModeCommand, so the logged name matches the mode that is sent.
std::string ModeName(std::uint32_t mode) {
    switch (mode) {
        case 2: return "HF Low Noise";
        case 3: return "LF Normal";
        case 4: return "LF AM";
        default: return "HF Normal";
    }
}

const char* OnOff(std::uint32_t v) { return v != 0 ? "On" : "Off"; }

}  // namespace

CScheduleSteps::CScheduleSteps(qr::CQuorelMFC& link, IScheduleMainFrame& frame, qrplat::WndHandle replyWnd,
                               ScheduleLogSink log)
    : link_(link), frame_(frame), replyWnd_(replyWnd), log_(std::move(log)) {}

qr::DeviceStatus_t CScheduleSteps::ReadyTarget(const ScheduleEntry_t& e) {
    // Only the fields Apply and ApplyStop read are filled in; the rest stay zeroed.
    qr::DeviceStatus_t t{};
    t.RecordFreq = e.frequency;
    t.RecordRange = e.range;
    t.RecordAGCEnb = e.agc;
    t.RecordAGCSpeed = e.agcSpeed;
    if (e.generation == 0) {
        t.RecordPreAmp = e.preAmp;
        t.RecordBW = e.bandwidthIndex;
    } else {
        // RF port 0 becomes system mode 1 (HF Normal), and so on up the ports.
        t.SystemMode = e.rfPort + 1;
        t.IQRate = e.iqRate;
    }
    t.RecordStopType = kStopByItself;
    t.RecordStopTime = static_cast<std::uint32_t>(e.duration);
    return t;
}

std::string CScheduleSteps::ReadySummary(const ScheduleEntry_t& e) {
    std::string line;
    if (e.generation != 0) line = ModeName(e.rfPort + 1);
    line += FormatText("[F:%uHz", e.frequency);
    // The range is held in tenths of a dBm, so -305 logs as "-30.5dBm".
    line += "/R:" + FormatFixed(e.range / 10.0, 1) + "dBm";
    if (e.generation == 0) {
        line += std::string("/Preamp:") + OnOff(e.preAmp);
        line += e.bandwidthIndex == 0 ? "/BW:8MHz" : "/BW:24MHz";
    } else {
        line += "/BW:" + ScheduleMHzText(e.iqRate) + "M";
    }
    line += std::string("/AGC:") + OnOff(e.agc);
    line += FormatText("/Speed:%d/Time:%d]", static_cast<int>(e.agcSpeed), static_cast<int>(e.duration));
    return line;
}

ScheduleStartPlan CScheduleSteps::PlanStart(ScheduleTimerCtx_t& c, std::uint32_t diskFreeGB, char drive) {
    ScheduleStartPlan plan;
    const ScheduleEntry_t& e = c.entry;
    const int n = c.nIndex + 1;
    const std::string name = ScheduleNameUtf8(e);
    const std::string folder = std::string(1, drive) + ":\\QuorelData\\Record\\";
    // The needed size is rounded up to the next whole GB, in MB. For example, 2500 MB gives (2 +
    // 1) × 1024 = 3072. With 3 GB free, 3072 > 3072 is false, so there is no room.
    const std::uint64_t needed = (e.size / kMBPerGB + 1) * kMBPerGB;
    const bool room = std::uint64_t{diskFreeGB} * kMBPerGB > needed;

    const auto numbered = [&] {
        // The number is taken before the increment, so numbering runs 0, 1, 2 and so on, and a
        // name the receiver says exists moves to the next one on the next pass.
        const int k = c.nFileCount++;
        plan.kind = ScheduleStartPlan::Name;
        plan.text = FormatText("%s_s%d_record_%d.qpj", name.c_str(), n, k);
        if (c.nFileCount == 1) c.nCursor = 0;  // the oldest numbered file of the run is number 0
    };
    const auto full = [&] {
        plan.kind = ScheduleStartPlan::NoRoom;
        plan.log = {FormatText("[s%d : Free space insufficient(%d GB)]", n, static_cast<int>(diskFreeGB)),
                    FormatText("[s%d : Stop]", n)};
    };
    const auto removal = [&](std::string pattern) {
        plan.kind = ScheduleStartPlan::Remove;
        plan.text = std::move(pattern);
        // The free space expected back, in whole GB, rounded up the same way as needed; for
        // example, 2500 MB gives 3.
        plan.freeGBIncrease = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, e.size / kMBPerGB + 1));
        plan.log = {FormatText("[s%d : File remove]-[%s removed]", n, plan.text.c_str())};
    };

    switch (e.writeMode) {
        case SCHEDULE_FULL_WRITE:
            room ? numbered() : full();
            break;
        case SCHEDULE_OVER_WRITE:
            // Over-write alternates between passes. With the cursor at 0 it removes the schedule's
            // "_record.*" files and sets the cursor to -1, and Start posts another pass. That pass
            // names "_record.qpj" and sets the cursor back to 0, so each start removes first and
            // names second.
            if (c.nCursor != 0) {
                if (room) {
                    plan.kind = ScheduleStartPlan::Name;
                    plan.text = FormatText("%s_s%d_record.qpj", name.c_str(), n);
                    c.nCursor = 0;
                } else {
                    plan.kind = ScheduleStartPlan::NoRoom;
                    plan.log = {FormatText("[s%d : stop]", n)};
                }
            } else {
                c.nCursor = -1;
                removal(folder + FormatText("%s_s%d_record.*", name.c_str(), n));
            }
            break;
        case SCHEDULE_FULL_OVER_WRITE:
            if (room) {
                numbered();
            } else if (c.nCursor == -1 || c.nCursor >= c.nFileCount) {
                full();
            } else {
                const int oldest = c.nCursor++;
                removal(folder + FormatText("%s_s%d_record_%d.*", name.c_str(), n, oldest));
            }
            break;
        default:
            // An unknown write mode leaves the plan as constructed.
            break;
    }
    return plan;
}

void CScheduleSteps::Ready(const ScheduleEntry_t& e, int index) {
    // A value no list of the entry dialog offers would pick a set-up nobody chose (an
    // unknown RF port falls back to HF Normal): nothing is sent for it.
    if (const auto fault = ScheduleListFault(e)) {
        Log(FormatText("[s%d : Recording ready error]-[%s]", index + 1, fault->c_str()));
        return;
    }
    // The set-up is sent only after the fault check passes, so a faulty entry changes nothing on
    // the receiver.
    Log(FormatText("[s%d : Recording ready setting]", index + 1));
    Log(ReadySummary(e));
    Apply(ReadyTarget(e), StopRule::Ready);
    Log(FormatText("[s%d : Recording ready completed]", index + 1));
    // Sent last, after every set-up command has been queued.
    SendBare(qr::CMD_DISK_RESCAN);
}

ScheduleStartOutcome CScheduleSteps::Start(ScheduleTimerCtx_t& c) {
    // The pass count is reset by CScheduleRun::OnStartTimer, so the limit applies to each start
    // separately, not to the whole run.
    if (++c.nPasses > kMaxStartPasses) {
        Log(FormatText("[s%d : Too many retries(%d)]-[Next schedule monitoring]", c.nIndex + 1,
                       static_cast<int>(kMaxStartPasses)));
        return ScheduleStartOutcome::BackToMonitor;
    }
    const ScheduleStartPlan plan =
        PlanStart(c, link_.GetQrUCPtr()->DiskFreeGB, ScheduleDriveLetter(Live().RecordDrive));
    switch (plan.kind) {
        case ScheduleStartPlan::Name:
            SendText(qr::CMD_RECORD_NAME, plan.text);
            return ScheduleStartOutcome::Named;
        case ScheduleStartPlan::Remove:
            SendText(qr::CMD_FILE_REMOVE, plan.text);
            // The link is given the GB the removal is expected to free, before the next pass plans
            // again.
            link_.SetFreeSizeGBIncrease(plan.freeGBIncrease);
            for (const std::string& line : plan.log) Log(line);
            return ScheduleStartOutcome::PassAgain;
        case ScheduleStartPlan::NoRoom:
            for (const std::string& line : plan.log) Log(line);
            return ScheduleStartOutcome::BackToMonitor;
        case ScheduleStartPlan::Nothing:
            break;
    }
    return ScheduleStartOutcome::Nothing;
}

void CScheduleSteps::Restore(const qr::DeviceStatus_t& atOpen) { Apply(atOpen, StopRule::Restore); }

void CScheduleSteps::Apply(const qr::DeviceStatus_t& target, StopRule rule) {
    // The generation is chosen from the connected product, not from the entry's own generation
    // field.
    if (SecondGeneration()) {
        ApplySecondGeneration(target, rule);
    } else {
        ApplyFirstGeneration(target, rule);
    }
    // Stop settings go last for both generations; the rule picks between the schedule's and the
    // saved ones.
    ApplyStop(target, rule);
}

// With AGC off only the range goes out, so what an AGC-on schedule set besides (the
// AGC speed, a first-generation pre-amplifier) would stay as the schedule left it: the
// restore puts those back too.
qr::DeviceStatus_t CScheduleSteps::RestoreAgcCompanions(const qr::DeviceStatus_t& t, bool preAmp,
                                                         std::uint32_t speedCmd) {
    qr::DeviceStatus_t s = Live();
    // Only the first generation has a pre-amplifier, so callers for the second generation pass
    // false.
    if (preAmp && t.RecordPreAmp != s.RecordPreAmp) {
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordPreAmp, t.RecordPreAmp);
        SendU32(qr::CMD_RECORD_PREAMP, s.RecordPreAmp);
    }
    if (t.RecordAGCSpeed != s.RecordAGCSpeed) {
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordAGCSpeed, t.RecordAGCSpeed);
        SendU32(speedCmd, s.RecordAGCSpeed);
    }
    return s;
}

void CScheduleSteps::ApplyFirstGeneration(const qr::DeviceStatus_t& t, StopRule rule) {
    qr::DeviceStatus_t s = Live();
    // The first generation sends AGC every time, even when it is unchanged, because the branch
    // below depends on it.
    s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, t.RecordAGCEnb);
    SendU32(qr::CMD_RECORD_AGC, s.RecordAGCEnb);
    frame_.UpdateLevelText(qr::MODE_CAPTURE, t.RecordRange);
    if (t.RecordAGCEnb != 0) {
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordPreAmp, t.RecordPreAmp);
        SendU32(qr::CMD_RECORD_PREAMP, s.RecordPreAmp);
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordAGCSpeed, t.RecordAGCSpeed);
        SendU32(qr::CMD_RECORD_AGC_SPEED, s.RecordAGCSpeed);
    } else {
        // With AGC off the range goes out here, so the range check further down finds nothing to
        // change. With AGC on that check sends the range only when it differs.
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordRange, t.RecordRange);
        SendI16(qr::CMD_RECORD_RANGE, s.RecordRange);
        if (rule == StopRule::Restore) s = RestoreAgcCompanions(t, true, qr::CMD_RECORD_AGC_SPEED);
    }
    frame_.UpdatePreAmpText(static_cast<int>(s.RecordAGCEnb), static_cast<int>(s.RecordPreAmp));
    frame_.SetStatusPane(kAgcStatusPane, static_cast<int>(s.RecordAGCEnb));
    // A bandwidth change rescales the IQ graph and sends the viewer's resolution bandwidth from
    // the updated status.
    if (t.RecordBW != s.RecordBW) {
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordBW, t.RecordBW);
        SendU32(qr::CMD_RECORD_BW, s.RecordBW);
        frame_.UpdateIQGraphScale(qr::MODE_CAPTURE);
        link_.UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
        frame_.RefreshSpectrumViewCopy();
    }
    if (t.RecordFreq != s.RecordFreq) {
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, t.RecordFreq);
        SendU32(qr::CMD_RECORD_FREQ, s.RecordFreq);
        frame_.PostResetSpectrumAxis();
        frame_.RefreshSpectrumViewCopy();
    }
    if (t.RecordRange != s.RecordRange) {
        frame_.UpdateLevelText(qr::MODE_CAPTURE, t.RecordRange);
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordRange, t.RecordRange);
        SendI16(qr::CMD_RECORD_RANGE, s.RecordRange);
        frame_.RefreshSpectrumViewCopy();
    }
}

void CScheduleSteps::ApplySecondGeneration(const qr::DeviceStatus_t& t, StopRule rule) {
    qr::DeviceStatus_t s = Live();
    // The mode goes first because the family offset of every later command and the status they
    // compare against both depend on it.
    if (t.SystemMode != s.SystemMode) {
        link_.SetDevStatusField(&qr::DeviceStatus_t::SystemMode, t.SystemMode);
        frame_.RunModeCommand(ModeCommand(t.SystemMode));
        s = Live();  // as the mode switch left it
    }
    // The mode just set picks the command of each family, as every other sender does.
    const std::int32_t base = Cmd2BaseOf(t.SystemMode);
    // Unlike the first generation, AGC and its dependent settings are only sent when the AGC
    // setting changes.
    if (t.RecordAGCEnb != s.RecordAGCEnb) {
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, t.RecordAGCEnb);
        SendU32(qr::CMD2_RECORD_AGC, s.RecordAGCEnb);
        frame_.UpdateLevelText(qr::MODE_CAPTURE, t.RecordRange);
        if (t.RecordAGCEnb != 0) {
            s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordAGCSpeed, t.RecordAGCSpeed);
            SendU32(qr::CMD2_RECORD_AGC_SPEED, s.RecordAGCSpeed);
        } else {
            s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordRange, t.RecordRange);
            SendI16(qr::QrCmd2Family(qr::CMD2_RANGE, base), s.RecordRange);
            if (rule == StopRule::Restore) s = RestoreAgcCompanions(t, false, qr::CMD2_RECORD_AGC_SPEED);
        }
        frame_.UpdatePreAmpText(static_cast<int>(s.RecordAGCEnb), static_cast<int>(s.RecordPreAmp));
        frame_.SetStatusPane(kAgcStatusPane, static_cast<int>(s.RecordAGCEnb));
    }
    if (t.RecordFreq != s.RecordFreq) {
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, t.RecordFreq);
        SendU32(qr::QrCmd2Family(qr::CMD2_FREQ, base), s.RecordFreq);
        frame_.PostResetSpectrumAxis();
        frame_.RefreshSpectrumViewCopy();
    }
    if (t.IQRate != s.IQRate) {
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::IQRate, t.IQRate);
        SendU32(qr::QrCmd2Family(qr::CMD2_IQ_RATE, base), s.IQRate);
        frame_.UpdateIQGraphScale(qr::MODE_CAPTURE);
        link_.UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
        frame_.RefreshSpectrumViewCopy();
    }
    if (t.RecordRange != s.RecordRange) {
        frame_.UpdateLevelText(qr::MODE_CAPTURE, t.RecordRange);
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordRange, t.RecordRange);
        SendI16(qr::QrCmd2Family(qr::CMD2_RANGE, base), s.RecordRange);
        frame_.RefreshSpectrumViewCopy();
    }
}

void CScheduleSteps::ApplyStop(const qr::DeviceStatus_t& t, StopRule rule) {
    qr::DeviceStatus_t s = Live();
    // Ready sets the schedule's duration as stop time and forces the self-stop type, whatever the
    // target's type is.
    if (rule == StopRule::Ready) {
        if (t.RecordStopTime != s.RecordStopTime) {
            s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordStopTime, t.RecordStopTime);
            SendU32(qr::CMD_RECORD_STOP_TIME, s.RecordStopTime);
        }
        if (s.RecordStopType != kStopByItself) {
            s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordStopType, kStopByItself);
            SendU32(qr::CMD_RECORD_STOP_TYPE, s.RecordStopType);
        }
        return;
    }
    // Both generations get their stop type and time back; otherwise later manual
    // recordings would stop by themselves after the last schedule's duration.
    if (t.RecordStopType != s.RecordStopType) {
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordStopType, t.RecordStopType);
        SendU32(qr::CMD_RECORD_STOP_TYPE, s.RecordStopType);
    }
    if (t.RecordStopTime != s.RecordStopTime) {
        s = link_.SetDevStatusField(&qr::DeviceStatus_t::RecordStopTime, t.RecordStopTime);
        SendU32(qr::CMD_RECORD_STOP_TIME, s.RecordStopTime);
    }
}

// Read from the live status on each call.
bool CScheduleSteps::SecondGeneration() const { return qr::QrIsSecondGeneration(Live().ProductCatalog); }

qr::DeviceStatus_t CScheduleSteps::Live() const { return link_.CopyDevStatus(); }

void CScheduleSteps::SendU32(std::uint32_t cmd, std::uint32_t value) {
    std::uint8_t payload[4];
    // Little-endian, four bytes.
    qr::PutLE32(payload, value);
    link_.QrAddCmd(cmd, qr::RW_REQUEST, sizeof payload, payload, replyWnd_);
}

void CScheduleSteps::SendI16(std::uint32_t cmd, std::int16_t value) {
    std::uint8_t payload[2];
    // The cast keeps the two's-complement bits, so -305 goes out as 0xFECF.
    qr::PutLE16(payload, static_cast<std::uint16_t>(value));
    link_.QrAddCmd(cmd, qr::RW_REQUEST, sizeof payload, payload, replyWnd_);
}

void CScheduleSteps::SendBare(std::uint32_t cmd) { link_.QrAddCmd(cmd, qr::RW_REQUEST, 0, nullptr, replyWnd_); }

void CScheduleSteps::SendText(std::uint32_t cmd, const std::string& utf8) {
    // The receiver takes UTF-16LE text, and the length sent is in bytes.
    const std::string bytes = qrplat::QrEncodeUtf16Le(utf8);
    link_.QrAddCmd(cmd, qr::RW_REQUEST, bytes.size(), bytes.data(), replyWnd_);
}

void CScheduleSteps::Log(const std::string& line) {
    // With no sink, log lines are dropped.
    if (log_) log_(line);
}

}  // namespace qrex
