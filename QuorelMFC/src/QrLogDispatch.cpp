// Power lines, GPS sentences, play positions and the play logs they fill.
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrLogParser.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrText.h"

namespace qr {
namespace {

constexpr std::uint32_t kLogSpare = 10;  // entries beyond the file's seconds
constexpr std::int16_t kPlayGainSpan = 300;
constexpr std::int16_t kPlayGainFloorBase = -900;

std::string PayloadText(const _QrPacket_t& p) {
    return QrUtf16LeToUtf8({p.Payload.data(), p.Length});
}

// Lines stored in `now` (a set index) replace the same entries of `kept`.
template <typename Entry>
void KeepStoredLines(std::vector<Entry>& kept, const std::vector<Entry>& now) {
    for (std::size_t i = 0; i < std::min(kept.size(), now.size()); ++i) {
        if (now[i].Index != 0) kept[i] = now[i];
    }
}

}  // namespace

unsigned CQuorelMFC::AllocPlayPowerGPSLogBuffer(std::uint32_t seconds) {
    {
        std::lock_guard lock(m_LogMutex);
        // The open follows: until the receiver takes it, its lines are the file before's.
        m_Opens.Sent();
        m_QrUC.GpsLog.clear();
        m_QrUC.PowerLog.clear();
        try {
            m_QrUC.GpsLog.assign(std::size_t{seconds} + kLogSpare, GpsLogEntry_t{});
            m_QrUC.PowerLog.assign(std::size_t{seconds} + kLogSpare, PowerLogEntry_t{});
            m_LoggedLines.SetRoomForSeconds(std::size_t{seconds} + kLogSpare);
            return kQrDone;
        } catch (const std::bad_alloc&) {
            m_QrUC.GpsLog = {};
            m_QrUC.PowerLog = {};
        }
    }
    // Reported with no lock held, as every failure box is.
    Show_MsgBox("Alloc Failed");
    return kQrRefused;
}

void CQuorelMFC::FreePlayPowerGPSLogBuffer() {
    std::lock_guard lock(m_LogMutex);
    m_QrUC.GpsLog = {};
    m_QrUC.PowerLog = {};
    m_LoggedLines.SetRoomForSeconds(0);
}

PlayLogs_t CQuorelMFC::TakePlayPowerGPSLog() {
    std::lock_guard lock(m_LogMutex);
    PlayLogs_t logs;
    logs.Gps.swap(m_QrUC.GpsLog);
    logs.Power.swap(m_QrUC.PowerLog);
    return logs;
}

void CQuorelMFC::RestorePlayPowerGPSLog(PlayLogs_t logs) {
    const std::uint32_t seconds = CopyDevStatus().PlayRepeat[0];
    std::lock_guard lock(m_LogMutex);
    QrUpdateCtx_t& u = m_QrUC;
    // The lines kept aside came first, then those stored once the receiver had answered.
    m_Opens.PutBack(logs.Power, logs.Gps, seconds);
    KeepStoredLines(logs.Gps, u.GpsLog);
    KeepStoredLines(logs.Power, u.PowerLog);
    u.GpsLog = std::move(logs.Gps);
    u.PowerLog = std::move(logs.Power);
    // The receiver kept the file these logs are of: its lines are theirs again.
    m_Opens.Forget();
}

void CQuorelMFC::ForgetPlayFileOpens() {
    std::lock_guard lock(m_LogMutex);
    m_Opens.Forget();
}

bool CQuorelMFC::PlayFileOpenWaiting() const {
    std::lock_guard lock(m_LogMutex);
    return m_Opens.Waiting();
}

void CQuorelMFC::OnPlayFileAnswer(bool confirmed) {
    std::lock_guard lock(m_LogMutex);
    m_Opens.Answered(confirmed);
}

void CQuorelMFC::OnPlayFileRefusal() {
    std::lock_guard lock(m_LogMutex);
    m_Opens.Refused();
}

std::vector<PowerLogEntry_t> CQuorelMFC::CopyPowerLog() const {
    std::lock_guard lock(m_LogMutex);
    return m_QrUC.PowerLog;
}

std::vector<GpsLogEntry_t> CQuorelMFC::CopyGpsLog() const {
    std::lock_guard lock(m_LogMutex);
    return m_QrUC.GpsLog;
}

PlayLogGaps_t CQuorelMFC::CountPlayLogGaps() const {
    const std::uint32_t length = CopyDevStatus().PlayRepeat[0];
    std::lock_guard lock(m_LogMutex);
    const QrUpdateCtx_t& u = m_QrUC;
    PlayLogGaps_t gaps;
    // Logs whose file the receiver has not taken yet have nothing to miss: a log that
    // ends meanwhile is the file before's.
    if (m_Opens.Waiting()) return gaps;
    gaps.seconds = static_cast<std::uint32_t>(
        std::min<std::size_t>({length, u.PowerLog.size(), u.GpsLog.size()}));
    for (std::size_t k = 1; k <= gaps.seconds; ++k) {
        if (!HoldsSecond(u.PowerLog[k - 1], k) || !HoldsSecond(u.GpsLog[k - 1], k)) ++gaps.missing;
    }
    return gaps;
}

std::optional<PlayLogSecond_t> CQuorelMFC::LoggedSecond(std::int32_t second) const {
    if (second < 1 || static_cast<std::uint32_t>(second) > CopyDevStatus().PlayRepeat[0]) return std::nullopt;
    const auto k = static_cast<std::size_t>(second);
    std::lock_guard lock(m_LogMutex);
    const QrUpdateCtx_t& u = m_QrUC;
    if (k > u.PowerLog.size() || k > u.GpsLog.size()) return std::nullopt;
    if (!HoldsSecond(u.PowerLog[k - 1], k) || !HoldsSecond(u.GpsLog[k - 1], k)) return std::nullopt;
    return PlayLogSecond_t{u.PowerLog[k - 1], u.GpsLog[k - 1]};
}

void CQuorelMFC::PassLoggedLine(const LoggedLine_t& line) {
    if (m_LoggedLines.Add(line)) Post(m_MainWnd.load(), WM_LOGGED_LINES, 0);
}

void CQuorelMFC::OnPowerLog(const _QrPacket_t& p) {
    _QrCtrlCtx_t& c = m_QrCC;
    QrUpdateCtx_t& u = m_QrUC;
    const WndHandle main = m_MainWnd.load();
    const std::int32_t mode = c.RecordPlayMode.load();
    if (p.SubId == RW_POWER_LIVE && mode == MODE_PLAY) return;
    if (p.SubId == RW_POWER_LOGGED && mode == MODE_CAPTURE) return;

    switch (p.SubId) {
    case RW_POWER_LOG_BEGIN:
        m_GpsDueSecond = 0;
        {
            std::lock_guard lock(m_LogMutex);
            m_Opens.LogBegins();
        }
        Post(main, WM_POWER_LOG_BEGIN, RW_POWER_LOG_BEGIN);
        break;
    case RW_POWER_LIVE:
    case RW_POWER_LOGGED: {
        const QrPowerLine line = QrParsePowerLine(PayloadText(p));
        if (line.offset) u.PowerOffset = *line.offset;
        if (line.value) u.PowerValue = *line.value;
        if (line.index) u.LogIndex = *line.index;
        // A logged line is stored only under a second of its own: one without its second,
        // or outside the file's length and the buffer that really exists (the second
        // comes from the network), is left out, and so is the sentence behind it. One
        // that comes before the receiver took the open of the file the logs are for is
        // the file before's: it is kept aside, and not drawn (the curve and the track show
        // what the logs hold); its sentence follows it there.
        bool stored = false, aside = false;
        m_GpsDueSecond = 0;
        if (p.SubId == RW_POWER_LOGGED) {
            const std::uint32_t seconds = CopyDevStatus().PlayRepeat[0];
            std::lock_guard lock(m_LogMutex);
            m_Opens.LogGoesOn();
            if (line.index) {
                const PowerLogEntry_t entry{static_cast<float>(u.PowerValue), *line.index};
                if (m_Opens.Waiting()) {
                    m_Opens.KeepAside(entry);
                    aside = true;
                } else {
                    stored = StoreSecond(u.PowerLog, *line.index, seconds, entry);
                }
            }
        }
        u.PowerValue += c.Fft.UnitOffset;
        if (p.SubId == RW_POWER_LIVE) {
            Send(main, WM_POWER_DATA, p.SubId);
        } else if (stored) {
            m_GpsDueSecond = *line.index;
            PassLoggedLine({RW_POWER_LOGGED, *line.index, u.PowerValue, {}});
        } else if (aside) {
            m_GpsDueSecond = *line.index;
        }
        u.GpsInfo.Valid = 0;
        break;
    }
    case RW_POWER_LOG_END:
        m_GpsDueSecond = 0;
        {
            std::lock_guard lock(m_LogMutex);
            m_Opens.LogGoesOn();
        }
        Post(main, WM_POWER_LOG_END, RW_POWER_LOG_END);
        u.LogIndex = 0;
        if (c.PlayNextPending.load() == 1) {
            c.PlayNextPending.store(0);
            Post(main, WM_PLAY_AUTOSTART, 0);
        }
        break;
    case RW_PLAY_POSITION: {
        u.LogIndex = QrParseInt(PayloadText(p));
        Send(main, WM_POWER_DATA, RW_PLAY_POSITION);
        u.PowerLogCount = u.LogIndex;
        Post(ReplyWnd(PlayPositionSlot()), WM_PLAY_POSITION, RW_PLAY_POSITION);
        break;
    }
    case RW_PLAY_POSITION2:
        Send(main, WM_POWER_DATA, RW_PLAY_POSITION2);
        Post(ReplyWnd(PlayPositionSlot()), WM_PLAY_POSITION, RW_PLAY_POSITION2);
        break;
    case RW_POWER_OFFSET:
        u.PowerOffset = static_cast<float>(static_cast<std::int16_t>(GetLE16(p.Payload.data()))) / 10.0f;
        break;
    case RW_PLAY_GAIN_LIMIT: {
        const auto v = static_cast<std::int16_t>(GetLE16(p.Payload.data()));
        u.PlayGainMin = -kPlayGainSpan;
        u.PlayGainMax = kPlayGainSpan;
        if (v > 0) u.PlayGainMax = static_cast<std::int16_t>(kPlayGainSpan - v);
        if (v < 0) {
            u.PlayGainMin = static_cast<std::int16_t>(
                std::max<int>(kPlayGainFloorBase - v, -kPlayGainSpan));
        }
        break;
    }
    default: break;
    }
}

std::uint32_t CQuorelMFC::PlayPositionSlot() const {
    if (!IsSecondGeneration()) return CMD_PLAY_SEEK;
    // HD Radio play reports its positions to a slot of its own.
    constexpr std::uint32_t kHdSystemMode = 7;
    constexpr std::uint32_t kHdPlayPositionSlot = 124;
    return CopyDevStatus().SystemMode == kHdSystemMode ? kHdPlayPositionSlot : CMD2_PLAY_SEEK;
}

void CQuorelMFC::OnGpsLog(const _QrPacket_t& p) {
    _QrCtrlCtx_t& c = m_QrCC;
    QrUpdateCtx_t& u = m_QrUC;
    const WndHandle main = m_MainWnd.load();
    const std::int32_t mode = c.RecordPlayMode.load();
    if (p.SubId == RW_GPS_LIVE && mode == MODE_PLAY) return;
    if (p.SubId == RW_GPS_LOGGED && mode == MODE_CAPTURE) return;

    if (p.SubId == RW_GPS_LIVE) {
        QrParseGpsSentence(PayloadText(p), u.GpsInfo);
        u.GpsInfo.Index = u.LogIndex;
        Send(main, WM_GPS_DATA, p.SubId);
    } else if (p.SubId == RW_GPS_LOGGED) {
        GpsInfo_t& g = u.GpsInfo;
        QrParseGpsSentence(PayloadText(p), g);
        g.Index = u.LogIndex;
        // The sentence belongs to the logged power line just before it. One whose power
        // line did not come has no second of its own: it is neither stored nor drawn,
        // rather than taking a neighbour's place.
        const std::int32_t second = std::exchange(m_GpsDueSecond, 0);
        if (second == 0) return;
        g.Index = second;
        bool stored = false;
        {
            const std::uint32_t seconds = CopyDevStatus().PlayRepeat[0];
            const GpsLogEntry_t entry{g.Valid,  static_cast<float>(g.Longitude), static_cast<float>(g.Latitude),
                                      g.SpeedKmh, second, g.Hour, g.Minute, g.Second, g.Year, g.Month, g.Day};
            std::lock_guard lock(m_LogMutex);
            if (m_Opens.Waiting()) {
                m_Opens.KeepAside(entry);
            } else {
                stored = StoreSecond(u.GpsLog, second, seconds, entry);
            }
        }
        if (stored) PassLoggedLine({RW_GPS_LOGGED, second, u.PowerValue, g});
    } else if (p.SubId == RW_PLAY_POSITION) {
        u.LogIndex = QrParseInt(PayloadText(p));
        Send(main, WM_GPS_DATA, RW_PLAY_POSITION);
    } else if (p.SubId == RW_PLAY_POSITION2) {
        Send(main, WM_GPS_DATA, RW_PLAY_POSITION2);
    }
}

}  // namespace qr
