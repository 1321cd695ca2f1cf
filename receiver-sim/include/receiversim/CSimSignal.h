#pragma once

#include <cstdint>
#include <vector>

#include "receiversim/SimOptions.h"

namespace qrsim {

// Sample frames of seeded noise, tones and one channel. A small bank of frames is
// made once per point count and rate and then cycled, so streaming stays cheap.
class CSimSignal {
public:
    static constexpr int kBankFrames = 4;

    explicit CSimSignal(const SimOptions& options);

    // Interleaved little-endian I/Q, 4 x n bytes; empty when n is out of range.
    const std::vector<std::uint8_t>& NextFrame(std::int32_t n, double rate);
    // IQ bytes that repeat to make a recording's seconds at `rate`: a few frames of the
    // same signal, made once per rate.
    const std::vector<std::uint8_t>& IqPattern(double rate);
    // Every I sample at full scale, for overload checks.
    static std::vector<std::uint8_t> OverloadFrame(std::int32_t n);

private:
    void Build(std::int32_t n, double rate);

    SimOptions m_Options;
    std::int32_t m_N = 0;
    double m_Rate = 0;
    std::vector<std::vector<std::uint8_t>> m_Bank;
    std::size_t m_Next = 0;
    double m_PatternRate = 0;
    std::vector<std::uint8_t> m_Pattern;
};


}  // namespace qrsim
