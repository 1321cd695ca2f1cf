#include "StandInLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrBytes.h"

namespace qrtest {

::testing::AssertionResult StartStandIn(const qrsim::SimOptions& options, std::unique_ptr<qrsim::CReceiverSim>& sim) {
    sim = std::make_unique<qrsim::CReceiverSim>(options);
    std::string why;
    if (sim->Start(&why)) return ::testing::AssertionSuccess();
    sim.reset();
    return ::testing::AssertionFailure() << "the receiver stand-in on " << options.bindAddress
                                         << " did not start: " << why;
}

::testing::AssertionResult ConnectLinkToStandIn(qrex::CQuorelExApp& app, qrsim::CReceiverSim& sim,
                                                qrplat::WndHandle replyWnd, int timeoutMs) {
    qr::CQuorelMFC& link = app.Link();
    qr::_QrCtrlCtx_t& c = *link.GetQrCCPtr();
    c.DeviceIP = sim.AddressNetworkOrder();
    if (link.BeginConnectedUDPThread() != qr::kQrDone) {
        return ::testing::AssertionFailure() << "the link's data port could not be opened";
    }
    c.LinkState = qr::LINK_CONNECTING;
    std::uint8_t port[2];
    qr::PutLE16(port, link.GetQrUCPtr()->DataPort.load());
    if (app.SendCmdAndPersist(qr::CMD_CONNECT, qr::RW_REQUEST, sizeof port, port, replyWnd) != qr::kQrDone) {
        return ::testing::AssertionFailure() << "the connect request was refused";
    }
    QElapsedTimer clock;
    clock.start();
    while (!sim.IsConnected()) {
        if (clock.elapsed() > timeoutMs) {
            return ::testing::AssertionFailure() << "the stand-in on " << qr::FormatIPv4(sim.AddressNetworkOrder())
                                                 << " never took the connect request";
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // What the link-state handling does once the receiver answered.
    c.LinkState = qr::LINK_CONNECTED;
    return ::testing::AssertionSuccess();
}

void StopTestUnless(const ::testing::AssertionResult& result) {
    if (result) return;
    ADD_FAILURE() << result.message();
    throw StandInUnavailable(result.message());
}

}  // namespace qrtest
