/*
 * Blocks every web engine request except three kinds: the page's own qrc: and data: resources, and
 * requests whose scheme, host and port match a configured tile template. SetTileTemplates turns
 * each template into an Origin through OriginOf and keeps only origins that have a host.
 * interceptRequest checks each request against that list with IsAllowed and counts the requests it
 * blocks. A "{s}" in an origin's host matches exactly one DNS label.
 */
#include "CWebMapRequestInterceptor.h"

#include <QRegularExpression>
#include <QWebEngineUrlRequestInfo>

namespace qrex {

namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

// Only reached for http or https here, so every other scheme simply maps to 80.
int DefaultPort(const QString& scheme) { return scheme == QLatin1String("https") ? kHttpsPort : kHttpPort; }

bool HostMatches(const QString& pattern, const QString& host) {
    // Without "{s}", the host must equal the pattern exactly, ignoring case.
    if (!pattern.contains(QLatin1String("{s}"))) return pattern.compare(host, Qt::CaseInsensitive) == 0;
    QString expression = QRegularExpression::escape(pattern);
    // escape has turned "{s}" into "\{s\}". The class that replaces it has no dot, so
    // "a.b.tiles.example" does not match.
    expression.replace(QLatin1String("\\{s\\}"), QLatin1String("[a-z0-9-]+"));
    // Anchored at both ends, so "a.tiles.example.evil" fails.
    const QRegularExpression re(QLatin1Char('^') + expression + QLatin1Char('$'),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(host).hasMatch();
}

}  // namespace

CWebMapRequestInterceptor::CWebMapRequestInterceptor(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

void CWebMapRequestInterceptor::SetTileTemplates(const QStringList& templates) {
    // Replaces the list rather than adding to it. An empty or entirely unusable list leaves only
    // qrc: and data: allowed.
    origins_.clear();
    for (const QString& t : templates) {
        const Origin origin = OriginOf(t);
        if (!origin.host.isEmpty()) origins_.append(origin);
    }
}

CWebMapRequestInterceptor::Origin CWebMapRequestInterceptor::OriginOf(const QString& tileTemplate) {
    // The placeholders are not valid URL text; the origin part holds at most {s}.
    QString probe = tileTemplate;
    // A plain label lets QUrl parse the host; it is turned back into "{s}" after parsing.
    probe.replace(QLatin1String("{s}"), QLatin1String("subdomain-placeholder"));
    // Every other lowercase placeholder, such as {z}, {x} or {y}, becomes "0".
    probe.replace(QRegularExpression(QStringLiteral("\\{[a-z]+\\}")), QLatin1String("0"));
    const QUrl url(probe);
    Origin origin;
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return origin;
    origin.scheme = url.scheme();
    origin.host = url.host();
    origin.host.replace(QLatin1String("subdomain-placeholder"), QLatin1String("{s}"));
    origin.port = url.port(DefaultPort(origin.scheme));
    return origin;
}

bool CWebMapRequestInterceptor::IsAllowed(const QUrl& url, const QList<Origin>& origins) {
    const QString scheme = url.scheme();
    // Always allowed, whatever the origin list holds.
    if (scheme == QLatin1String("qrc") || scheme == QLatin1String("data")) return true;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    const int port = url.port(DefaultPort(scheme));
    for (const Origin& o : origins) {
        if (o.scheme == scheme && o.port == port && HostMatches(o.host, url.host())) return true;
    }
    return false;
}

void CWebMapRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (IsAllowed(info.requestUrl(), origins_)) return;
    blocked_.fetch_add(1);
    info.block(true);
}

}  // namespace qrex
