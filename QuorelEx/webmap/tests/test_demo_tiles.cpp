// The demo tile server answers tiles over real loopback TCP and binds nothing else.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTcpSocket>
#include <QDeadlineTimer>

#include "CDemoTileServer.h"

namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "webmap_tests";
    static char* argv[] = {name, nullptr};
    // Creates one application on first use and keeps it for the rest of the process, so every test
    // shares it.
    if (QCoreApplication::instance() == nullptr) new QGuiApplication(argc, argv);
}

QByteArray Fetch(quint16 port, const QByteArray& path) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // An empty reply fails the status assertions in the tests.
    if (!socket.waitForConnected(2000)) return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    // The server runs on this thread's event loop: let it work while waiting.
    QDeadlineTimer deadline(5000);
    // Runs until the server closes the connection after its single answer, or until 5 s have
    // passed.
    while (socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        socket.waitForReadyRead(10);
        reply += socket.readAll();
    }
    // Picks up any bytes that arrived together with the close.
    return reply + socket.readAll();
}

}  // namespace

TEST(DemoTileServer, ServesADrawnTileForAnyTile) {
    EnsureApp();
    qrex::CDemoTileServer server;
    ASSERT_TRUE(server.Start(QHostAddress::LocalHost, 0));
    EXPECT_TRUE(server.RoadTemplate().startsWith("http://127.0.0.1:"));
    // Covers a large road tile and a small satellite tile under /sat/.
    for (const QByteArray& path : {QByteArray("/16/55000/25000.png"), QByteArray("/sat/3/1/2.png")}) {
        const QByteArray reply = Fetch(server.serverPort(), path);
        ASSERT_TRUE(reply.startsWith("HTTP/1.1 200 OK")) << reply.left(40).toStdString();
        // The PNG body starts four bytes after the blank line that ends the head.
        const QImage tile = QImage::fromData(reply.mid(reply.indexOf("\r\n\r\n") + 4), "PNG");
        EXPECT_EQ(tile.size(), QSize(256, 256));
    }
    // The path does not match the tile pattern, so the answer is a 404. It is still counted.
    EXPECT_TRUE(Fetch(server.serverPort(), "/../etc/passwd").startsWith("HTTP/1.1 404"));
    // Two tiles plus one 404.
    EXPECT_EQ(server.RequestCount(), 3);
}

TEST(DemoTileServer, RefusesAnAddressOffLoopback) {
    EnsureApp();
    qrex::CDemoTileServer server;
    // AnyIPv4 is not loopback, so Start returns before listening, and the server ends up not
    // listening.
    EXPECT_FALSE(server.Start(QHostAddress::AnyIPv4, 0));
    EXPECT_FALSE(server.isListening());
}
