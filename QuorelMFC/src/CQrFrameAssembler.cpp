/*
 * Copies fixed-size fragments of one frame into a caller's buffer, at the place each fragment
 * number gives, and tells whether the frame arrived whole and in order. Call Begin before each
 * frame; Add then returns Stored until frameBytes have been counted.
 */
#include "QuorelMFC/CQrFrameAssembler.h"

#include <algorithm>

namespace qr {

void CQrFrameAssembler::Begin() {
    m_InSequence = true;
    m_Count = 0;
}

CQrFrameAssembler::Step CQrFrameAssembler::Add(std::uint32_t fragment,
                                                 std::span<const std::uint8_t, kFragmentBytes> payload,
                                                 std::size_t frameBytes, std::span<std::uint8_t> half) {
    if (!IsFirst(fragment) && fragment != m_Previous + 1) m_InSequence = false;
    // The network never chooses where the library writes.
    const std::size_t places = half.size() / kFragmentBytes;
    if (fragment < kFirstFragment || fragment - kFirstFragment >= places) {
        m_InSequence = false;
        return Step::Ignored;
    }
    // Once the frame is full, further fragments are ignored until the next Begin.
    if (m_Count >= frameBytes) return Step::Ignored;
    std::copy(payload.begin(), payload.end(), half.begin() + (fragment - kFirstFragment) * kFragmentBytes);
    m_Previous = fragment;
    m_Count += kFragmentBytes;
    if (m_Count < frameBytes) return Step::Stored;
    // Discarded means enough bytes arrived but some fragment broke the order or was out of range,
    // so the buffer may hold mixed frames.
    return m_InSequence ? Step::Complete : Step::Discarded;
}

}  // namespace qr
