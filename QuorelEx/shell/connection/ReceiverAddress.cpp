/*
 * Accepts a dotted IPv4 text unless it parses to all zero bits or all one bits.
 */
#include "ReceiverAddress.h"

#include "QuorelMFC/LinkConfig.h"

namespace qrex {

bool IsReceiverAddress(const QString& text, std::uint32_t& address) {
    if (!qr::ParseIPv4(text.toStdString(), address)) return false;
    return address != 0 && address != 0xFFFFFFFFu;
}

}  // namespace qrex
