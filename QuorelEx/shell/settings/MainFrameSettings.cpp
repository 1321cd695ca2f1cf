// The main frame's part in the settings dialog: it creates the dialog hidden, and its
// five Setting commands reload every page, show the dialog and select one page.
#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "ShellIds.h"
#include "settings/CDialogSettingTab.h"
#include "settings/CDialogSetting_Play.h"
#include "settings/CDialogSetting_Record.h"
#include "settings/CTabCtrl_Setting.h"

namespace qrex {

// The dialog is created hidden. It is shown only through ShowSettingPage.
void CMainFrame::CreateSettingDialog() {
    m_pDlgSetting = new CDialogSettingTab(m_App, this);
    m_pDlgSetting->hide();
}

// Each Setting command opens its page. The page is captured by value, since the loop variable does
// not outlive the loop. The UI state comes from the shared table through UpdateFromTable.
void CMainFrame::RegisterSettingCommands() {
    struct SettingCommand {
        qrplat::UINT id;
        int page;
    };
    static constexpr SettingCommand kCommands[] = {
        {ID_SETTING_RECORD, CTabCtrl_Setting::kPageCapture},
        {ID_SETTING_PLAY, CTabCtrl_Setting::kPagePlay},
        {ID_SETTING_VIEWER, CTabCtrl_Setting::kPageViewer},
        {ID_SETTING_SYSTEM, CTabCtrl_Setting::kPageSystem},
        {ID_SETTING_GRAPH, CTabCtrl_Setting::kPageGraph},
    };
    for (const SettingCommand& command : kCommands) {
        const int page = command.page;
        m_Commands.On(
            command.id, [this, page] { ShowSettingPage(page); },
            [this, id = command.id](CCommandMap::UiState& ui) { UpdateFromTable(id, ui); });
    }
}

// Pages reload before the dialog shows, so they open with the values now in force. Selecting the
// page comes last, after the dialog is raised and activated.
void CMainFrame::ShowSettingPage(int page) {
    if (m_pDlgSetting == nullptr) return;
    RefreshSettingPages();
    m_pDlgSetting->show();
    m_pDlgSetting->raise();
    m_pDlgSetting->activateWindow();
    m_pDlgSetting->Tab()->SelectPage(page);
}

// Reloads every page and then enables pages by the current mode. In capture mode only the Capture
// page is enabled, in play mode only Play, and in full band neither. Any other mode leaves the
// enabling as it was.
void CMainFrame::RefreshSettingPages() {
    if (m_pDlgSetting == nullptr || m_App.m_pCtrlCtx == nullptr) return;
    CTabCtrl_Setting* tab = m_pDlgSetting->Tab();
    tab->ReloadAllPages();
    switch (m_App.m_pCtrlCtx->RecordPlayMode.load()) {
        case qr::MODE_CAPTURE:
            tab->m_pPageCapture->EnableControls(1);
            tab->m_pPagePlay->EnableControls(0);
            break;
        case qr::MODE_PLAY:
            tab->m_pPageCapture->EnableControls(0);
            tab->m_pPagePlay->EnableControls(1);
            break;
        case qr::MODE_FULLBAND:
            tab->m_pPageCapture->EnableControls(0);
            tab->m_pPagePlay->EnableControls(0);
            break;
        default:
            break;
    }
}

}  // namespace qrex
