/*
 * Serves PNG map tiles, drawn on request, over plain HTTP on a loopback address. Start refuses any
 * address that is not loopback before it listens. Each accepted socket gets a readyRead handler.
 * The handler waits until a full request head has arrived, answers one GET with a tile from
 * DrawTile or with a 404, and then closes the connection. The template getters report the bound
 * address and port, so they only make sense after Start has succeeded. requests_ counts every
 * answered head.
 */
#include "CDemoTileServer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpSocket>

namespace qrex {

namespace {

// Spacing of the faint grid, and also the margin that keeps the roads away from the tile's edges.
constexpr int kGridStep = 32;
constexpr int kRoadWidth = 6;
constexpr int kFontPixels = 14;
constexpr int kTextMargin = 6;
constexpr int kNotFound = 404;

QByteArray Response(int status, const QByteArray& type, const QByteArray& body) {
    // Only two status texts exist here, so a status other than 200 is always labelled "Not Found".
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") + "\r\n";
    // "Connection: close" matches the handler, which disconnects after each single answer.
    head += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nAccess-Control-Allow-Origin: *\r\nCache-Control: max-age=3600\r\nConnection: close\r\n\r\n";
    return head + body;
}

}  // namespace

CDemoTileServer::CDemoTileServer(QObject* parent) : QTcpServer(parent) {
    // Connected in the constructor, so any connection that arrives after listen succeeds is
    // handled.
    connect(this, &QTcpServer::newConnection, this, &CDemoTileServer::OnConnection);
}

bool CDemoTileServer::Start(const QHostAddress& address, quint16 port) {
    // Checked before listen, so a non-loopback address never gets bound, even briefly.
    if (!address.isLoopback()) return false;
    return listen(address, port);
}

QString CDemoTileServer::RoadTemplate() const {
    // serverAddress and serverPort are only meaningful once listening; with port 0 this reports
    // the port the system actually chose.
    return QStringLiteral("http://%1:%2/{z}/{x}/{y}.png").arg(serverAddress().toString()).arg(serverPort());
}

QString CDemoTileServer::SatelliteTemplate() const {
    return QStringLiteral("http://%1:%2/sat/{z}/{x}/{y}.png").arg(serverAddress().toString()).arg(serverPort());
}

QByteArray CDemoTileServer::DrawTile(int z, int x, int y, bool satellite) {
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    image.fill(satellite ? QColor(38, 62, 44) : QColor(242, 239, 233));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A faint block grid, and two "roads" whose place depends on the tile, so panning shows.
    p.setPen(QPen(satellite ? QColor(52, 84, 58) : QColor(225, 220, 210), 1));
    for (int i = 0; i < kTileSize; i += kGridStep) {
        p.drawLine(i, 0, i, kTileSize);
        p.drawLine(0, i, kTileSize, i);
    }
    // Keeps each road between 32 and 223 pixels. For x=1, y=2: (37+22) % 192 + 32 = 91. b gives
    // (13+58) % 192 + 32 = 103.
    const int a = (x * 37 + y * 11) % (kTileSize - 2 * kGridStep) + kGridStep;
    const int b = (x * 13 + y * 29) % (kTileSize - 2 * kGridStep) + kGridStep;
    p.setPen(QPen(satellite ? QColor(120, 110, 90) : QColor(255, 255, 255), kRoadWidth));
    p.drawLine(a, 0, a, kTileSize);
    p.drawLine(0, b, kTileSize, b);
    p.setPen(QPen(satellite ? QColor(70, 100, 76) : QColor(200, 196, 186), 1));
    // Drawn one pixel inside the edge so the border shows on all four sides.
    p.drawRect(0, 0, kTileSize - 1, kTileSize - 1);
    QFont font = p.font();
    font.setPixelSize(kFontPixels);
    p.setFont(font);
    p.setPen(satellite ? QColor(190, 210, 190) : QColor(140, 130, 120));
    // The text baseline sits at 20 px, so the 14 px label clears the top border by the margin.
    p.drawText(kTextMargin, kTextMargin + kFontPixels,
               QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void CDemoTileServer::OnConnection() {
    // Drains every pending socket, since a single signal can stand for several connections.
    while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // peek leaves the bytes queued, so a head split across several reads builds up until
            // it is complete. Asking for one byte past the limit is what reveals a head that is
            // too long.
            QByteArray request = socket->peek(kMaxRequestBytes + 1);
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (end < 0) {
                if (request.size() > kMaxRequestBytes) socket->abort();
                return;  // wait for the rest of the head
            }
            // Consumes only the head. Anything after it is never read, because the socket is
            // closed next.
            socket->read(end + 4);
            // Counted for 404 answers as well as for tiles.
            requests_.fetch_add(1);
            const QByteArray line = request.left(request.indexOf("\r\n"));
            // Anchored only at the start, so the " HTTP/1.1" after the path still matches. The
            // limits of 2 and 9 digits keep toInt within int range.
            static const QRegularExpression path(QStringLiteral("^GET (/sat)?/(\\d{1,2})/(\\d{1,9})/(\\d{1,9})\\.png"));
            const QRegularExpressionMatch m = path.match(QString::fromLatin1(line));
            if (m.hasMatch()) {
                socket->write(Response(200, "image/png",
                                       DrawTile(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                                                !m.captured(1).isEmpty())));
            } else {
                socket->write(Response(kNotFound, "text/plain", "not found\n"));
            }
            // Closes after the single answer. The disconnected signal then lets deleteLater free
            // the socket.
            socket->disconnectFromHost();
        });
    }
}

}  // namespace qrex
