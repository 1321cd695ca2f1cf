#include "CQtMessageTarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <cstdint>

namespace qrex {
namespace {

// Qt orders a posted event before its delivery with locks the thread sanitizer cannot
// see (Qt is not built with it). A release as a job is posted and an acquire before
// any event is delivered say the same in terms it sees; they cost one atomic each.
std::atomic<std::uint64_t> g_PostedJobs{0};

// One queued message (or send) for the target's thread.
class MessageEvent : public QEvent {
public:
    explicit MessageEvent(std::function<void()> job) : QEvent(Type()), m_Job(std::move(job)) {}
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    void Run() { m_Job(); }

private:
    std::function<void()> m_Job;
};

}  // namespace

CQtMessageTarget::CQtMessageTarget(QObject* parent, qrplat::MessageRouter& router) : QObject(parent), m_Router(router) {
    m_hWnd = m_Router.Register(this);
}

CQtMessageTarget::~CQtMessageTarget() {
    m_Router.Unregister(m_hWnd);
    m_hWnd = qrplat::kNullWnd;
}

void CQtMessageTarget::On(qrplat::UINT msg, Handler handler) { m_Map[msg] = std::move(handler); }

qrplat::LRESULT CQtMessageTarget::HandleMessage(qrplat::UINT msg, qrplat::WPARAM wParam, qrplat::LPARAM lParam) {
    auto it = m_Map.find(msg);
    return it == m_Map.end() ? 0 : it->second(wParam, lParam);
}

void CQtMessageTarget::Enqueue(std::function<void()> job) {
    // postEvent is thread-safe and never calls back into the router. Events still
    // queued when this object goes are discarded by Qt.
    auto* event = new MessageEvent(std::move(job));
    g_PostedJobs.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(this, event);
}

bool CQtMessageTarget::IsTargetThread() const { return QThread::currentThread() == thread(); }

bool CQtMessageTarget::event(QEvent* e) {
    g_PostedJobs.load(std::memory_order_acquire);
    if (e->type() == MessageEvent::Type()) {
        static_cast<MessageEvent*>(e)->Run();
        return true;
    }
    return QObject::event(e);
}

}  // namespace qrex
