// Text encodings of the project file and their conversion to and from UTF-8, which
// is the form text takes inside the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/CQrUtf16Decoder.h"
#include "platform/QrUnicode.h"

namespace qr {

enum class QrTextEncoding { Utf16Le, Utf16Be, Utf8, Ansi };

// Who reads the file decides how the encoding is chosen and where lines end.
//  Utility: a UTF-8 byte-order mark gives UTF-8, anything else is UTF-16LE (its mark,
//           when present, is skipped). Lines end at LF; CRs directly before it belong
//           to the line end, so CR CR LF reads like CR LF.
//  Tracer:  the byte-order mark chooses UTF-8, UTF-16LE or UTF-16BE; without one the
//           text is 8-bit ("ANSI": UTF-8 where a line is valid UTF-8, else Latin-1).
//           Lines end at CR, LF or CR LF.
enum class QrTextDialect { Utility, Tracer };

struct QrDetectedEncoding {
    QrTextEncoding encoding;
    std::size_t bomBytes;  // bytes of byte-order mark to skip
};

inline constexpr std::uint8_t kQrUtf16LeBom[2] = {0xFF, 0xFE};

// `head` is the start of the file (up to its first three bytes suffice).
QrDetectedEncoding QrDetectEncoding(std::span<const std::uint8_t> head, QrTextDialect dialect);

// The conversions between UTF-8, UTF-16 and Latin-1 are shared with the link library.
using qrplat::CQrUtf16Decoder;
using qrplat::kQrReplacementChar;
using qrplat::QrAppendUtf8;
using qrplat::QrEncodeUtf16Le;
using qrplat::QrIsValidUtf8;
using qrplat::QrLatin1ToUtf8;
using qrplat::QrSanitizeUtf8;
using qrplat::QrUtf16ToUtf8;
using qrplat::QrUtf8ToUtf16;

}  // namespace qr
