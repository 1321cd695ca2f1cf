/*
 * Turns the receiver's raw event-drive status into fields and log lines, sizes the bytes an event
 * needs, and works out the shortfall. It also formats and parses decimals without the locale for
 * the event and RF-trigger dialogs. ReadEvtStatus feeds both the disk status lines and the room
 * and shortfall checks, while the decimal helpers back the dialogs' numeric fields and the power
 * event reason.
 */
#include "event/EventLogText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "QuorelMFC/QrBytes.h"

namespace qrrec {
namespace {

constexpr std::uint64_t kBytesPerSample = 4;  // I and Q, 16 bits each
constexpr std::uint64_t kShortfallWrap = std::uint64_t{1} << 31;
constexpr int kTmYearBase = 1900;

std::string Num(std::uint64_t v) { return std::to_string(v); }

}  // namespace

// Fixed little-endian layout: seven 64-bit counters at offsets 0 to 48, then three 32-bit file
// counts at 56, 60 and 64. The read spans 68 bytes, so kEvtStatusSize must be at least that.
EvtStatus_t ReadEvtStatus(const std::array<std::uint8_t, qr::kEvtStatusSize>& bytes) {
    const std::uint8_t* b = bytes.data();
    EvtStatus_t s;
    s.total = qr::GetLE64(b);
    s.free = qr::GetLE64(b + 8);
    s.used = qr::GetLE64(b + 16);
    s.foreverUsed = qr::GetLE64(b + 24);
    s.eventUsed = qr::GetLE64(b + 32);
    s.foreverAvailable = qr::GetLE64(b + 40);
    s.eventAvailable = qr::GetLE64(b + 48);
    s.foreverIqFiles = qr::GetLE32(b + 56);
    s.eventIqFiles = qr::GetLE32(b + 60);
    s.eventFiles = qr::GetLE32(b + 64);
    return s;
}

std::string EventLogPrefix(const std::tm& t) {
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections. The buffer leaves room
    // beyond the 21 characters for out-of-range fields.
    std::snprintf(text, sizeof text, "[%04d-%02d-%02d %02d:%02d:%02d]", t.tm_year + kTmYearBase, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::vector<std::string> DiskStatusLines(const EvtStatus_t& s) {
    return {"\r\n",
            "Total:" + Num(s.total),
            "Free:" + Num(s.free),
            "Used:" + Num(s.used),
            "\r\n",
            "RecordForever Used:" + Num(s.foreverUsed),
            "RecordForever Available:" + Num(s.foreverAvailable),
            "RecordForever iqq:" + Num(s.foreverIqFiles) + " Files",
            "\r\n",
            "RecordEvent Used:" + Num(s.eventUsed),
            "RecordEvent Available:" + Num(s.eventAvailable),
            "FrecordEvent iqq:" + Num(s.eventIqFiles) + " Files",
            "FrecordEvent qev:" + Num(s.eventFiles) + " Files",
            "\r\n"};
}

std::uint64_t EventRequiredBytes(std::uint32_t secondsPerFile, std::uint32_t iqRate, std::uint32_t keepFiles) {
    // The first operand is widened, so the product is computed in 64 bits. Example: 60 s ×
    // 10,000,000 × 4 × 5 files = 12,000,000,000 bytes.
    return std::uint64_t{secondsPerFile} * iqRate * kBytesPerSample * keepFiles;
}

bool EventHasRoom(std::uint64_t required, const EvtStatus_t& s) { return s.eventAvailable >= required; }

std::uint64_t EventShortfallBytes(std::uint64_t required, const EvtStatus_t& s) {
    std::uint64_t usable = s.free + s.foreverUsed + s.eventUsed;
    // A usable sum above 2^31 has 2^31 taken off once. The shortfall is twice the requirement less
    // what is usable, or 0 when that suffices. Example: required 100 and usable 150 give 50.
    if (usable > kShortfallWrap) usable -= kShortfallWrap;
    const std::uint64_t needed = 2 * required;
    return needed > usable ? needed - usable : 0;
}

std::string FormatOneDecimal(double value) {
    // Non-finite values return fixed words. Others go through to_chars, which ignores the locale,
    // so the point is always '.'.
    if (!std::isfinite(value)) return value > 0 ? "inf" : value < 0 ? "-inf" : "nan";
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    std::string out(text, r.ptr);
    return out;
}

double ParseDecimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // A parse failure, an out-of-range number or a non-finite result all give 0.
    return r.ec == std::errc() && std::isfinite(value) ? value : 0;
}

std::string PowerEventReason(double current, double minimum, double maximum) {
    return "event_is_power:" + FormatOneDecimal(current) + "(" + FormatOneDecimal(minimum) + "~" +
           FormatOneDecimal(maximum) + ")";
}

}  // namespace qrrec
