// Puts the 1024-byte fragments of one stream frame back together in one half of the
// frame buffer. Fragments are numbered from 5; a frame counts only when its
// fragments came in order without a gap, and the next frame goes to the other half.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qr {

class CQrFrameAssembler {
public:
    static constexpr std::uint32_t kFirstFragment = 5;
    static constexpr std::size_t kFragmentBytes = 1024;

    enum class Step {
        Ignored,    // nothing stored: a frame already full, or a number the half cannot hold
        Stored,     // stored; the frame still needs more
        Complete,   // the frame is whole and in order: convert the current half
        Discarded,  // the frame is full but a fragment was lost, repeated or out of order
    };

    static bool IsFirst(std::uint32_t fragment) { return fragment == kFirstFragment; }

    // Starts a frame; the owner applies its frame-start settings after this and
    // before it adds the first fragment.
    void Begin();

    // Stores one fragment's 1024 bytes into `half` at its place. `frameBytes` is the
    // size of a whole frame; a number below 5 or a place outside `half` is never
    // written and breaks the sequence.
    Step Add(std::uint32_t fragment, std::span<const std::uint8_t, kFragmentBytes> payload,
             std::size_t frameBytes, std::span<std::uint8_t> half);

    // The half the current frame goes to; NextHalf after a complete frame.
    int Half() const { return m_Half; }
    void NextHalf() { m_Half ^= 1; }

private:
    int m_Half = 0;
    std::size_t m_Count = 0;        // bytes stored for the current frame
    std::uint32_t m_Previous = 0;   // number of the last stored fragment
    bool m_InSequence = false;      // no gap, repeat or reordering since the first fragment
};

}  // namespace qr
