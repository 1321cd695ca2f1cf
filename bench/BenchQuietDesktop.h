// Desktop services for the benchmarks that run the whole application: no screen saver,
// no connection, nothing opened.
#pragma once

#include <string>

#include "IDesktopServices.h"

namespace qrbench {

class QuietDesktop : public qrex::IDesktopServices {
public:
    bool GetScreenSaverActive() override { return false; }
    void SetScreenSaverActive(bool) override {}
    bool CheckConnection(const std::string&) override { return false; }
    bool OpenFile(const std::string&) override { return false; }
    bool OpenUrl(const std::string&) override { return false; }
};

}  // namespace qrbench
