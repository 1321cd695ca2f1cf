#include "EventDialogSupport.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdlib>

#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "StandInLink.h"
#include "QuorelMFC/QrBytes.h"
#include "event/CDialogEventRecord.h"
#include "event/CRecordingDialogs.h"
#include "platform/QrUnicode.h"

namespace qrtest {
namespace {

constexpr const char* kSimAddress = "127.0.0.2";

}  // namespace

void EventDialogFixture::SetUp() {
    BarsFixture::SetUp();
    ::setenv("QUOREL_EVENT_UDP_ADDR", "127.0.0.1", 1);
}

void EventDialogFixture::TearDown() { BarsFixture::TearDown(); }

void EventDialogFixture::StartWithDialogs(std::uint32_t catalog, double secondMs, std::uint32_t recordIqRate) {
    qrsim::SimOptions o;
    o.bindAddress = kSimAddress;
    o.deviceName = "SIM-E";
    o.productCatalog = catalog;
    o.echoIntervalSeconds = 0;
    o.secondMs = secondMs;
    o.drivesFolder = drives.path().toStdString();
    o.recordIqRate = recordIqRate;
    StopTestUnless(StartStandIn(o, sim));
    StartApp(RealGraphLibrary(), false);
    // The pane factory and the dialogs are set before InitInstance runs; the main frame is read
    // only after it.
    app->m_fnCreateControlBar = qrex::CPaneDialogCaptuePlayCtrlBar::Factory(*app);
    qrrec::InstallRecordingDialogs(*app);
    StopTestUnless(app->InitInstance() ? ::testing::AssertionSuccess()
                                       : ::testing::AssertionFailure() << "the application did not start");
    ProcessEvents();
    frame = app->MainFrame();
    StopTestUnless(ConnectLinkToStandIn(*app, *sim, frame->Handle()));
    sim->SetStreaming(false);
    StopTestUnless(SettleConnectedStart(*app, *sim));
}

qrrec::CRecordingDialogs& EventDialogFixture::Dialogs() {
    return *dynamic_cast<qrrec::CRecordingDialogs*>(frame->m_pRecordingDialogs);
}

qrrec::CDialogEventRecord& EventDialogFixture::EventDialog() { return *Dialogs().EventDialog(); }

QString EventDialogFixture::ReadUtf16File(const std::filesystem::path& p) {
    QFile f(QString::fromStdString(p.string()));
    // A file that cannot be opened gives an empty string.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    QString text;
    // Starts at byte 2, past the byte-order mark. Pairs are read low byte first, and an odd last
    // byte is dropped by the i + 1 bound.
    for (qsizetype i = 2; i + 1 < b.size(); i += 2) {
        text.append(QChar(static_cast<char16_t>((b[i] & 0xFF) | ((b[i + 1] & 0xFF) << 8))));
    }
    return text;
}

// The socket result is kept as returned; the port is fixed here and used by every Send.
UdpClient::UdpClient(std::uint16_t port) : m_Fd(::socket(AF_INET, SOCK_DGRAM, 0)), m_Port(port) {}

UdpClient::~UdpClient() { ::close(m_Fd); }

void UdpClient::Send(const std::string& utf8) {
    const std::string bytes = qrplat::QrEncodeUtf16Le(utf8);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_Port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::string UdpClient::Receive(int ms) {
    QElapsedTimer t;
    t.start();
    // Each turn runs Qt events for up to 5 ms and polls for up to 5 ms. The dialog's server, which
    // is evaluated on the UI thread, can therefore answer while the client waits.
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd p{m_Fd, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0) continue;
        // 4096 bytes is twice kEventUdpMaxBytes; each recv returns one datagram.
        char buf[4096];
        const ssize_t n = ::recv(m_Fd, buf, sizeof buf, 0);
        if (n < 0) return "<error>";
        std::u16string text;
        for (ssize_t i = 0; i + 1 < n; i += 2) {
            text.push_back(static_cast<char16_t>((buf[i] & 0xFF) | ((buf[i + 1] & 0xFF) << 8)));
        }
        return qrplat::QrUtf16ToUtf8(text);
    }
    return "<none>";
}

}  // namespace qrtest
