#pragma once

#include <string>
#include <string_view>

#include "GraphDesign.h"

namespace dravin {

// Reads the graph design format (.dgd): a small text file of sections
//
//   # comment
//   [graph]        style, layout and the starting values of both records
//   [colors]       the eleven colour words, 8 hex digits each
//   [text <id>]    one text item
//
// with one "key = value" per line. Numbers are read without the locale. Anything the
// reader does not know is an error, so a typo in a shipped file cannot pass unnoticed.
class DesignFileReader {
public:
    // The largest design file read; ours are a few kilobytes.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // Parses text on top of `design` (normally DefaultGraphDesign()). On failure returns
    // false with "line N: reason" in error, and `design` is left unchanged.
    static bool Parse(std::string_view text, GraphDesign& design, std::string& error);

    // Reads and parses a file; false when it cannot be read or parsed.
    static bool ReadFile(const std::string& path, GraphDesign& design, std::string& error);
};

}  // namespace dravin
