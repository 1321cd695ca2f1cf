/*
 * Packs and unpacks fixed-size little-endian records: folder, file and event list entries, the
 * event-storage status block, and the list, black-box parameter and black-box event requests. Each
 * encoder starts from a zeroed record and writes every field at its offset constant, so unwritten
 * bytes and text terminators stay zero. Names go in as UTF-16LE through PutText, which refuses
 * text that does not fit, and notes through PutTextCut, which shortens them. The malformed flag
 * swaps in unterminated repeated names and all-ones counts.
 */
#include "receiversim/SimRecords.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrText.h"

namespace qrsim {
namespace {

constexpr std::uint64_t kFileTimeEpochOffset = 11'644'473'600;  // seconds from 1601 to 1970
constexpr std::uint64_t kFileTimeTicksPerSecond = 10'000'000;
constexpr std::size_t kStampWords = 4;

// UTF-16 units of `text` (without terminator).
std::vector<std::uint8_t> Units(std::string_view text) { return qr::QrUtf8ToUtf16Le(text, false); }

// Writes `text` into a field of `units` UTF-16 units. False when it does not fit with its
// terminator. `unterminated` repeats the text over the whole field instead.
bool PutText(std::uint8_t* field, std::size_t units, std::string_view text, bool unterminated) {
    // An empty text becomes "?" so the repeat loop always has bytes to cycle; the terminated path
    // still checks the original empty text next and writes nothing for it.
    const std::vector<std::uint8_t> bytes = Units(text.empty() ? std::string_view("?") : text);
    if (unterminated) {
        // Fills all 2*units bytes and stops the repeat wherever it ends: "AB" in a 3-unit field
        // gives A B A with no zero unit.
        for (std::size_t i = 0; i < 2 * units; ++i) field[i] = bytes[i % bytes.size()];
        return true;
    }
    if (text.empty()) return true;
    // Needs room for the text plus a two-byte terminator, so a 32-unit field takes at most 31
    // units; the terminator is the zero the record started with.
    if (bytes.size() + 2 > 2 * units) return false;
    std::memcpy(field, bytes.data(), bytes.size());
    return true;
}

// Cuts text to whole UTF-16 units that fit with a terminator, never inside a pair.
void PutTextCut(std::uint8_t* field, std::size_t units, std::string_view text) {
    std::vector<std::uint8_t> bytes = Units(text);
    // Keeps the last unit free for the terminator: 10 units of text in an 8-unit field keep 7
    // units, 14 bytes.
    std::size_t keep = std::min(bytes.size(), 2 * (units - 1));
    // Only a cut text can split a pair; if the kept part ends on a high surrogate, that unit is
    // dropped too.
    if (keep >= 2 && keep < bytes.size()) {
        const std::uint16_t last = qr::GetLE16(bytes.data() + keep - 2);
        if (last >= 0xD800 && last <= 0xDBFF) keep -= 2;  // a high surrogate without its partner
    }
    if (keep > 0) std::memcpy(field, bytes.data(), keep);
}

}  // namespace

SimListRequest DecodeListRequest(std::span<const std::uint8_t> payload) {
    SimListRequest r;
    if (payload.size() >= 4) r.treeItem = qr::GetLE32(payload.data());
    // Short payloads keep the defaults; the path runs to the payload's end but never past
    // kListRequestSize.
    if (payload.size() > kListRequestPathOffset) {
        const std::size_t n = std::min(payload.size(), kListRequestSize) - kListRequestPathOffset;
        r.path = qr::QrUtf16LeToUtf8(payload.subspan(kListRequestPathOffset, n));
    }
    return r;
}

std::optional<SimFolderRecord> EncodeFolderRecord(std::uint32_t parent, std::string_view name, bool unterminated) {
    SimFolderRecord r{};
    qr::PutLE32(r.data(), parent);
    // A name that does not fit gives no record rather than a shortened one.
    if (!PutText(r.data() + kFolderNameOffset, kFolderNameUnits, name, unterminated)) return std::nullopt;
    return r;
}

std::optional<SimFileRecord> EncodeFileRecord(const SimFileInfo& info, bool malformed) {
    SimFileRecord r{};
    if (!PutText(r.data() + kFileNameOffset, kFileNameUnits, info.name, malformed)) return std::nullopt;
    qr::PutLE64(r.data() + kFileSizeOffset, malformed ? ~std::uint64_t{0} : info.sizeBytes);
    qr::PutLE32(r.data() + kFileRateOffset, info.iqRate);
    qr::PutLE32(r.data() + kFileBandOffset, malformed ? 0xFFFFFFFFu : info.bandType);
    qr::PutLE32(r.data() + kFileCenterOffset, info.centerHz);
    qr::PutLE32(r.data() + kFileSecondsOffset, malformed ? 0xFFFFFFFFu : info.seconds);
    qr::PutLE32(r.data() + kFileAgcOffset, info.agc);
    qr::PutLE64(r.data() + kFileTimeOffset, info.fileTime);
    // Malformed records carry the name repeated through the note field as well.
    if (malformed) {
        PutText(r.data() + kFileNoteOffset, kFileNoteUnits, info.name, true);
    } else {
        PutTextCut(r.data() + kFileNoteOffset, kFileNoteUnits, info.note);
    }
    return r;
}

// Reads the local clock's fields back as if they were UTC: at UTC+2, Unix 0 gives wall 7200, so
// (7200 + 11644473600) * 10^7 ticks; 0 means failure or a time before 1601.
std::uint64_t SimFileTimeOfLocal(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return 0;
    const std::int64_t wall = static_cast<std::int64_t>(timegm(&local));
    if (wall < -static_cast<std::int64_t>(kFileTimeEpochOffset)) return 0;
    return (static_cast<std::uint64_t>(wall + static_cast<std::int64_t>(kFileTimeEpochOffset))) *
           kFileTimeTicksPerSecond;
}

std::optional<SimEventRecord> EncodeEventRecord(std::uint32_t index, std::uint32_t type, std::uint64_t fileTime,
                                                std::string_view name, bool malformed) {
    SimEventRecord r{};
    qr::PutLE32(r.data() + kEventIndexOffset, index);
    qr::PutLE32(r.data() + kEventTypeOffset, type);
    qr::PutLE64(r.data() + kEventTimeOffset, fileTime);
    if (!PutText(r.data() + kEventNameOffset, kEventNameUnits, name, malformed)) return std::nullopt;
    return r;
}

std::optional<SimBBRecParam> DecodeBBRecParam(std::span<const std::uint8_t> payload) {
    if (payload.size() < kBBRecParamSize) return std::nullopt;
    return SimBBRecParam{qr::GetLE32(payload.data()), qr::GetLE32(payload.data() + 4)};
}

std::optional<SimBBRecEvent> DecodeBBRecEvent(std::span<const std::uint8_t> payload) {
    if (payload.size() < kBBRecEventSize) return std::nullopt;
    SimBBRecEvent e;
    e.type = qr::GetLE32(payload.data());
    // Only the first stamp word is read, as the unit; the assert keeps the three doubles right
    // after the four stamp words.
    e.unit = qr::GetLE32(payload.data() + kBBRecEventStampOffset);
    for (std::size_t i = 0; i < 3; ++i) e.values[i] = qr::GetLEDouble(payload.data() + kBBRecEventValuesOffset + 8 * i);
    static_assert(kBBRecEventStampOffset + kStampWords * 4 == kBBRecEventValuesOffset);
    return e;
}

std::array<std::uint8_t, qr::kEvtStatusSize> EncodeEvtStatus(const SimEvtStatus& s) {
    std::array<std::uint8_t, qr::kEvtStatusSize> r{};
    // Seven 64-bit words at bytes 0..55 in this order, then three 32-bit counts at 56..67; the
    // rest stays zero.
    const std::uint64_t words[] = {s.total,     s.free,      s.used,           s.foreverUsed,
                                   s.eventUsed, s.foreverAvailable, s.eventAvailable};
    std::size_t at = 0;
    for (std::uint64_t w : words) {
        qr::PutLE64(r.data() + at, w);
        at += 8;
    }
    for (std::uint32_t w : {s.foreverFiles, s.eventIqFiles, s.eventFiles}) {
        qr::PutLE32(r.data() + at, w);
        at += 4;
    }
    return r;
}

}  // namespace qrsim
