// What the application asks of the desktop session besides windows: the screen
// saver, which it keeps off while it runs, and whether the two map sites answer.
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
};

}  // namespace qrex
