// The one way the fixtures start a receiver stand-in and connect the application's
// link to it, shared by the shell's and the recording's tests. A stand-in that cannot
// start (its address or port taken) or a link that cannot reach it stops the test
// with the reason, instead of letting the test body run on against nothing.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"
#include "receiversim/CReceiverSim.h"

namespace qrex {
class CQuorelExApp;
}

namespace qrtest {

// Thrown by StopTestUnless: gtest reports it, runs TearDown and ends the test.
class StandInUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How long a fixture waits for the stand-in and the frame before it gives up: it bounds
// a hang, not a speed (on a loaded machine a stream's backlog takes seconds to clear).
inline constexpr int kStandInSettleMs = 30000;

// Runs the event loop until `done` holds; false when the time ran out first.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kStandInSettleMs);

// Starts a stand-in with these options into `sim`; a failure carries the stand-in's
// own reason.
::testing::AssertionResult StartStandIn(const qrsim::SimOptions& options, std::unique_ptr<qrsim::CReceiverSim>& sim);

// What the connection handling does up to the receiver's answer, then the connected
// link state: the link's connected receive thread, the connect request (reply window
// `replyWnd`), and link state 2 once the stand-in has taken the host.
::testing::AssertionResult ConnectLinkToStandIn(qrex::CQuorelExApp& app, qrsim::CReceiverSim& sim,
                                                qrplat::WndHandle replyWnd, int timeoutMs = kStandInSettleMs);

// Everything the stand-in sent before now has been dispatched by the link and handled
// by the frame, and whatever the frame sent in return has reached the stand-in: a
// marker command (below) shows where the stand-in's stream stands (it handles commands
// between frames), then its echo request travels behind all that and the frame's
// answer comes back. The link must be connected.
::testing::AssertionResult SettleWithStandIn(qrex::CQuorelExApp& app, qrsim::CReceiverSim& sim,
                                             int timeoutMs = kStandInSettleMs);

// The end of a connected start, before a test counts what is sent: the frame's own
// handling of the connect reply (its status request, stored settings, views and mode),
// the stand-in's greeting after that first command, and the frame's answers to it.
::testing::AssertionResult SettleConnectedStart(qrex::CQuorelExApp& app, qrsim::CReceiverSim& sim,
                                                int timeoutMs = kStandInSettleMs);

// Waits until everything the host sent before now has reached the stand-in (a marker
// sent behind it has: an echo request numbered in its payload, which the stand-in does
// not answer); `journalSize` is then the journal's length up to and with the marker.
// The event loop runs meanwhile only with `pumpEvents` (then what the frame sends in
// the wait may come before the marker or after it).
::testing::AssertionResult AwaitSentSoFar(qrex::CQuorelExApp& app, qrsim::CReceiverSim& sim, std::size_t& journalSize,
                                          int timeoutMs = kStandInSettleMs, bool pumpEvents = false);

// For fixture helpers that return nothing, whose own ASSERTs would only leave the
// helper: a failed result fails the test with its message and stops it there.
void StopTestUnless(const ::testing::AssertionResult& result);

// What a fixture's start did while another socket held the stand-in's address and
// command port: whether it stopped the test, and the failures it reported.
struct TakenAddressOutcome {
    bool stopped = false;
    std::vector<std::string> failures;
};
TakenAddressOutcome StartWithTheStandInsAddressTaken(const char* address, const std::function<void()>& start);

}  // namespace qrtest
