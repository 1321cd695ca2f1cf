// The one way the fixtures start a receiver stand-in and connect the application's
// link to it, shared by the shell's and the recording's tests. A stand-in that cannot
// start (its address or port taken) or a link that cannot reach it stops the test
// with the reason, instead of letting the test body run on against nothing.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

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

// Starts a stand-in with these options into `sim`; a failure carries the stand-in's
// own reason.
::testing::AssertionResult StartStandIn(const qrsim::SimOptions& options, std::unique_ptr<qrsim::CReceiverSim>& sim);

// What the connection handling does up to the receiver's answer, then the connected
// link state: the link's connected receive thread, the connect request (reply window
// `replyWnd`), and link state 2 once the stand-in has taken the host.
::testing::AssertionResult ConnectLinkToStandIn(qrex::CQuorelExApp& app, qrsim::CReceiverSim& sim,
                                                qrplat::WndHandle replyWnd, int timeoutMs = 3000);

// For fixture helpers that return nothing, whose own ASSERTs would only leave the
// helper: a failed result fails the test with its message and stops it there.
void StopTestUnless(const ::testing::AssertionResult& result);

}  // namespace qrtest
