// An X server of the test's own (Xvfb), for the tests that need a real window system:
// native windows that can be replaced, window-manager hints, GPU-drawn widgets. It takes
// a free display number by itself and stops with the object.
#pragma once

#include <sys/types.h>

#include <string>

namespace qrtest {

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    // Starts the server and waits until it takes clients; false with the reason when
    // it cannot (no Xvfb installed, no display number free).
    bool Start(std::string* why);
    void Stop();
    // ":N" once started.
    std::string DisplayName() const { return m_strDisplay; }

private:
    pid_t m_Pid = -1;
    std::string m_strDisplay;
};

}  // namespace qrtest
