#include "CSettingPageReloads.h"

#include "CMainFrame.h"
#include "settings/CDialogSettingTab.h"
#include "settings/CDialogSetting_Play.h"
#include "settings/CDialogSetting_Record.h"
#include "settings/CDialogSetting_System.h"
#include "settings/CDialogSetting_Viewer.h"
#include "settings/CTabCtrl_Setting.h"

namespace qrex {
namespace {

CTabCtrl_Setting* Pages(const CMainFrame& frame) {
    return frame.m_pDlgSetting == nullptr ? nullptr : frame.m_pDlgSetting->Tab();
}

}  // namespace

void CSettingPageReloads::ReloadCaptureValues() {
    if (CTabCtrl_Setting* tab = Pages(m_Frame)) tab->m_pPageCapture->ReloadFrequencyRangeBandwidth();
}

void CSettingPageReloads::ReloadCapturePage() {
    if (CTabCtrl_Setting* tab = Pages(m_Frame)) tab->m_pPageCapture->ReloadPage();
}

void CSettingPageReloads::ReloadPlayValues() {
    if (CTabCtrl_Setting* tab = Pages(m_Frame)) tab->m_pPagePlay->ReloadPlayValues();
}

void CSettingPageReloads::SetMarkerCount(int count) {
    if (CTabCtrl_Setting* tab = Pages(m_Frame)) tab->m_pPageViewer->SetMarkerCount(count);
}

void CSettingPageReloads::ChooseStorage(int storage, int drive) {
    CTabCtrl_Setting* tab = Pages(m_Frame);
    if (tab == nullptr) return;
    tab->m_pPageSystem->SetStorageAndDrive(storage, drive);
    tab->m_pPageSystem->OnStorageRadio();
}

}  // namespace qrex
