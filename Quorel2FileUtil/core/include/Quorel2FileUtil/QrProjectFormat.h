// The project file pair: a text project file (.qpj) with a one-line header and a
// power line plus a GPS line per recorded second, and the IQ file (.iqq) of
// interleaved 16-bit little-endian I and Q samples. Every reader and writer of the
// pair takes its constants and its arithmetic from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qr {

struct QrHeaderKey_t {
    std::int32_t nId;
    const char* szName;
};

enum QrHeaderKeyId_e : std::int32_t {
    kQrKeyVersion = 0,
    kQrKeyIqFileName = 1,
    kQrKeyIqRate = 2,
    kQrKeyCenter = 3,
    kQrKeyTracking = 4,
    kQrKeyAgc = 5,
    kQrHeaderKeyCount = 6,
};

// In the order the writers put them.
inline constexpr std::array<QrHeaderKey_t, kQrHeaderKeyCount> kQrHeaderKeys = {{
    {kQrKeyVersion, "$Ver"},
    {kQrKeyIqFileName, "IQ FileName"},
    {kQrKeyIqRate, "IQ Rate"},
    {kQrKeyCenter, "Center"},
    {kQrKeyTracking, "Tracking"},
    {kQrKeyAgc, "AGC"},
}};

inline constexpr std::string_view kQrProjectExtension = "qpj";  // compared exactly
inline constexpr std::string_view kQrProjectSuffix = ".qpj";
inline constexpr std::string_view kQrIqSuffix = ".iqq";
inline constexpr std::int32_t kQrWrittenVersion = 1;
inline constexpr std::int32_t kQrWrittenTracking = 1;

// IQ samples: I then Q, each a signed 16-bit little-endian integer.
inline constexpr std::uint32_t kQrBytesPerSample = 4;
inline constexpr std::uint32_t kQrIqFullScale = 32768;
// Pairs whose IQ file is shorter are not listed.
inline constexpr std::uint64_t kQrMinListedIqBytes = 1048576;

// Power line: $GAIN,<gain>,POWER,<dBm>,<key>,<int>,TIME,<1-based second>
inline constexpr std::string_view kQrPowerTag = "$GAIN";
inline constexpr std::string_view kQrPowerKey = "POWER";
inline constexpr std::string_view kQrTimeKey = "TIME";
inline constexpr std::size_t kQrPowerFieldGain = 1;
inline constexpr std::size_t kQrPowerFieldPower = 3;
inline constexpr std::size_t kQrPowerFieldReceiverKey = 4;
inline constexpr std::size_t kQrPowerFieldReceiverValue = 5;
inline constexpr std::size_t kQrPowerFieldTimeKey = 6;
inline constexpr std::size_t kQrPowerFieldTime = 7;
// GPS line: an NMEA recommended-minimum sentence.
inline constexpr std::string_view kQrGpsTag = "$GPRMC";

// Line 1 as the utility writes it (without the line end):
// $Ver,1,IQ FileName,<iq name>,IQ Rate,<rate>,Center,<centre>,Tracking,1,AGC,<0|1>
std::string QrFormatProjectHeader(std::string_view iqFileName, std::uint32_t iqRate,
                                  std::uint32_t centerFreq, bool agc);

// IQ bytes per second as the utility computes it: 4 x rate in floating point, + 0.5,
// truncated.
std::uint64_t QrIqBytesPerSecond(std::uint32_t iqRate);
// Whole seconds in an IQ file of `iqBytes` (0 for a zero rate).
std::uint64_t QrTotalSeconds(std::uint64_t iqBytes, std::uint32_t iqRate);

struct QrByteRange {
    std::uint64_t start = 0;
    std::uint64_t count = 0;
};
// Bytes of whole seconds from..to (from < to): [4 x rate x from, 4 x rate x to).
QrByteRange QrSecondRangeBytes(std::uint32_t iqRate, std::uint32_t fromSecond, std::uint32_t toSecond);

// The comma-separated fields of a line (no quoting exists).
std::vector<std::string_view> QrSplitFields(std::string_view line);
// The same into a vector the caller keeps, so reading many lines allocates once.
void QrSplitFields(std::string_view line, std::vector<std::string_view>& fields);
// A decimal integer as the C library's atoi reads it: leading white space, an
// optional sign, digits up to the first other character, 0 without digits. Values
// beyond 64 bits saturate instead of wrapping.
std::int64_t QrParseDecimal(std::string_view text);
std::string QrFormatDecimal(std::int64_t value);

// A name that may be joined to a folder: not empty, no folder separator, no drive
// colon, no "..", no wildcard, no control character.
bool QrIsPlainFileName(std::string_view name);
// A name the utility may create and write into a header: plain, and free of the
// comma (the header's separator) and of the characters receiver drives refuse.
bool QrIsWritableFileName(std::string_view name);

}  // namespace qr
