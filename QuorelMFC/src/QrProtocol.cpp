/*
 * Builds and reads datagrams made of a 20-byte little-endian header (magic, command, sub id,
 * payload length, source) followed by the payload. Both encoders write the header through
 * QrPutHeader into a fixed packet-sized array and return the byte count to send. The decoder
 * checks the magic, then clamps the length to what actually arrived. Small helpers pick command
 * ids by product generation and classify play errors.
 */
#include "QuorelMFC/QrProtocol.h"

#include <algorithm>
#include <cstring>

#include "QuorelMFC/QrBytes.h"

namespace qr {
void QrPutHeader(std::uint8_t* out, std::uint32_t cmd, std::uint32_t subId, std::uint32_t length,
                 std::uint32_t source) {
    PutLE32(out + 0, kQrMagic);
    PutLE32(out + 4, cmd);
    PutLE32(out + 8, subId);
    PutLE32(out + 12, length);
    PutLE32(out + 16, source);
}

std::size_t QrEncodePacket(std::uint32_t cmd, std::uint32_t subId, std::size_t length,
                           const void* data, std::array<std::uint8_t, kQrPacketSize>& out) {
    // A missing, empty or oversized payload is dropped entirely, not truncated, and the header
    // then declares length 0.
    const bool withPayload = data != nullptr && length >= 1 && length <= kQrMaxSendPayload;
    const std::size_t payload = withPayload ? length : 0;
    QrPutHeader(out.data(), cmd, subId, static_cast<std::uint32_t>(payload));
    if (payload > 0) std::memcpy(out.data() + kQrHeaderSize, data, payload);
    return kQrHeaderSize + payload;
}

std::size_t QrEncodePacket(const _QrPacket_t& packet, std::array<std::uint8_t, kQrPacketSize>& out) {
    const std::size_t payload = std::min<std::size_t>(packet.Length, kQrMaxPayload);
    QrPutHeader(out.data(), packet.CmdId, packet.SubId, static_cast<std::uint32_t>(payload), packet.Source);
    // This must come after QrPutHeader, which writes kQrMagic into the same four bytes.
    PutLE32(out.data(), packet.Magic);  // a caller-built packet keeps its own magic
    std::memcpy(out.data() + kQrHeaderSize, packet.Payload.data(), payload);
    return kQrHeaderSize + payload;
}

bool QrDecodePacket(std::span<const std::uint8_t> datagram, _QrPacket_t& out) {
    if (datagram.size() < kQrHeaderSize) return false;
    const std::uint8_t* p = datagram.data();
    if (GetLE32(p) != kQrMagic) return false;
    out.Magic = kQrMagic;
    out.CmdId = GetLE32(p + 4);
    out.SubId = GetLE32(p + 8);
    out.Source = GetLE32(p + 16);
    const std::size_t arrived = std::min(datagram.size() - kQrHeaderSize, kQrMaxPayload);
    // Length is the smaller of the declared and arrived sizes: a header that claims 100 bytes with
    // 40 received gives 40.
    out.Length = static_cast<std::uint32_t>(std::min<std::size_t>(GetLE32(p + 12), arrived));
    std::memcpy(out.Payload.data(), p + kQrHeaderSize, arrived);
    // Zeroing the tail keeps bytes from a previously decoded packet out of the payload.
    std::fill(out.Payload.begin() + static_cast<std::ptrdiff_t>(arrived), out.Payload.end(), 0);
    return true;
}

bool QrIsSecondGeneration(std::uint32_t productCatalog) { return productCatalog >= 2; }

bool QrIsPlayOpenRefusal(std::uint32_t errorCode) {
    constexpr std::uint32_t kErrPlayFile = 6912, kErrMode = 6920, kErrPlayNotExtFile = 6921, kErrNoExtDrive = 6923;
    return errorCode == kErrPlayFile || errorCode == kErrMode || errorCode == kErrPlayNotExtFile ||
           errorCode == kErrNoExtDrive;
}

std::uint32_t QrCmdForGeneration(std::uint32_t productCatalog, std::uint32_t gen1Cmd,
                                 std::uint32_t gen2Cmd) {
    return QrIsSecondGeneration(productCatalog) ? gen2Cmd : gen1Cmd;
}

std::uint32_t QrCmd2Family(std::uint32_t base, std::int32_t cmd2Base) {
    // Four system-mode variants follow each base id.
    const std::int32_t offset = std::clamp(cmd2Base, 0, 3);
    return base + static_cast<std::uint32_t>(offset);
}

}  // namespace qr
