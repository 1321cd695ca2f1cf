/*
 * Converts between UTF-8 text and UTF-16LE byte buffers through the platform decoder and encoder;
 * decoding stops at the first aligned pair of zero bytes.
 */
#include "QuorelMFC/QrText.h"

#include "platform/CQrUtf16Decoder.h"

namespace qr {

std::string QrUtf16LeToUtf8(std::span<const std::uint8_t> bytes) {
    std::size_t end = 0;
    while (end + 1 < bytes.size() && (bytes[end] != 0 || bytes[end + 1] != 0)) end += 2;
    std::string out;
    qrplat::CQrUtf16Decoder decoder;
    decoder.Feed(bytes.first(end), out);
    decoder.Finish(out);
    return out;
}

std::vector<std::uint8_t> QrUtf8ToUtf16Le(std::string_view text, bool withTerminator) {
    const std::string encoded = qrplat::QrEncodeUtf16Le(text);
    std::vector<std::uint8_t> out(encoded.begin(), encoded.end());
    if (withTerminator) out.insert(out.end(), {0, 0});
    return out;
}

}  // namespace qr
