// The settings pages' reloads as the live spectrum asks for them, reaching the pages
// of the settings dialog while it exists. Pages that are still empty reload nothing.
#pragma once

#include "ISettingPages.h"

namespace qrex {

class CMainFrame;

class CSettingPageReloads : public ISettingPages {
public:
    explicit CSettingPageReloads(CMainFrame& frame) : m_Frame(frame) {}
    void ReloadCaptureValues() override;
    void ReloadCapturePage() override;
    void ReloadPlayValues() override;
    void SetMarkerCount(int count) override;

private:
    CMainFrame& m_Frame;
};

}  // namespace qrex
