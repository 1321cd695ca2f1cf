/*
 * Builds the link settings from LinkConfig's defaults, replacing ports, the broadcast address and
 * the unicast discovery list only with values from the environment that parse. It also provides
 * the IPv4 text conversions, which work in network byte order through inet_pton and inet_ntop.
 */
#include "QuorelMFC/LinkConfig.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace qr {
namespace {

// Keeps the default unless the whole value is a decimal number from 1 to 65535. For example
// "8080x", "0" and "70000" all leave the port unchanged.
void PortFromEnv(const char* name, std::uint16_t& port) {
    const char* text = std::getenv(name);
    if (text == nullptr) return;
    const std::string_view s(text);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc() && end == s.data() + s.size() && value > 0 && value <= 65535) {
        port = static_cast<std::uint16_t>(value);
    }
}

}  // namespace

bool ParseIPv4(const std::string& text, std::uint32_t& addressNetworkOrder) {
    in_addr addr{};
    // Only dotted-quad text is accepted; on failure the output argument is left untouched.
    if (inet_pton(AF_INET, text.c_str(), &addr) != 1) return false;
    addressNetworkOrder = addr.s_addr;
    return true;
}

std::string FormatIPv4(std::uint32_t addressNetworkOrder) {
    in_addr addr{};
    addr.s_addr = addressNetworkOrder;
    char text[INET_ADDRSTRLEN] = {};
    // The buffer starts zeroed, so if the conversion fails the result is an empty string.
    inet_ntop(AF_INET, &addr, text, sizeof text);
    return text;
}

LinkConfig LinkConfig::FromEnvironment() {
    LinkConfig config;
    PortFromEnv("QUOREL_COMMAND_PORT", config.commandPort);
    PortFromEnv("QUOREL_DISCOVERY_PORT", config.discoveryPort);
    PortFromEnv("QUOREL_DATA_PORT", config.dataPortFirst);
    std::uint32_t unused = 0;
    // The address is stored as text; the parse here only checks that it is valid.
    if (const char* b = std::getenv("QUOREL_BROADCAST_ADDR"); b != nullptr && ParseIPv4(b, unused)) {
        config.broadcastAddress = b;
    }
    if (const char* list = std::getenv("QUOREL_DISCOVERY_UNICAST"); list != nullptr) {
        std::vector<std::string> addresses;
        std::stringstream in{std::string(list)};
        for (std::string item; std::getline(in, item, ',');) {
            if (ParseIPv4(item, unused)) addresses.push_back(item);
        }
        config.unicastDiscovery = addresses;
    }
    return config;
}

}  // namespace qr
