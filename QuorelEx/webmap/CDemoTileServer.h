// A tiny HTTP server on a loopback address that answers every GET with a map tile we
// draw (a light "road" style, or a dark "satellite" style for paths under /sat/), so
// map pages can be shown and tested without the internet. It binds only loopback
// addresses and reads at most one small request per connection.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>

#include <atomic>

namespace qrex {

class CDemoTileServer : public QTcpServer {
public:
    static constexpr int kTileSize = 256;
    static constexpr int kMaxRequestBytes = 8192;

    explicit CDemoTileServer(QObject* parent = nullptr);

    // False for an address that is not loopback, or when the port is taken. Port 0:
    // any free port (see serverPort()).
    bool Start(const QHostAddress& address, quint16 port);
    // "http://<address>:<port>/{z}/{x}/{y}.png", and the satellite one under /sat/.
    QString RoadTemplate() const;
    QString SatelliteTemplate() const;

    int RequestCount() const { return requests_.load(); }

    // The PNG bytes of one tile.
    static QByteArray DrawTile(int z, int x, int y, bool satellite);

private:
    void OnConnection();

    std::atomic<int> requests_{0};
};

}  // namespace qrex
