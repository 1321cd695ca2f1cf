#include "StandInLink.h"

#include <gtest/gtest-spi.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <functional>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrUdp.h"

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
    // The connect payload is the link's data port as two little-endian bytes: port 50000 (0xC350)
    // is sent as 0x50, 0xC3.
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

// `done` is checked before any pumping, so a condition that already holds returns true at once;
// the time is checked only after a false answer.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

::testing::AssertionResult AwaitSentSoFar(qrex::CQuorelExApp& app, qrsim::CReceiverSim& sim, std::size_t& journalSize,
                                          int timeoutMs, bool pumpEvents) {
    // Datagrams from one socket arrive in order: once the marker is in, so is the rest.
    // The marker is an echo request, which the stand-in takes without an answer, so it
    // changes nothing a test looks at; its number tells it from any other.
    static std::uint32_t markers = 0;
    // The counter runs over the whole test program, so markers are numbered 1, 2, 3… and no call
    // matches a marker that an earlier call left in the journal.
    std::uint8_t number[4];
    qr::PutLE32(number, ++markers);
    // A marker is an echo request whose 4-byte payload equals this call's number; an echo with any
    // other payload does not count.
    const auto isMarker = [&number](const qrsim::SimJournalEntry& e) {
        return e.cmd == qr::CMD_ECHO && e.subId == qr::RW_REQUEST && e.payload.size() == sizeof number &&
               std::equal(e.payload.begin(), e.payload.end(), number);
    };
    // The scan starts at the journal's length before the marker is sent, so entries already there
    // are never looked at.
    const std::size_t before = sim.Journal().size();
    qrex::CMainFrame* frame = app.MainFrame();
    // Without a main frame, the marker goes out with kNullWnd as its reply window.
    if (app.Link().QrAddCmd(qr::CMD_ECHO, qr::RW_REQUEST, sizeof number, number,
                            frame != nullptr ? frame->Handle() : qrplat::kNullWnd) != qr::kQrDone) {
        return ::testing::AssertionFailure() << "the link refused the marker: it is not connected";
    }
    const bool arrived = [&] {
        const auto markerIn = [&] {
            const auto journal = sim.Journal();
            for (std::size_t i = before; i < journal.size(); ++i) {
                if (!isMarker(journal[i])) continue;
                // For example, with 10 entries before and the marker at index 12, journalSize
                // becomes 13: the entries up to and with the marker.
                journalSize = i + 1;
                return true;
            }
            return false;
        };
        // Without pumpEvents the wait only sleeps, so the GUI thread handles nothing and the frame
        // sends nothing until the marker is in.
        if (pumpEvents) return PumpUntil(markerIn, timeoutMs);
        QElapsedTimer clock;
        clock.start();
        while (!markerIn()) {
            if (clock.elapsed() > timeoutMs) return false;
            QThread::msleep(1);
        }
        return true;
    }();
    if (!arrived) return ::testing::AssertionFailure() << "the stand-in never got the marker";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SettleWithStandIn(qrex::CQuorelExApp& app, qrsim::CReceiverSim& sim, int timeoutMs) {
    // Only the wait matters here, not the journal length it reports.
    std::size_t ignored = 0;
    // Once the stand-in has handled a command, a frame it was sending is complete.
    if (auto marked = AwaitSentSoFar(app, sim, ignored, timeoutMs); !marked) return marked;
    // The count is read before the request goes out, so only an answer that comes after it (a
    // strictly larger count) ends the wait.
    const int answers = sim.EchoAnswers();
    sim.SendEchoRequest();
    if (!PumpUntil([&] { return sim.EchoAnswers() > answers; }, timeoutMs)) {
        return ::testing::AssertionFailure() << "the frame never answered the stand-in's echo request";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SettleConnectedStart(qrex::CQuorelExApp& app, qrsim::CReceiverSim& sim, int timeoutMs) {
    qrex::CMainFrame* frame = app.MainFrame();
    // Without a frame there is no status bar to watch, so the settle fails at once.
    if (frame == nullptr) return ::testing::AssertionFailure() << "the application has no main frame";
    // The frame writes the pane as it takes the connect reply, in one go with the rest.
    if (!PumpUntil([&] { return frame->StatusBar()->PaneText(1) == QStringLiteral("Connected"); }, timeoutMs)) {
        return ::testing::AssertionFailure() << "the frame never took the stand-in's connect reply";
    }
    // What it posted itself (views, the mode) sends before the marker does, so the
    // stand-in's replies to it come back ahead of the echo request.
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents);
    return SettleWithStandIn(app, sim, timeoutMs);
}

void StopTestUnless(const ::testing::AssertionResult& result) {
    if (result) return;
    // The failure is recorded before the throw so its message shows in the report even though the
    // throw ends the test body.
    ADD_FAILURE() << result.message();
    // The exception carries the same message; StartWithTheStandInsAddressTaken catches this type
    // to tell a stopped start apart from one that ran to its end.
    throw StandInUnavailable(result.message());
}

TakenAddressOutcome StartWithTheStandInsAddressTaken(const char* address, const std::function<void()>& start) {
    TakenAddressOutcome outcome;
    std::uint32_t where = 0;
    // On an address that does not parse, the outcome stays empty (not stopped, no failures) and
    // the failure goes to the test itself, not into the outcome.
    if (!qr::ParseIPv4(address, where)) {
        ADD_FAILURE() << "not an address: " << address;
        return outcome;
    }
    int squatter = qr::QrUdpOpen();
    if (!qr::QrUdpBind(squatter, where, qr::kQrCommandPort)) {
        qr::QrUdpClose(squatter);
        ADD_FAILURE() << "could not take " << address << " for the test";
        return outcome;
    }
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // While the reporter is in scope, failures reported on this thread land in `failures`
        // instead of failing the test; a StandInUnavailable from StopTestUnless is caught and
        // marked as stopped.
        try {
            start();
        } catch (const StandInUnavailable&) {
            outcome.stopped = true;
        }
    }
    // The socket is closed only after `start` has returned or thrown, so the address stays taken
    // for the whole call.
    qr::QrUdpClose(squatter);
    // Messages are kept in the order they were reported.
    for (int i = 0; i < failures.size(); ++i) outcome.failures.emplace_back(failures.GetTestPartResult(i).message());
    return outcome;
}

}  // namespace qrtest
