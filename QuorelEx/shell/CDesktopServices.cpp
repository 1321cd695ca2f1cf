/*
 * Provides the program's desktop services: holding off the session screen saver over D-Bus,
 * checking that a web host accepts TCP connections, and opening files or URLs with the desktop's
 * handlers. The only state is the inhibit cookie. It is set by a successful Inhibit, cleared by
 * UnInhibit, read by GetScreenSaverActive and given back by the destructor.
 */
#include "CDesktopServices.h"

#include <QDesktopServices>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QUrl>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qrex {
namespace {

const char* const kScreenSaverService = "org.freedesktop.ScreenSaver";
const char* const kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr int kConnectTimeoutMs = 3000;
constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

// The socket is non-blocking, so connect returns at once with EINPROGRESS; poll then waits up to
// timeoutMs for it to become writable, and SO_ERROR gives the outcome. A timeout or poll failure
// yields false, nothing is sent, and the socket is closed on every path.
bool ConnectWithin(const addrinfo& ai, int timeoutMs) {
    const int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
    if (fd < 0) return false;
    bool ok = ::connect(fd, ai.ai_addr, ai.ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) == 1) {
            int error = 0;
            socklen_t len = sizeof error;
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

CDesktopServices::~CDesktopServices() {
    // A cookie still held is given back with the program.
    if (m_InhibitCookie) SetScreenSaverActive(true);
}

bool CDesktopServices::GetScreenSaverActive() {
    // The session's own setting stays the user's; the screen saver counts as active
    // unless this program holds it off.
    return !m_InhibitCookie.has_value();
}

void CDesktopServices::SetScreenSaverActive(bool active) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusInterface saver(QString::fromLatin1(kScreenSaverService), QString::fromLatin1(kScreenSaverPath),
                         QString::fromLatin1(kScreenSaverService), bus);
    if (!saver.isValid()) return;
    // Inhibit is asked only when no cookie is held, and UnInhibit only when one is, so repeated
    // calls neither stack cookies nor release one twice; a missing bus or service leaves the
    // cookie as it was.
    if (!active && !m_InhibitCookie) {
        QDBusReply<std::uint32_t> reply =
            saver.call(QStringLiteral("Inhibit"), QStringLiteral("QuorelEx"), QStringLiteral("Live receiver display"));
        if (reply.isValid()) m_InhibitCookie = reply.value();
    } else if (active && m_InhibitCookie) {
        saver.call(QStringLiteral("UnInhibit"), *m_InhibitCookie);
        m_InhibitCookie.reset();
    }
}

bool CDesktopServices::CheckConnection(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url));
    const QString host = parsed.host();
    if (host.isEmpty()) return false;
    const int port = parsed.port(parsed.scheme() == QLatin1String("http") ? kHttpPort : kHttpsPort);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray hostBytes = host.toUtf8();
    const std::string service = std::to_string(port);
    if (::getaddrinfo(hostBytes.constData(), service.c_str(), &hints, &found) != 0) return false;
    bool reached = false;
    // Addresses are tried in resolver order until one connects; each try may wait 3000 ms, so two
    // unreachable addresses can take about 6 s.
    for (addrinfo* ai = found; ai != nullptr && !reached; ai = ai->ai_next) {
        reached = ConnectWithin(*ai, kConnectTimeoutMs);
    }
    ::freeaddrinfo(found);
    return reached;
}

bool CDesktopServices::OpenFile(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool CDesktopServices::OpenUrl(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace qrex
