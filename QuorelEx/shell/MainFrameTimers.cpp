// The frame's timers: the status request, the pane-0 clear, the render tick and the
// overload text; the session switch of rendering and the overload beep.
#include <QApplication>
#include <QTimer>

#include <chrono>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qrex {
namespace {

// The graphs in the order the render tick draws them: spectrum, I, Q, power, GPS.
constexpr int kRenderOrder[] = {0, 3, 4, 1, 2};
constexpr int kStatusTextId = 15;
constexpr int kBeepMs = 30;
constexpr float kMsPerSecond = 1000.0F;

}  // namespace

void CMainFrame::SetTimer(qrplat::UINT id, int periodMs) {
    QTimer*& timer = m_Timers[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    // Setting a running timer again restarts it with the new period.
    timer->start(periodMs);
}

void CMainFrame::KillTimer(qrplat::UINT id) {
    auto it = m_Timers.find(id);
    if (it != m_Timers.end()) it->second->stop();
}

bool CMainFrame::IsTimerRunning(qrplat::UINT id) const {
    auto it = m_Timers.find(id);
    return it != m_Timers.end() && it->second->isActive();
}

int CMainFrame::TimerPeriod(qrplat::UINT id) const {
    auto it = m_Timers.find(id);
    return it != m_Timers.end() ? it->second->interval() : 0;
}

void CMainFrame::OnTimer(qrplat::UINT id) {
    switch (id) {
        case kTimerStatus:
            if (m_App.m_pCtrlCtx != nullptr && m_App.m_pCtrlCtx->LinkState.load() == qr::LINK_CONNECTED) {
                m_App.Link().QrAddCmd(qr::CMD_STATUS, qr::RW_REQUEST, 0, nullptr, Handle());
            }
            break;
        case kTimerPaneClear:
            KillTimer(kTimerPaneClear);
            m_wndStatusBar->SetPaneText(0, QString());
            break;
        case kTimerRender:
            RenderGraphs();
            EndOverdueRecordStop();
            break;
        case kTimerOverload:
            KillTimer(kTimerOverload);
            if (m_App.m_bGraphCreated[0] == 1)
                m_App.Graph().SetCustomTextVisible(0, kStatusTextId, dravin::kGraphFalse);
            break;
        default:
            break;
    }
}

std::uint32_t CMainFrame::GetTickCount() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());  // wraps like a 32-bit tick count
}

void CMainFrame::RenderGraphs() {
    m_dwRenderTick = GetTickCount();
    const float seconds = static_cast<float>(m_dwRenderTick - m_dwLastRenderTick) / kMsPerSecond;
    for (int g : kRenderOrder) {
        if (m_App.m_bGraphShown[g] == 1 && m_App.m_bGraphCreated[g] == 1 && m_App.m_bRenderEnabled == 1) {
            m_App.Graph().Render(g, seconds);
        }
    }
    m_dwLastRenderTick = m_dwRenderTick;
}

void CMainFrame::EndOverdueRecordStop() {
    if (m_App.m_pCtrlCtx == nullptr) return;
    qr::CQuorelMFC& link = m_App.Link();
    if (!m_RecordEndWait.Overdue(link.CopyDevStatus().RunState, CRecordEndWait::Clock::now())) return;
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    // Read under the record's lock, as the link moves it: a report that came meanwhile
    // is the receiver's word, and play's states are play's.
    bool taken = false;
    link.EditDevStatus([&c, &taken](qr::DeviceStatus_t& s) {
        if (s.RunState != qr::RUN_RECORD_STOPPED || c.RecordPlayMode.load() == qr::MODE_PLAY) return;
        s.RunState = qr::RUN_PREVIEW;
        taken = true;
    });
    // Full band's disabled record bar shows the receiver's state, whichever window had
    // the stop report.
    if (taken && c.RecordPlayMode.load() == qr::MODE_FULLBAND && m_pCtrlBarPane != nullptr) {
        m_pCtrlBarPane->ShowRecordState();
    }
}

void CMainFrame::OnSessionChange(int event) { m_App.m_bRenderEnabled = event == kSessionRemoteDisconnect ? 0 : 1; }

void CMainFrame::StartOverloadBeep() {
    // The beep is the desktop's own and returns at once; a short one-shot timer keeps
    // overloads during it from queueing more, so no thread is needed.
    if (m_bBeepRunning) return;
    m_bBeepRunning = true;
    ++m_nBeepCount;
    QApplication::beep();
    QTimer::singleShot(kBeepMs, this, [this] { m_bBeepRunning = false; });
}

}  // namespace qrex
