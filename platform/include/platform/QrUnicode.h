// Conversions between UTF-8 (the form text takes inside the programs), UTF-16 (the
// receiver's payloads and the project files) and Latin-1 (ANSI fields). Invalid input
// becomes U+FFFD; nothing reads past the text given.
#pragma once

#include <string>
#include <string_view>

namespace qrplat {

inline constexpr char32_t kQrReplacementChar = 0xFFFD;

void QrAppendUtf8(std::string& out, char32_t cp);
bool QrIsValidUtf8(std::string_view bytes);
// Invalid sequences become U+FFFD.
std::string QrSanitizeUtf8(std::string_view bytes);
std::string QrLatin1ToUtf8(std::string_view bytes);
// UTF-8 to UTF-16LE bytes, without byte-order mark.
std::string QrEncodeUtf16Le(std::string_view utf8);
std::u16string QrUtf8ToUtf16(std::string_view utf8);
std::string QrUtf16ToUtf8(std::u16string_view text);

}  // namespace qrplat
