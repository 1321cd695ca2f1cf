// Carries the link library's failure texts to message boxes on the GUI thread.
//
// The link reports from any of its threads. A report made on the GUI thread is shown
// at once; one from another thread is queued to the GUI thread and shown there in the
// order it came. Once the relay is gone, reports still queued are dropped.
#pragma once

#include <QObject>

#include <memory>
#include <mutex>
#include <string>

namespace qr {
class CQuorelMFC;
}

namespace qrex {

class IPrompter;

class CLinkErrorRelay {
public:
    CLinkErrorRelay(qr::CQuorelMFC& link, IPrompter& prompter);
    // Takes the sink back from the link first, so no thread reaches a relay that has gone.
    ~CLinkErrorRelay();
    CLinkErrorRelay(const CLinkErrorRelay&) = delete;
    CLinkErrorRelay& operator=(const CLinkErrorRelay&) = delete;

private:
    struct Shared {
        std::mutex mutex;
        QObject* context = nullptr;  // lives on the GUI thread; null once the relay is gone
        IPrompter* prompter = nullptr;
    };
    static void Report(const std::shared_ptr<Shared>& shared, const std::string& text);

    qr::CQuorelMFC& m_Link;
    std::shared_ptr<Shared> m_Shared;
    QObject m_Context;
};

}  // namespace qrex
