// The program hands the shell the parts it calls without depending on them: the
// control-bar pane with its bars, the recording scheduler, and the RF-trigger and event
// recording dialogs.
#include "SubsystemInstall.h"

#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CQuorelExApp.h"
#include "RunRecordScheduler.h"
#include "event/CRecordingDialogs.h"

namespace qrex {

void InstallSubsystems(CQuorelExApp& app) {
    app.m_fnCreateControlBar = CPaneDialogCaptuePlayCtrlBar::Factory(app);
    app.m_fnRunRecordScheduler = [&app](CMainFrame& frame) { RunRecordScheduler(app, frame); };
    qrrec::InstallRecordingDialogs(app);
}

}  // namespace qrex
