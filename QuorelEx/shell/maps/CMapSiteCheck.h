// The start-up check of the two map sites, off the GUI thread: a site that does not
// answer takes seconds, and the window must not wait for it. The answer comes back
// on the GUI thread; a check still running when the object goes is waited for.
#pragma once

#include <QString>

#include <functional>
#include <thread>

#include "CQtMessageTarget.h"

namespace qrex {

class IDesktopServices;

class CMapSiteCheck {
public:
    // Reachable flags of the first and second site.
    using Answer = std::function<void(bool first, bool second)>;

    CMapSiteCheck() = default;
    ~CMapSiteCheck();
    CMapSiteCheck(const CMapSiteCheck&) = delete;
    CMapSiteCheck& operator=(const CMapSiteCheck&) = delete;

    // Checks both sites on a thread of its own; `answer` runs on the GUI thread.
    void Start(IDesktopServices& desktop, const QString& first, const QString& second, Answer answer);
    void Wait();

private:
    // The answer reaches the GUI thread as a job of this target: its hand-off is ordered
    // where the thread sanitizer sees it. The target outlives the worker, which is
    // joined first; an answer still queued when the object goes is dropped.
    CQtMessageTarget m_Target;
    std::thread m_Thread;
};

}  // namespace qrex
