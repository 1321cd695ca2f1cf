// The program hands the shell the parts it calls without depending on them.
#include "SubsystemInstall.h"

#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CQuorelExApp.h"

namespace qrex {

void InstallSubsystems(CQuorelExApp& app) { app.m_fnCreateControlBar = CPaneDialogCaptuePlayCtrlBar::Factory(app); }

}  // namespace qrex
