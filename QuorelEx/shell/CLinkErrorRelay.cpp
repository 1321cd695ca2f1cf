#include "CLinkErrorRelay.h"

#include <QThread>

#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qrex {

CLinkErrorRelay::CLinkErrorRelay(qr::CQuorelMFC& link, IPrompter& prompter)
    : m_Link(link), m_Shared(std::make_shared<Shared>()) {
    m_Shared->context = &m_Context;
    m_Shared->prompter = &prompter;
    m_Link.SetErrorSink([shared = m_Shared](const std::string& text) { Report(shared, text); });
}

CLinkErrorRelay::~CLinkErrorRelay() {
    m_Link.SetErrorSink(nullptr);
    // A thread that took the sink just before may still be reporting; it finds no context.
    std::lock_guard lock(m_Shared->mutex);
    m_Shared->context = nullptr;
    m_Shared->prompter = nullptr;
}

void CLinkErrorRelay::Report(const std::shared_ptr<Shared>& shared, const std::string& text) {
    const QString message = QString::fromStdString(text);
    IPrompter* direct = nullptr;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->context == nullptr) return;
        if (QThread::currentThread() == shared->context->thread()) {
            direct = shared->prompter;
        } else {
            // Queued under the lock, so the context cannot go away meanwhile; the call is
            // dropped by Qt if it has gone by the time the GUI thread gets to it.
            QMetaObject::invokeMethod(
                shared->context,
                [shared, message] {
                    IPrompter* prompter = nullptr;
                    {
                        std::lock_guard inner(shared->mutex);
                        prompter = shared->prompter;
                    }
                    if (prompter != nullptr) prompter->MessageBox(message);
                },
                Qt::QueuedConnection);
        }
    }
    if (direct != nullptr) direct->MessageBox(message);
}

}  // namespace qrex
