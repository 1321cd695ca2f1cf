#include "CSettingPageReloads.h"

#include "CMainFrame.h"
#include "settings/CDialogSettingTab.h"
#include "settings/CDialogSetting_Record.h"
#include "settings/CTabCtrl_Setting.h"

namespace qrex {
namespace {

CDialogSetting_Record* CapturePage(const CMainFrame& frame) {
    if (frame.m_pDlgSetting == nullptr || frame.m_pDlgSetting->Tab() == nullptr) return nullptr;
    return frame.m_pDlgSetting->Tab()->m_pPageCapture;
}

}  // namespace

void CSettingPageReloads::ReloadCaptureValues() {
    if (CDialogSetting_Record* page = CapturePage(m_Frame)) page->ReloadFrequencyRangeBandwidth();
}

void CSettingPageReloads::ReloadCapturePage() {
    if (CDialogSetting_Record* page = CapturePage(m_Frame)) page->ReloadPage();
}

void CSettingPageReloads::ReloadPlayValues() {
    // The Play page shows its frequency, gain and rate once it has its fields.
}

void CSettingPageReloads::SetMarkerCount(int) {
    // The Viewer page takes the marker count once it has its marker combo.
}

}  // namespace qrex
