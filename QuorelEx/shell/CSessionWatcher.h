// Tells the main frame when the desktop session it runs in is locked and unlocked.
//
// The session comes from logind on the system bus: this process's session object
// (Manager.GetSessionByPID), whose Lock and Unlock signals are followed from then on.
// Without a system bus, or outside a logind session, nothing is watched and nothing is
// ever reported. A locked session is reported like a session that left its display,
// so that nothing is drawn while nobody can see it; an unlock like any other event.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace qrex {

class CSessionWatcher : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int event)>;
    // The session event numbers the frame's handler takes.
    static constexpr int kSessionLeftDisplay = 4;  // as a remote disconnect
    static constexpr int kSessionUnlock = 8;

    explicit CSessionWatcher(Handler handler, QObject* parent = nullptr);

    // Looks the session up on `bus` (asynchronously) and follows it; whatever was
    // watched before is let go.
    void Watch(const QDBusConnection& bus);
    bool IsWatching() const { return !m_SessionPath.isEmpty(); }
    QString SessionPath() const { return m_SessionPath; }

private slots:
    void OnLock();
    void OnUnlock();

private:
    void Follow(const QString& path);
    void Unwatch();

    Handler m_Handler;
    std::optional<QDBusConnection> m_Bus;
    QString m_SessionPath;
    int m_Lookup = 0;  // the lookup whose answer counts; older answers are ignored
};

}  // namespace qrex
