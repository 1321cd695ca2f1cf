// Serves drawn map tiles on a loopback address for the demo: one line on standard
// output gives the road and satellite templates once it listens.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

#include "CDemoTileServer.h"

int main(int argc, char** argv) {
    // It shows no window: draw without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Drawn map tiles on a loopback address");
    parser.addHelpOption();
    parser.addOption({"address", "Loopback address to bind.", "address", "127.0.0.1"});
    parser.addOption({"port", "TCP port (0: any free one).", "port", "0"});
    parser.process(app);
    bool ok = false;
    const uint port = parser.value("port").toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "bad port\n");
        return 2;
    }
    qrex::CDemoTileServer server;
    if (!server.Start(QHostAddress(parser.value("address")), static_cast<quint16>(port))) {
        std::fprintf(stderr, "cannot listen on %s:%u (loopback addresses only)\n",
                     qPrintable(parser.value("address")), port);
        return 1;
    }
    QTextStream(stdout) << server.RoadTemplate() << ' ' << server.SatelliteTemplate() << Qt::endl;
    return app.exec();
}
