// Whether a typed text is an address a receiver can have.
#pragma once

#include <QString>

#include <cstdint>

namespace qrex {

// Dotted IPv4, neither "any" (0.0.0.0) nor the limited broadcast (255.255.255.255);
// the address in network byte order when it is one.
bool IsReceiverAddress(const QString& text, std::uint32_t& address);

}  // namespace qrex
