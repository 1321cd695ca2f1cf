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

void CMainFrame::CreateSettingDialog() {
    m_pDlgSetting = new CDialogSettingTab(m_App, this);
    m_pDlgSetting->hide();
}

void CMainFrame::RegisterSettingCommands() {
    struct SettingCommand {
        qrplat::UINT id;
        int page;
        int mode;  // the operating mode the page needs, or -1 for any
    };
    static constexpr SettingCommand kCommands[] = {
        {ID_SETTING_RECORD, CTabCtrl_Setting::kPageCapture, qr::MODE_CAPTURE},
        {ID_SETTING_PLAY, CTabCtrl_Setting::kPagePlay, qr::MODE_PLAY},
        {ID_SETTING_VIEWER, CTabCtrl_Setting::kPageViewer, -1},
        {ID_SETTING_SYSTEM, CTabCtrl_Setting::kPageSystem, -1},
        {ID_SETTING_GRAPH, CTabCtrl_Setting::kPageGraph, -1},
    };
    for (const SettingCommand& command : kCommands) {
        const int page = command.page;
        const int mode = command.mode;
        m_Commands.On(
            command.id, [this, page] { ShowSettingPage(page); },
            [this, mode](CCommandMap::UiState& ui) {
                const qr::_QrCtrlCtx_t* c = m_App.m_pCtrlCtx;
                ui.enabled = c != nullptr && c->LinkState.load() == qr::LINK_CONNECTED &&
                             (mode < 0 || c->RecordPlayMode.load() == mode);
            });
    }
}

void CMainFrame::ShowSettingPage(int page) {
    if (m_pDlgSetting == nullptr) return;
    RefreshSettingPages();
    m_pDlgSetting->show();
    m_pDlgSetting->raise();
    m_pDlgSetting->activateWindow();
    m_pDlgSetting->Tab()->SelectPage(page);
}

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
