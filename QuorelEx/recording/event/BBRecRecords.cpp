/*
 * Packs the parameter and event command payloads into fixed little-endian byte arrays, and unpacks
 * the ring and saved-event reports that the link's update context keeps as raw bytes plus one
 * word. Each encoder starts from a zero-filled array, so any byte it does not write goes out as 0.
 */
#include "event/BBRecRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "QuorelMFC/QrBytes.h"

namespace qrrec {

static_assert(kBBRecParamSize == 2 * sizeof(std::uint32_t));
// 56 bytes: type 4, reserved 4, frame stamp 16, three doubles 24 and a trailing reserved 8.
static_assert(kBBRecEventRequestSize == 4 + 4 + 16 + 3 * 8 + 8);

std::array<std::uint8_t, kBBRecParamSize> EncodeBBRecParam(const BBRecParam_t& p) {
    std::array<std::uint8_t, kBBRecParamSize> b{};
    qr::PutLE32(b.data(), p.UnitSeconds);
    qr::PutLE32(b.data() + 4, p.KeepUnits);
    return b;
}

std::array<std::uint8_t, kBBRecEventRequestSize> EncodeBBRecEventRequest(const BBRecEventRequest_t& r) {
    std::array<std::uint8_t, kBBRecEventRequestSize> b{};
    qr::PutLE32(b.data(), r.Type);
    qr::PutLE32(b.data() + 4, 0);
    std::copy(r.FrameTime.begin(), r.FrameTime.end(), b.begin() + 8);
    // Each double goes out as its raw bit pattern through std::bit_cast, written as a
    // little-endian 64-bit word at offsets 24, 32 and 40.
    for (int i = 0; i < 3; ++i) qr::PutLE64(b.data() + 24 + 8 * i, std::bit_cast<std::uint64_t>(r.Value[i]));
    qr::PutLE64(b.data() + 48, 0);
    return b;
}

std::uint32_t FrameTimeUnit(const std::array<std::uint8_t, 16>& frameTime) { return qr::GetLE32(frameTime.data()); }

BBRecRing_t ReadBBRecRing(const qr::QrUpdateCtx_t& u) {
    BBRecRing_t r;
    // The current unit and the unit count are the first two words of Time; the recorded count
    // comes from the separate Value word.
    r.Current = qr::GetLE32(u.BBRecRing.Time.data());
    r.Count = qr::GetLE32(u.BBRecRing.Time.data() + 4);
    r.Recorded = u.BBRecRing.Value;
    return r;
}

BBRecEvent_t ReadBBRecEvent(const qr::QrUpdateCtx_t& u) {
    // Words 0..3 in the 16 bytes, 4..5 in the 8 that follow, 6 in the last word.
    std::array<std::uint32_t, 2 + kBBRecMaxSavedUnits> w{};
    for (int i = 0; i < 4; ++i) w[i] = qr::GetLE32(u.BBRecEvent.Time.data() + 4 * i);
    for (int i = 0; i < 2; ++i) w[4 + i] = qr::GetLE32(u.BBRecEvent.Extra.data() + 4 * i);
    w[6] = u.BBRecEvent.Value;
    BBRecEvent_t e;
    e.Index = w[0];
    e.Count = w[1];
    // w[2..6] fill the five Units slots: three words from Time, two from Extra, then Value.
    std::copy(w.begin() + 2, w.end(), e.Units.begin());
    return e;
}

}  // namespace qrrec
