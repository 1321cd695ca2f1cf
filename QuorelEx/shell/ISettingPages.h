// What the live spectrum asks of the settings pages after it changed a live setting:
// the pages reload the fields that setting shows. The main frame hands this out while
// the settings dialog exists; without it nothing is reloaded.
#pragma once

namespace qrex {

class ISettingPages {
public:
    virtual ~ISettingPages() = default;
    // Capture page: the quick reload of its frequency, range and bandwidth fields.
    virtual void ReloadCaptureValues() = 0;
    // Capture page: the whole page from the live settings.
    virtual void ReloadCapturePage() = 0;
    // Play page: its frequency, gain and rate fields.
    virtual void ReloadPlayValues() = 0;
    // Viewer page: the marker count, current and stored, with its combo.
    virtual void SetMarkerCount(int count) = 0;
};

}  // namespace qrex
