#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qr {

// A connected receiver sends frames, power lines and echo requests and answers the
// host's status requests every few seconds: this long without any datagram from it,
// the receiver is taken for gone, as if it had dropped the link.
inline constexpr int kLinkSilenceLimitMs = 20'000;

// Where the link sends and listens. The defaults are the receivers' fixed ports and
// the all-hosts broadcast; the application and tests override them, and every test
// points them at loopback.
//
// Environment overrides (read by FromEnvironment):
//   QUOREL_COMMAND_PORT, QUOREL_DISCOVERY_PORT, QUOREL_DATA_PORT  (first data port)
//   QUOREL_BROADCAST_ADDR                 dotted IPv4, e.g. 127.255.255.255
//   QUOREL_DISCOVERY_UNICAST              comma-separated dotted IPv4 addresses that get a
//                                         copy of each discovery request after the broadcast
struct LinkConfig {
    std::uint16_t commandPort = 50505;
    std::uint16_t discoveryPort = 50506;
    std::uint16_t dataPortFirst = 50507;
    int dataPortTries = 51;
    std::string broadcastAddress = "255.255.255.255";
    // Addresses a receiver is commonly left at on a direct cable link.
    std::vector<std::string> unicastDiscovery = {"192.168.0.10", "192.168.1.10"};
    // Silence from the connected receiver after which the link counts as lost.
    int silenceLimitMs = kLinkSilenceLimitMs;

    // Defaults with the environment's overrides applied; bad values are ignored.
    static LinkConfig FromEnvironment();
};

// Dotted IPv4 text to an address in network byte order; false when it is not one.
bool ParseIPv4(const std::string& text, std::uint32_t& addressNetworkOrder);
std::string FormatIPv4(std::uint32_t addressNetworkOrder);

}  // namespace qr
