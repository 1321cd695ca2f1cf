// Text of payloads and records: UTF-16LE on the wire, ANSI in fixed fields, UTF-8 inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/QrUnicode.h"

namespace qr {

using qrplat::QrLatin1ToUtf8;  // ANSI (taken as Latin-1) to UTF-8

// Decodes UTF-16LE up to the first NUL or the end of the bytes, whichever comes first;
// an odd last byte is ignored and unpaired surrogates become U+FFFD.
std::string QrUtf16LeToUtf8(std::span<const std::uint8_t> bytes);
// UTF-8 to UTF-16LE bytes, with a NUL terminator when asked.
std::vector<std::uint8_t> QrUtf8ToUtf16Le(std::string_view text, bool withTerminator);

}  // namespace qr
