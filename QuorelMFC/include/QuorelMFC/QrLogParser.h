// The receiver's per-second log text: power lines and RMC-style GPS sentences.
// Numbers are read without the locale; a number that does not parse reads as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "QuorelMFC/QrLogTypes.h"

namespace qr {

// Fields of a power line ("$GAIN,<offset>,POWER,<dBm>,...,TIME,<index>"). Empty
// fields take no position. A field that is missing leaves its value unset.
struct QrPowerLine {
    std::optional<float> offset;  // field 1
    std::optional<double> value;  // field 3
    std::optional<std::int32_t> index;  // field 7
};

QrPowerLine QrParsePowerLine(std::string_view text);

// Updates `gps` from an RMC-style sentence. Empty fields keep their position: an empty
// latitude or longitude sets it to 0, other empty fields change nothing. The time and
// date are cleared first.
void QrParseGpsSentence(std::string_view text, GpsInfo_t& gps);

// Locale-free number reading: leading blanks and a '+' are allowed, trailing text is
// ignored, and anything that is not a number gives 0.
double QrParseDouble(std::string_view text);
std::int32_t QrParseInt(std::string_view text);

}  // namespace qr
