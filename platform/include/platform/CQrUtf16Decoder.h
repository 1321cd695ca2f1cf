// Incremental UTF-16 decoder: bytes arrive in chunks of any size (odd ones included)
// and come out as UTF-8. Unpaired surrogates and a dangling last byte become U+FFFD.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/QrUnicode.h"

namespace qrplat {

class CQrUtf16Decoder {
public:
    explicit CQrUtf16Decoder(bool bigEndian = false) : bigEndian_(bigEndian) {}

    // Appends the UTF-8 of every complete character in `bytes` to `out`.
    void Feed(std::span<const std::uint8_t> bytes, std::string& out);
    // End of input: whatever is pending becomes U+FFFD.
    void Finish(std::string& out);

private:
    void Unit(char16_t unit, std::string& out);

    bool bigEndian_;
    bool haveByte_ = false;
    std::uint8_t byte_ = 0;
    char16_t highSurrogate_ = 0;  // 0 when none is pending
};

}  // namespace qrplat
