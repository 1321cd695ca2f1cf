// The main frame's handling of the per-second logs: power points and GPS positions,
// live and replayed, and the unit change that redraws the logged power curve.
//
// A play file's logged lines come in batches: the link stores them and gathers them
// for the frame, which draws what has gathered on WM_LOGGED_LINES and before every
// other message of the link's that has to come after them. Log entries are read only
// within the log the link holds, and only for seconds that came; the map views get the
// points through the application object's relays.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "IControlBarPane.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qrex {

bool IsStreamingRunState(std::uint32_t state);

namespace {

constexpr int kSpectrum = 0, kPower = 1, kGps = 2;
constexpr std::int32_t kMsPerSecond = 1000;
constexpr std::int32_t kPowerLogLength = 1000;
constexpr double kTenths = 10.0;

bool Exists(const CQuorelExApp& app, int g) { return app.m_bGraphCreated[g] == 1; }

void RenderIfShown(CQuorelExApp& app, int g) {
    if (app.m_bGraphShown[g] == 1 && app.m_bRenderEnabled == 1) app.Graph().Render(g, 0.0F);
}

// A power point as the graph takes it: level, then time in ms.
struct PowerPoint {
    float level;
    std::int32_t ms;
};
static_assert(sizeof(PowerPoint) == 8);

// A GPS point: x, y, time in ms.
struct GpsPoint {
    float x;
    float y;
    std::int32_t ms;
};
static_assert(sizeof(GpsPoint) == 12);

std::int32_t Ms(std::int32_t seconds) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(seconds) * kMsPerSecond,
                                                              INT32_MIN, INT32_MAX));
}

void SetLabel(char (&label)[32], const char* text) {
    std::memset(label, 0, sizeof label);
    std::strncpy(label, text, sizeof label - 1);
}

MapPoint SentenceMapPoint(const qr::GpsInfo_t& g, double power) {
    MapPoint p;
    p.fix = g.Valid;
    p.second = g.Index;
    p.speed = g.SpeedKmh;
    p.hour = g.Hour;
    p.minute = g.Minute;
    p.sec = g.Second;
    p.year = g.Year;
    p.month = g.Month;
    p.day = g.Day;
    p.latitude = g.Latitude;
    p.longitude = g.Longitude;
    p.power = power;
    return p;
}

MapPoint LoggedMapPoint(const qr::GpsLogEntry_t& g, float power) {
    MapPoint p;
    p.fix = g.Valid;
    p.second = g.Index;
    p.speed = g.SpeedKmh;
    p.hour = g.Hour;
    p.minute = g.Minute;
    p.sec = g.Second;
    p.year = g.Year;
    p.month = g.Month;
    p.day = g.Day;
    p.latitude = g.Latitude;
    p.longitude = g.Longitude;
    p.power = power;
    return p;
}

// Whether a power or GPS message is drawn: every one while the receiver streams; a play
// position also while the play bar holds a file, so that a seek made while paused or
// stopped moves the marks along with the play bar.
bool DrawsLogMessage(const qr::_QrCtrlCtx_t& c, const qr::DeviceStatus_t& s, qrplat::WPARAM subId,
                     IControlBarPane* pane) {
    const std::int32_t mode = c.RecordPlayMode.load();
    if (mode == qr::MODE_FULLBAND) return false;
    if (IsStreamingRunState(s.RunState)) return true;
    return subId == qr::RW_PLAY_POSITION && mode == qr::MODE_PLAY && pane != nullptr && pane->PlayFileLoaded();
}

}  // namespace

void CMainFrame::OnLoggedLines() {
    m_App.Link().TakeLoggedLines(m_LoggedLines);
    if (!m_LoggedLines.empty()) DrawLoggedLines();
    // A whole long log taken at once leaves no room kept for good.
    if (m_LoggedLines.capacity() > qr::CQrLoggedLines::kMinRoom) std::vector<qr::LoggedLine_t>().swap(m_LoggedLines);
}

void CMainFrame::DrawLoggedLines() {
    qr::CQuorelMFC& link = m_App.Link();
    const bool power = Exists(m_App, kPower), gps = Exists(m_App, kGps);
    if (!power && !gps) return;
    if (!DrawsLogMessage(*m_App.m_pCtrlCtx, link.CopyDevStatus(), qr::RW_POWER_LOGGED, m_pCtrlBarPane)) return;
    const CDravinGraphBinding& graph = m_App.Graph();
    // The power points go to the graph in one call; each position also moves the GPS
    // view and the map routes, in order. Neither graph is rendered per logged line.
    std::vector<PowerPoint> points;
    points.reserve(m_LoggedLines.size());
    const qr::GpsInfo_t* last = nullptr;
    for (const qr::LoggedLine_t& line : m_LoggedLines) {
        if (line.SubId == qr::RW_POWER_LOGGED) {
            if (power) points.push_back({static_cast<float>(line.PowerValue), Ms(line.Index)});
        } else if (gps) {
            DrawGpsSentence(line.Gps, line.PowerValue, true);
            last = &line.Gps;
        }
    }
    if (!points.empty()) {
        const auto count = static_cast<std::int32_t>(points.size());
        graph.SetData(kPower, 0, points.data(), count, count * static_cast<std::int32_t>(sizeof(PowerPoint)), 1);
    }
    if (last != nullptr) UpdateGpsHemisphere(m_App, *last);
}

void CMainFrame::DrawGpsSentence(const qr::GpsInfo_t& gps, double power, bool logged) {
    // Without a fix the last known position stands.
    if (gps.Valid == 1) {
        m_fLastGpsX = static_cast<float>(gps.Longitude);
        m_fLastGpsY = static_cast<float>(gps.Latitude);
    }
    const CDravinGraphBinding& graph = m_App.Graph();
    graph.IfOutThenToCenter(kGps, m_fLastGpsX, m_fLastGpsY);
    const GpsPoint point{m_fLastGpsX, m_fLastGpsY, Ms(gps.Index)};
    graph.SetData(kGps, 0, &point, 1, sizeof point, 1);
    const MapPoint mapPoint = SentenceMapPoint(gps, power);
    if (logged) {
        m_App.FeedGoogleMapRoute(mapPoint);
        m_App.FeedBaiduMapRoute(mapPoint);
    } else {
        m_App.FeedGoogleMapCapture(mapPoint);
        m_App.FeedBaiduMapCapture(mapPoint);
    }
}

void CMainFrame::OnPowerData(qrplat::WPARAM subId) {
    OnLoggedLines();  // lines stored before this message are drawn before it
    if (!Exists(m_App, kPower)) return;
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::QrUpdateCtx_t& u = *m_App.m_pUpdateCtx;
    const CDravinGraphBinding& graph = m_App.Graph();
    const std::int32_t index = u.LogIndex;
    const std::int32_t t = index != 0 ? index : 1;
    if (subId == qr::RW_PLAY_POSITION2) {
        graph.ClearData(kPower, 1);
        graph.ClearData(kPower, 0);
        GraphDesignInfo_t design{};
        if (graph.GetDesignInfo(kPower, &design) == dravin::kGraphTrue && design.nFirstPoint != 0) {
            design.nFirstPoint = 0;
            design.nLastPoint = kPowerLogLength;
            graph.SetDesignInfo(kPower, &design);
        }
    }
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    if (!DrawsLogMessage(c, s, subId, m_pCtrlBarPane)) return;
    if (subId == qr::RW_PLAY_POSITION) {
        // A new file or a jump starts the position trace over.
        if (index == 1 || index != u.PowerLogCount + 1) graph.ClearData(kPower, 1);
        graph.TimeMark(kPower, 0, Ms(t));
        float level = 0;
        if (graph.GetMarkData(kPower, 0, 0, 1, &level) == dravin::kGraphTrue) {
            const PowerPoint point{static_cast<float>(level + s.PlayGain / kTenths), Ms(t)};
            graph.SetData(kPower, 1, &point, 1, sizeof point, 1);
        }
    } else if (subId == qr::RW_POWER_LIVE) {
        const PowerPoint point{static_cast<float>(u.PowerValue), Ms(t)};
        graph.SetData(kPower, 0, &point, 1, sizeof point, 1);
    }
    RenderIfShown(m_App, kPower);
}

void CMainFrame::OnGpsData(qrplat::WPARAM subId) {
    OnLoggedLines();  // lines stored before this message are drawn before it
    if (!Exists(m_App, kGps)) return;
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::QrUpdateCtx_t& u = *m_App.m_pUpdateCtx;
    const CDravinGraphBinding& graph = m_App.Graph();
    const qr::GpsInfo_t gps = u.GpsInfo;
    const std::int32_t index = u.LogIndex;
    const std::int32_t t = index != 0 ? index : 1;
    if (subId == qr::RW_PLAY_POSITION2) {
        m_fLastGpsX = m_fLastGpsY = 0;
        graph.ClearData(kGps, 0);
        m_App.ClearMaps();
    }
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    if (!DrawsLogMessage(c, s, subId, m_pCtrlBarPane)) return;
    if (subId == qr::RW_PLAY_POSITION) {
        if (c.RecordPlayMode.load() == qr::MODE_CAPTURE && s.StatusWord == 0) return;
        graph.TimeMark(kGps, 0, Ms(t));
        float x = 0, y = 0;
        if (graph.GetMarkData(kGps, 0, 0, 0, &x) == dravin::kGraphTrue &&
            graph.GetMarkData(kGps, 0, 0, 1, &y) == dravin::kGraphTrue && std::isfinite(x) && std::isfinite(y)) {
            graph.IfOutThenToCenter(kGps, x, y);
            // Second t's entries, only when both came: a second that never came is
            // no place on the map. The map views take them once they exist.
            if (const auto second = m_App.Link().LoggedSecond(t)) {
                const MapPoint point = LoggedMapPoint(second->Gps, second->Power.Power);
                m_App.FeedGoogleMapPlay(point);
                m_App.FeedBaiduMapPlay(point);
            }
        }
    } else if (subId == qr::RW_GPS_LIVE) {
        DrawGpsSentence(gps, u.PowerValue, false);
    }
    UpdateGpsHemisphere(m_App, gps);
    RenderIfShown(m_App, kGps);
}

void CMainFrame::OnUnitChanging() {
    OnLoggedLines();  // drawn in the old unit before the curve is redrawn in the new one
    if (!Exists(m_App, kSpectrum) || !Exists(m_App, kPower)) return;
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const CDravinGraphBinding& graph = m_App.Graph();
    const auto req = c.Fft.UnitdBReq.load();
    const std::int32_t d = qr::CQuorelMFC::GetAverageRelativePowerdB(c.Fft.UnitdB.load(), req);
    const std::int32_t d0 = qr::CQuorelMFC::GetAverageRelativePowerdB(qr::POWER_UNIT_DBM, req);
    graph.ClearData(kSpectrum, 0);
    const std::int32_t mode = c.RecordPlayMode.load();
    if (mode == qr::MODE_PLAY) {
        graph.ClearData(kPower, 0);
        graph.ClearData(kPower, 1);
        // The play file's length is the receiver's; only seconds the log holds are
        // drawn, a second that never came is no point of the curve.
        const auto log = m_App.Link().CopyPowerLog();
        const std::size_t total = std::min<std::size_t>(m_App.Link().CopyDevStatus().PlayRepeat[0], log.size());
        std::vector<PowerPoint> points;
        points.reserve(total);
        for (std::size_t i = 0; i < total; ++i) {
            if (qr::HoldsSecond(log[i], i + 1)) points.push_back({log[i].Power + static_cast<float>(d0), Ms(log[i].Index)});
        }
        if (!points.empty()) {
            const auto count = static_cast<std::int32_t>(points.size());
            graph.SetData(kPower, 0, points.data(), count, count * static_cast<std::int32_t>(sizeof(PowerPoint)), 1);
        }
    } else if (mode == qr::MODE_CAPTURE) {
        graph.ClearData(kPower, 0);
    }
    const char* unit = req == qr::POWER_UNIT_DBM ? "dBm" : (req == qr::POWER_UNIT_DBMV ? "dBmV" : "dBuV");
    for (int g : {kSpectrum, kPower}) {
        GraphDataInfo_t data{};
        if (graph.GetDataInfo(g, &data) == dravin::kGraphTrue) {
            data.dYBottom += d;
            data.dYTop += d;
            graph.SetDataInfo(g, &data);
        }
        GraphDesignInfo_t design{};
        if (graph.GetDesignInfo(g, &design) == dravin::kGraphTrue) {
            SetLabel(design.szLabelY, unit);
            graph.SetDesignInfo(g, &design);
        }
    }
}

}  // namespace qrex
