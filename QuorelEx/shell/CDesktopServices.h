// The desktop services of the running program.
//
// The screen saver is held off through the freedesktop screen-saver service on the
// session bus (Inhibit, later UnInhibit); without a session bus nothing changes. The
// connection check opens a TCP connection to the site's host and port with a bound
// wait, as a forced connection check does.
#pragma once

#include <cstdint>
#include <optional>

#include "IDesktopServices.h"

namespace qrex {

class CDesktopServices : public IDesktopServices {
public:
    ~CDesktopServices() override;

    bool GetScreenSaverActive() override;
    void SetScreenSaverActive(bool active) override;
    bool CheckConnection(const std::string& url) override;
    bool OpenFile(const std::string& path) override;
    bool OpenUrl(const std::string& url) override;

private:
    std::optional<std::uint32_t> m_InhibitCookie;
};

}  // namespace qrex
