/*
 * Adapts the scheduler's main-frame interface to the running application. Each call goes either to
 * the main frame, when the application has one, or to a free helper that takes the application.
 */
#include "CScheduleMainFrameLink.h"

#include <QWidget>

#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"
#include "views/CSpectrumView.h"

namespace qrex {

void CScheduleMainFrameLink::SetStatusPane(int pane, int value) {
    if (CMainFrame* frame = m_App.MainFrame()) frame->SetStatusPane(pane, value);
}

void CScheduleMainFrameLink::RunModeCommand(std::uint32_t commandId) {
    CMainFrame* frame = m_App.MainFrame();
    // Nothing happens without a frame or for an id outside kScheduleModeCmdHfNormal to
    // kScheduleModeCmdLfAm. Inside that range the mode is the offset plus one, so
    // kScheduleModeCmdHfNormal gives mode 1 and the next id gives mode 2.
    if (frame == nullptr || commandId < kScheduleModeCmdHfNormal || commandId > kScheduleModeCmdLfAm) return;
    frame->OnSystemMode(static_cast<int>(commandId - kScheduleModeCmdHfNormal) + 1);
}

void CScheduleMainFrameLink::UpdateLevelText(std::int32_t mode, std::int16_t valueTenths) {
    qrex::UpdateLevelText(m_App, mode, valueTenths);
}

void CScheduleMainFrameLink::UpdatePreAmpText(int agcOn, int preAmpOn) { qrex::UpdatePreAmpText(m_App, agcOn, preAmpOn); }

void CScheduleMainFrameLink::UpdateIQGraphScale(std::int32_t mode) { qrex::UpdateIQGraphScale(m_App, mode); }

void CScheduleMainFrameLink::PostResetSpectrumAxis() {
    qrplat::PostMessage(m_App.Link().GetMainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
}

void CScheduleMainFrameLink::RefreshSpectrumViewCopy() {
    QWidget* view = nullptr;
    // The view counts only when the lookup returns 1 and the widget really is a CSpectrumView;
    // otherwise the snapshot is skipped without notice.
    if (GetSpectrumView(m_App, &view) != 1) return;
    if (auto* spectrum = qobject_cast<CSpectrumView*>(view)) spectrum->TakeSettingsSnapshot(m_App.Link().CopyDevStatus());
}

}  // namespace qrex
