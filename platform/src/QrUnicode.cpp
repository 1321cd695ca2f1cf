/*
 * Validates, repairs and converts UTF-8 to and from Latin-1 bytes, UTF-16 code units and UTF-16LE
 * bytes. DecodeUtf8At is strict: overlong forms, surrogates, values past U+10FFFF and truncated
 * sequences are rejected. ForEachCodePoint turns each rejected byte into one replacement character
 * and moves on by one byte; all encoding goes through QrAppendUtf8 or ToUtf16Units. UTF-16 to
 * UTF-8 reuses the streaming decoder, fed two bytes per unit.
 */
#include "platform/QrUnicode.h"

#include "platform/CQrUtf16Decoder.h"

namespace qrplat {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateLast = 0xDFFF;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at `pos`; returns its length, or 0 when it is invalid.
std::size_t DecodeUtf8At(std::string_view s, std::size_t pos, char32_t& cp) {
    // pos must be below s.size(); each caller's loop condition ensures this.
    const auto c0 = static_cast<unsigned char>(s[pos]);
    std::size_t len = 0;
    char32_t min = 0;
    if (c0 < 0x80) {
        cp = c0;
        return 1;
    } else if ((c0 & 0xE0) == 0xC0) {
        len = 2;
        cp = c0 & 0x1F;
        // min rejects overlong forms: C0 80 decodes to 0, below 0x80, so it returns 0.
        min = 0x80;
    } else if ((c0 & 0xF0) == 0xE0) {
        len = 3;
        cp = c0 & 0x0F;
        min = 0x800;
    } else if ((c0 & 0xF8) == 0xF0) {
        len = 4;
        cp = c0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of input is invalid.
    if (pos + len > s.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto c = static_cast<unsigned char>(s[pos + i]);
        if (!IsContinuation(c)) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > kMaxCodePoint || (cp >= kSurrogateFirst && cp <= kSurrogateLast)) return 0;
    return len;
}

template <typename Fn>
void ForEachCodePoint(std::string_view utf8, Fn fn) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8At(utf8, pos, cp);
        if (len == 0) {
            fn(kQrReplacementChar);
            // Only the lead byte is consumed, so the following bytes are decoded afresh. Example:
            // a trailing E2 82 yields two replacements, since 0x82 alone is not a valid lead.
            ++pos;
        } else {
            fn(cp);
            pos += len;
        }
    }
}

template <typename Fn>
void ToUtf16Units(char32_t cp, Fn fn) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        // Example: 0x1F600 minus 0x10000 is 0xF600, giving D800+0x3D = D83D and DC00+0x200 = DE00.
        fn(static_cast<char16_t>(0xD800 + (cp >> 10)));
        fn(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        fn(static_cast<char16_t>(cp));
    }
}

}  // namespace

void QrAppendUtf8(std::string& out, char32_t cp) {
    // Out-of-range values and surrogates are written as the replacement character instead.
    if (cp > kMaxCodePoint || (cp >= kSurrogateFirst && cp <= kSurrogateLast)) cp = kQrReplacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool QrIsValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8At(bytes, pos, cp);
        if (len == 0) return false;
        pos += len;
    }
    return true;
}

std::string QrSanitizeUtf8(std::string_view bytes) {
    // Valid input is returned unchanged as a copy.
    if (QrIsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    ForEachCodePoint(bytes, [&](char32_t cp) { QrAppendUtf8(out, cp); });
    return out;
}

std::string QrLatin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // The cast to unsigned char makes bytes 0x80 to 0xFF the code points U+0080 to U+00FF; each
    // takes two UTF-8 bytes, hence the doubled reserve.
    for (char c : bytes) QrAppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string QrEncodeUtf16Le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    ForEachCodePoint(utf8, [&](char32_t cp) {
        ToUtf16Units(cp, [&](char16_t u) {
            // Low byte first, as little-endian requires.
            out.push_back(static_cast<char>(u & 0xFF));
            out.push_back(static_cast<char>(u >> 8));
        });
    });
    return out;
}

std::u16string QrUtf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // The UTF-16 unit count never exceeds the UTF-8 byte count, so this reserve is enough.
    out.reserve(utf8.size());
    ForEachCodePoint(utf8, [&](char32_t cp) { ToUtf16Units(cp, [&](char16_t u) { out.push_back(u); }); });
    return out;
}

std::string QrUtf16ToUtf8(std::u16string_view text) {
    std::string out;
    CQrUtf16Decoder decoder;
    std::uint8_t pair[2];
    for (char16_t u : text) {
        // Each unit is handed to the decoder as low byte, then high byte.
        pair[0] = static_cast<std::uint8_t>(u & 0xFF);
        pair[1] = static_cast<std::uint8_t>(u >> 8);
        decoder.Feed(pair, out);
    }
    // A trailing unpaired high surrogate still held by the decoder becomes a replacement character
    // here.
    decoder.Finish(out);
    return out;
}

}  // namespace qrplat
