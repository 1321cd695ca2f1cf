// What the application asks of the desktop session besides windows: the screen
// saver, which it keeps off while it runs, whether the two map sites answer,
// opening a written file with the desktop's application for it, and opening a web
// address (the About box's link) in the desktop's browser.
#pragma once

#include <string>

namespace qrex {

class IDesktopServices {
public:
    virtual ~IDesktopServices() = default;

    virtual bool GetScreenSaverActive() = 0;
    virtual void SetScreenSaverActive(bool active) = 0;
    // Tries to reach the site; true when it answered.
    virtual bool CheckConnection(const std::string& url) = 0;
    // Opens a file with the desktop's application for its type; false when none took it.
    virtual bool OpenFile(const std::string& path) = 0;
    // Opens a web address with the desktop's browser; false when none took it.
    virtual bool OpenUrl(const std::string& url) = 0;
};

}  // namespace qrex
