// The program hands the shell the parts it calls without depending on them: the
// control-bar pane with its bars, and the RF-trigger and event recording dialogs.
#include "SubsystemInstall.h"

#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CQuorelExApp.h"
#include "event/CRecordingDialogs.h"

namespace qrex {

void InstallSubsystems(CQuorelExApp& app) {
    app.m_fnCreateControlBar = CPaneDialogCaptuePlayCtrlBar::Factory(app);
    qrrec::InstallRecordingDialogs(app);
}

}  // namespace qrex
