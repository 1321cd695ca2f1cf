// Keeps a map page to its own resources (qrc:, data:) and the tile hosts it was
// given: every other request (another web site, a file on disk, a script that a tile
// server's answer might point to) is blocked, so a page shows nothing we did not
// ship or configure.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <atomic>

namespace qrex {

class CWebMapRequestInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    // The scheme, host and port that one tile template may reach ("{s}" in the host
    // stands for any one subdomain label).
    struct Origin {
        QString scheme;
        QString host;
        int port = -1;
    };

    explicit CWebMapRequestInterceptor(QObject* parent = nullptr);

    // Replaces the allowed tile origins by those of these XYZ templates.
    void SetTileTemplates(const QStringList& templates);
    QList<Origin> TileOrigins() const { return origins_; }

    static Origin OriginOf(const QString& tileTemplate);
    static bool IsAllowed(const QUrl& url, const QList<Origin>& origins);

    // Requests blocked so far.
    int BlockedCount() const { return blocked_.load(); }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QList<Origin> origins_;
    std::atomic<int> blocked_{0};
};

}  // namespace qrex
