/*
 * Frame of the live spectrum view. It creates the view and builds the command map from the five
 * graph-mode entries, plus undo and automatic range; each is enabled only while the link is
 * connected. Automatic range in capture mode runs as a chain of passes. Each pass reads the power
 * graph's marker, derives a range, sends it to the receiver and restarts a single-shot-style timer
 * that calls OnAutoRange again. The chain ends when the pass count is reached or a reading fails,
 * and m_nAutoRangeStep carries the chain's progress between passes. HideView undoes any zoom using
 * the data record the view saved at set-up.
 */
#include "CSpectrumFrame.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "CSpectrumView.h"
#include "ISettingPages.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "SaturatingConvert.h"
#include "ShellIds.h"
#include "connection/CDialogWaitMessage.h"

namespace qrex {
namespace {

constexpr int kSpectrum = 0, kPower = 1;
constexpr int kLevelTextId = 9;
constexpr int kGen1Passes = 3, kGen2Passes = 4;
constexpr std::int32_t kGen1RangeMin = -550, kGen1RangeMax = 0;
constexpr double kLevelWindowDb = 100.0;
constexpr int kHeadroomTenths = 50;  // 5 dB above the level
constexpr int kWaitKeysIgnored = 0;
constexpr const char* kPassTexts[] = {"Coarse Step", "Fine 1 Step", "Fine 2 Step", "Fine 3 Step"};

struct GraphModeCommand {
    qrplat::UINT id;
    std::int32_t mode;
};
// Each toolbar command id is paired with the graph mode it selects.
constexpr GraphModeCommand kModeCommands[] = {
    {ID_GRAPH_3D, 4}, {ID_GRAPH_2D, 0}, {ID_GRAPH_ZOOM, 1}, {ID_GRAPH_MARKER, 2}, {ID_GRAPH_BAND_POWER, 3}};

}  // namespace

CSpectrumFrame::CSpectrumFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent)
    : CLiveViewFrame(app, kind, parent, false), m_pApp(&app), m_pTarget(std::make_unique<CQtMessageTarget>()) {
    m_pView = new CSpectrumView(app);
    setWidget(m_pView);
    m_pAutoRangeTimer = new QTimer(this);
    // The timer is stopped before the pass runs, so each start fires once. OnAutoRange restarts it
    // when another pass is due.
    connect(m_pAutoRangeTimer, &QTimer::timeout, this, [this] {
        m_pAutoRangeTimer->stop();
        OnAutoRange();
    });
    RegisterCommands();
    // The spectrum's toolbar buttons work only while this view is the active one.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        // The XOR isolates flags that changed, so the toolbar refreshes both when this frame gains
        // active status and when it loses it.
        if ((before ^ now).testFlag(Qt::WindowActive)) {
            if (CMainFrame* main = m_pApp->MainFrame()) main->UpdateToolbarUI();
        }
    });
}

// The message target is released in the body, before the members and the base frame are destroyed.
CSpectrumFrame::~CSpectrumFrame() { m_pTarget.reset(); }

void CSpectrumFrame::RegisterCommands() {
    // The state is read at each call, so enablement follows the link as it comes and goes.
    auto connected = [this] {
        return m_pApp->m_pCtrlCtx != nullptr && m_pApp->m_pCtrlCtx->LinkState.load() == qr::LINK_CONNECTED;
    };
    for (const GraphModeCommand& command : kModeCommands) {
        const std::int32_t mode = command.mode;
        m_Commands.On(
            command.id, [this, mode] { m_pApp->SetGraphMode(kSpectrum, mode); },
            [this, mode, connected](CCommandMap::UiState& ui) {
                ui.enabled = connected();
                ui.checked = m_pApp->m_pCtrlCtx != nullptr && m_pApp->m_pCtrlCtx->SpectrumMode == mode;
            });
    }
    auto enabled = [connected](CCommandMap::UiState& ui) { ui.enabled = connected(); };
    m_Commands.On(ID_SPECTRUM_UNDO, [this] { OnSpectrumUndo(); }, enabled);
    m_Commands.On(ID_AUTO_RANGE, [this] { OnAutoRange(); }, enabled);
}

void CSpectrumFrame::HideView() {
    // Hidden first: the graph does not remember for its Undo a view nobody sees, so a
    // zoom dismissed here cannot come back with the next Undo.
    CLiveViewFrame::HideView();
    if (m_pApp->m_bGraphCreated[kSpectrum] != 1 || m_pView == nullptr) return;
    const CDravinGraphBinding& graph = m_pApp->Graph();
    // Everything a zoom changes goes back: the level axis with its grid step as set-up
    // left them, and the whole trace shown.
    GraphDataInfo_t data{};
    if (graph.GetDataInfo(kSpectrum, &data) != dravin::kGraphTrue) return;
    const GraphDataInfo_t& unzoomed = m_pView->DataInfoCopy();
    data.dYBottom = unzoomed.dYBottom;
    data.dYTop = unzoomed.dYTop;
    data.dYGap = unzoomed.dYGap;
    graph.SetDataInfo(kSpectrum, &data);
    GraphDesignInfo_t design{};
    if (graph.GetDesignInfo(kSpectrum, &design) != dravin::kGraphTrue) return;
    // The max gives 0 rather than -1 for an empty trace.
    const std::int32_t last = std::max(data.nPointCount - 1, 0);
    // When the full trace is already shown, the design record is not rewritten.
    if (design.nFirstPoint == 0 && design.nLastPoint == last) return;
    design.nFirstPoint = 0;
    design.nLastPoint = last;
    graph.SetDesignInfo(kSpectrum, &design);
}

void CSpectrumFrame::OnSpectrumUndo() {
    if (m_pApp->m_bGraphCreated[kSpectrum] == 1) m_pApp->Graph().Undo(kSpectrum);
}

bool CSpectrumFrame::IsAutoRangeTimerRunning() const { return m_pAutoRangeTimer->isActive(); }

std::int32_t CSpectrumFrame::RangeFromLevel(double level) const {
    const qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    // The level is taken in tenths of a dB and saturated to the 16-bit range the receiver field
    // holds.
    const std::int32_t t = SaturatingTrunc<std::int16_t>(level * 10.0);
    // Integer division drops the tenths toward zero, then 5 dB is added. For example, -37.46 gives
    // t = -374, then -370, then r = -320 (-32.0 dB).
    const std::int32_t r = (t / 10) * 10 + kHeadroomTenths;
    // The max keeps the upper bound at or above the lower one, as std::clamp requires, even if the
    // context reports them inverted.
    if (m_pApp->IsSecondGeneration()) return std::clamp(r, c.RangeMin, std::max(c.RangeMin, c.RangeMax));
    return std::clamp(r, kGen1RangeMin, kGen1RangeMax);
}

void CSpectrumFrame::SetLevelAxis(double top) {
    if (m_pApp->m_bGraphCreated[kSpectrum] != 1) return;
    const CDravinGraphBinding& graph = m_pApp->Graph();
    GraphDataInfo_t data{};
    if (graph.GetDataInfo(kSpectrum, &data) != dravin::kGraphTrue) return;
    data.dYTop = top;
    // The axis always spans 100 dB below the given top.
    data.dYBottom = top - kLevelWindowDb;
    graph.SetDataInfo(kSpectrum, &data);
}

void CSpectrumFrame::SetWaitBox(int keyMode, const QString& text) {
    // The text is kept even with no main frame or wait dialog, so WaitText still reports it.
    m_strWaitText = text;
    CMainFrame* main = m_pApp->MainFrame();
    if (main == nullptr || main->m_dlgWaitMessage == nullptr) return;
    main->m_dlgWaitMessage->m_nKeyMode = keyMode;
    main->m_dlgWaitMessage->SetMessageText(text);
}

void CSpectrumFrame::EndAutoRange() {
    m_pAutoRangeTimer->stop();
    // The close message is posted only if a chain was running, since step 0 means the wait box was
    // never shown.
    if (m_nAutoRangeStep > 0) qrplat::PostMessage(m_pApp->MainWndHandle(), WM_WAITBOX_CLOSE, 0, 0);
    m_nAutoRangeStep = 0;
}

void CSpectrumFrame::OnAutoRange() {
    // Both graphs are needed: the reading comes from the power graph and the result goes on the
    // spectrum graph.
    if (m_pApp->m_bGraphCreated[kSpectrum] != 1 || m_pApp->m_bGraphCreated[kPower] != 1) return;
    qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    qr::CQuorelMFC& link = m_pApp->Link();
    // off is the dB difference between dBm and the current power unit. The range is worked out in
    // dBm, then shifted back by off for the axis.
    const std::int32_t off = qr::CQuorelMFC::GetAverageRelativePowerdB(qr::POWER_UNIT_DBM, link.GetPowerUnitdBType());
    float reading = 0;
    // Without a reading there is nothing to fit: a running chain ends.
    if (m_pApp->Graph().GetMarkData(kPower, 0, 0, 1, &reading) != dravin::kGraphTrue || !std::isfinite(reading)) {
        EndAutoRange();
        return;
    }
    const std::int32_t mode = c.RecordPlayMode.load();
    const std::int32_t offTenths = off * 10;
    // In playback a single fitted axis is enough: no command is sent, no wait box is shown and the
    // step count is untouched.
    if (mode == qr::MODE_PLAY) {
        const std::int32_t r = RangeFromLevel(reading - off);
        // r and off*10 are both in tenths. With r = -320 and off = 0 the axis top is -32.0 and its
        // bottom is -132.0.
        SetLevelAxis((r + offTenths) / 10.0);
        ResetSpectrumAxis(*m_pApp, m_pApp->Link().CopyDevStatus().PlayFreq, c.Fft.PointCnt, 0);
        return;
    }
    // Any other mode leaves everything as it is.
    if (mode != qr::MODE_CAPTURE) return;
    const bool second = m_pApp->IsSecondGeneration();
    const int passes = second ? kGen2Passes : kGen1Passes;
    // With 3 passes (first generation) the fourth call ends the chain; second generation allows 4.
    if (m_nAutoRangeStep >= passes) {
        EndAutoRange();
        return;
    }
    // The first pass also opens the wait box. Later passes only relabel it with the pass just
    // starting, clamped to the last text.
    if (m_nAutoRangeStep == 0) {
        SetWaitBox(kWaitKeysIgnored, QString::fromLatin1(kPassTexts[0]));
        qrplat::PostMessage(m_pApp->MainWndHandle(), WM_WAITBOX_SHOW, 0, 0);
    } else {
        SetWaitBox(kWaitKeysIgnored, QString::fromLatin1(kPassTexts[std::min(m_nAutoRangeStep, passes - 1)]));
    }
    ++m_nAutoRangeStep;
    const std::int32_t r = RangeFromLevel(reading - off);
    // The new range goes into both the link's device status and the panel's copy, so the panel
    // does not work from a stale record.
    m_pApp->Link().SetDevStatusField(&qr::DeviceStatus_t::RecordRange, static_cast<std::int16_t>(r));
    m_pView->Panel().m_DevStatus.RecordRange = static_cast<std::int16_t>(r);
    const QByteArray text = QStringLiteral("Range:%1 dBm").arg(QString::number(r / 10.0, 'f', 1)).toLatin1();
    m_pApp->Graph().SetCustomText(kSpectrum, kLevelTextId, text.constData());
    std::uint8_t payload[2];
    // The payload is the range in tenths as a little-endian 16-bit signed value.
    qr::PutLE16(payload, static_cast<std::uint16_t>(static_cast<std::int16_t>(r)));
    // Second-generation receivers take an offset command number from the context's Cmd2Base;
    // first-generation receivers take a fixed one.
    const std::uint32_t cmd = second ? qr::CMD2_RANGE + static_cast<std::uint32_t>(c.Cmd2Base) : qr::CMD_RECORD_RANGE;
    m_pApp->SendCmdAndPersist(cmd, qr::RW_REQUEST, sizeof payload, payload, m_pTarget->Handle());
    SetLevelAxis((r + offTenths) / 10.0);
    if (CMainFrame* main = m_pApp->MainFrame(); main != nullptr && main->SettingPages() != nullptr)
        main->SettingPages()->ReloadCapturePage();
    ResetSpectrumAxis(*m_pApp, m_pApp->Link().CopyDevStatus().RecordFreq, c.Fft.PointCnt, 0);
    // This schedules the next pass after 3000 ms. That pass reads the marker again with the new
    // range in effect.
    m_pAutoRangeTimer->start(kAutoRangePeriodMs);
}

}  // namespace qrex
