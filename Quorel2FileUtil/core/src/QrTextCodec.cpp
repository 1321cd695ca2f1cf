/*
 * Picks a text encoding from a file's first bytes and returns how many BOM bytes to skip.
 */
#include "Quorel2FileUtil/QrTextCodec.h"

namespace qr {

QrDetectedEncoding QrDetectEncoding(std::span<const std::uint8_t> head, QrTextDialect dialect) {
    const auto starts = [&](std::initializer_list<std::uint8_t> bom) {
        if (head.size() < bom.size()) return false;
        std::size_t i = 0;
        for (auto b : bom) {
            if (head[i++] != b) return false;
        }
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF})) return {QrTextEncoding::Utf8, 3};
    if (starts({0xFF, 0xFE})) return {QrTextEncoding::Utf16Le, 2};
    // A UTF-8 or UTF-16LE BOM wins in any dialect. Without one, the Utility dialect assumes
    // UTF-16LE, so only the other dialects check for a big-endian BOM or fall back to Ansi.
    if (dialect == QrTextDialect::Utility) return {QrTextEncoding::Utf16Le, 0};
    if (starts({0xFE, 0xFF})) return {QrTextEncoding::Utf16Be, 2};
    return {QrTextEncoding::Ansi, 0};
}

}  // namespace qr
