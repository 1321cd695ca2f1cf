/*
 * Decodes a stream of UTF-16 bytes of one endianness into UTF-8 across any number of Feed calls.
 * An odd trailing byte and an unpaired high surrogate are carried from one call into the next.
 * Finish turns whatever is still carried into replacement characters.
 */
#include "platform/CQrUtf16Decoder.h"

namespace qrplat {

namespace {
bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
}  // namespace

void CQrUtf16Decoder::Feed(std::span<const std::uint8_t> bytes, std::string& out) {
    std::size_t i = 0;
    if (haveByte_ && !bytes.empty()) {
        const std::uint8_t first = byte_;
        const std::uint8_t second = bytes[0];
        haveByte_ = false;
        i = 1;
        // The carried byte is the first half of the unit. Example: little-endian, carried 0x41
        // then next byte 0x00 gives 0x0041.
        Unit(bigEndian_ ? static_cast<char16_t>((first << 8) | second)
                        : static_cast<char16_t>((second << 8) | first),
             out);
    }
    // The loop takes only whole pairs; a single leftover byte is kept for the next Feed.
    for (; i + 1 < bytes.size(); i += 2) {
        Unit(bigEndian_ ? static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])
                        : static_cast<char16_t>((bytes[i + 1] << 8) | bytes[i]),
             out);
    }
    if (i < bytes.size()) {
        byte_ = bytes[i];
        haveByte_ = true;
    }
}

void CQrUtf16Decoder::Finish(std::string& out) {
    if (highSurrogate_ != 0) {
        QrAppendUtf8(out, kQrReplacementChar);
        highSurrogate_ = 0;
    }
    if (haveByte_) {
        QrAppendUtf8(out, kQrReplacementChar);
        haveByte_ = false;
    }
}

void CQrUtf16Decoder::Unit(char16_t unit, std::string& out) {
    if (highSurrogate_ != 0) {
        if (IsLow(unit)) {
            // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) +
                                (static_cast<char32_t>(unit) - 0xDC00);
            highSurrogate_ = 0;
            QrAppendUtf8(out, cp);
            return;
        }
        // A high surrogate not followed by a low one becomes one replacement character, and the
        // current unit is still decoded below.
        QrAppendUtf8(out, kQrReplacementChar);
        highSurrogate_ = 0;
    }
    if (IsHigh(unit)) {
        highSurrogate_ = unit;
    } else if (IsLow(unit)) {
        // A low surrogate with no high one before it is replaced.
        QrAppendUtf8(out, kQrReplacementChar);
    } else {
        QrAppendUtf8(out, unit);
    }
}

}  // namespace qrplat
