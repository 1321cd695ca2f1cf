/*
 * Asks logind asynchronously for the session of this process (GetSessionByPID) and, when the reply
 * arrives, subscribes to that session object's Lock and Unlock signals on the same bus. The slots
 * then pass fixed event numbers to the frame's handler. m_Lookup numbers each lookup so that a
 * reply to an earlier Watch is dropped. Unwatch removes the subscriptions and forgets the bus
 * before each new lookup.
 */
#include "CSessionWatcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

namespace qrex {
namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");

}  // namespace

CSessionWatcher::CSessionWatcher(Handler handler, QObject* parent) : QObject(parent), m_Handler(std::move(handler)) {}

void CSessionWatcher::Watch(const QDBusConnection& bus) {
    Unwatch();
    // The counter is bumped even when the bus is not connected, so a reply still pending from an
    // earlier Watch is ignored.
    const int lookup = ++m_Lookup;
    if (!bus.isConnected()) return;
    m_Bus = bus;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kManagerPath, kManagerInterface,
                                                       QStringLiteral("GetSessionByPID"));
    call << static_cast<uint>(::getpid());
    // The call watcher is parented to this object and is freed with it if no reply comes;
    // otherwise the lambda frees it with deleteLater.
    auto* pending = new QDBusPendingCallWatcher(m_Bus->asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, lookup](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // Not in a session (or no logind): nothing to follow.
        if (lookup != m_Lookup || reply.isError()) return;
        // Only the reply to the latest lookup is followed.
        Follow(reply.value().path());
    });
}

void CSessionWatcher::Follow(const QString& path) {
    // Without a bus, Follow does nothing until a later Watch sets one.
    if (path.isEmpty() || !m_Bus) return;
    const bool locks = m_Bus->connect(kLogindService, path, kSessionInterface, QStringLiteral("Lock"), this,
                                      SLOT(OnLock()));
    const bool unlocks = m_Bus->connect(kLogindService, path, kSessionInterface, QStringLiteral("Unlock"), this,
                                        SLOT(OnUnlock()));
    // The path is stored only when both connects succeeded, so IsWatching reports true only then.
    if (locks && unlocks) m_SessionPath = path;
}

void CSessionWatcher::Unwatch() {
    // With no stored path there are no subscriptions to remove.
    if (m_Bus && !m_SessionPath.isEmpty()) {
        m_Bus->disconnect(kLogindService, m_SessionPath, kSessionInterface, QStringLiteral("Lock"), this,
                          SLOT(OnLock()));
        m_Bus->disconnect(kLogindService, m_SessionPath, kSessionInterface, QStringLiteral("Unlock"), this,
                          SLOT(OnUnlock()));
    }
    m_SessionPath.clear();
    m_Bus.reset();
}

void CSessionWatcher::OnLock() {
    // A lock is reported with the same number (4) as a session leaving its display.
    if (m_Handler) m_Handler(kSessionLeftDisplay);
}

void CSessionWatcher::OnUnlock() {
    if (m_Handler) m_Handler(kSessionUnlock);
}

}  // namespace qrex
