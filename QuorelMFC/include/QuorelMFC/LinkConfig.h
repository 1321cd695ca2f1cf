#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qr {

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

    // Defaults with the environment's overrides applied; bad values are ignored.
    static LinkConfig FromEnvironment();
};

// Dotted IPv4 text to an address in network byte order; false when it is not one.
bool ParseIPv4(const std::string& text, std::uint32_t& addressNetworkOrder);
std::string FormatIPv4(std::uint32_t addressNetworkOrder);

}  // namespace qr
