#pragma once

#include <string>
#include <string_view>

#include "GraphDesign.h"

namespace dravin {

// The shipped design files: built into the library, so that a graph whose file is
// missing still has its texts and a sane x unit, and found on disk next to the library
// or the program (never in the working directory).
class DesignCatalog {
public:
    // The built-in text of one of the five shipped files; empty for any other name.
    static std::string_view BuiltInText(std::string_view fileName);
    // The design an instance starts with: Spectrum, Power, GPS or IQData.
    static GraphDesign ForInstance(int index);
    // The built-in design of a shipped file name, or false.
    static bool BuiltIn(std::string_view fileName, GraphDesign& out);
    // The path to read for a design name: an absolute path as given; a plain name looked
    // up beside the library, then beside the program. Empty when the name is not a plain
    // name or no such file exists.
    static std::string Locate(std::string_view name);
    // A plain file name: no folder separators, not "." or "..".
    static bool IsPlainName(std::string_view name);
};

}  // namespace dravin
