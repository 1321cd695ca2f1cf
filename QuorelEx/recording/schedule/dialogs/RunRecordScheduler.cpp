/*
 * Opens the recording scheduler as a modal dialog over the main frame. The link and the system
 * clock it uses live on the stack for exactly as long as exec() runs.
 */
#include "RunRecordScheduler.h"

#include "CDialogSchedule.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CScheduleMainFrameLink.h"
#include "platform/CQrSystemClock.h"

namespace qrex {

void RunRecordScheduler(CQuorelExApp& app, CMainFrame& frame) {
    CScheduleMainFrameLink link(app);
    qrplat::CQrSystemClock clock;
    // When the frame's pane is not the capture-play bar, the dialog gets no record bar and keeps
    // the record name itself.
    auto* pane = dynamic_cast<CPaneDialogCaptuePlayCtrlBar*>(frame.m_pCtrlBarPane);
    CDialogSchedule dialog(app, link, pane != nullptr ? &pane->m_dlgRecordBar : nullptr, clock, &frame);
    dialog.exec();
}

}  // namespace qrex
