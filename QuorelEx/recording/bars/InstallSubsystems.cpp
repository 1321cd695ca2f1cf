// The program hands the shell the parts it calls without depending on them.
#include "SubsystemInstall.h"

#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CQuorelExApp.h"
#include "RunRecordScheduler.h"

namespace qrex {

void InstallSubsystems(CQuorelExApp& app) {
    app.m_fnCreateControlBar = CPaneDialogCaptuePlayCtrlBar::Factory(app);
    app.m_fnRunRecordScheduler = [&app](CMainFrame& frame) { RunRecordScheduler(app, frame); };
}

}  // namespace qrex
