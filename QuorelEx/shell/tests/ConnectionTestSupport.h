// Shared pieces of the connection tests that run against receiver stand-ins.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <functional>

#include "QuorelMFC/LinkConfig.h"
#include "StandInLink.h"
#include "receiversim/SimOptions.h"

namespace qrtest {

// Discovery on loopback: each stand-in's address twice, the second copy standing for
// the broadcast a receiver on a real network also answers.
inline qr::LinkConfig TwiceAskedConfig() {
    qr::LinkConfig config;
    config.broadcastAddress = "127.255.255.255";
    config.unicastDiscovery = {"127.0.0.2", "127.0.0.3", "127.0.0.2", "127.0.0.3"};
    return config;
}

inline qrsim::SimOptions StandIn(const char* address, const char* name, std::uint32_t model) {
    qrsim::SimOptions o;
    o.bindAddress = address;
    o.deviceName = name;
    o.productCatalog = model;
    o.echoIntervalSeconds = 0;
    o.fps = 2;  // a few frames: the views have something, the test stays light
    return o;
}

// Runs the event loop until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kStandInSettleMs) {
    return PumpUntil(condition, timeoutMs);
}

}  // namespace qrtest
