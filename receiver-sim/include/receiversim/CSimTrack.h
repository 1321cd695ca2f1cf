#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "receiversim/SimOptions.h"

namespace qrsim {

// The per-second log of the stand-in: where it is on its track and what it measures.
// Lines use the receiver's formats and are written without the locale.
class CSimTrack {
public:
    CSimTrack(const SimTrack& track, std::time_t start);

    // "$GAIN,<gain>,POWER,<dBm>,AGC,<agc>,TIME,<index>" for second `index` (1-based).
    std::string PowerLine(std::int32_t index, double powerDbm, double gainDb, bool agc) const;
    // "$GPRMC,..." for the same second; without a fix its status is V (void).
    std::string GpsSentence(std::int32_t index, bool fix = true) const;
    // A plausible measured level for a second: a slow swell around -45 dBm.
    static double PowerAt(std::int32_t index);

private:
    SimTrack m_Track;
    std::time_t m_Start;
};

}  // namespace qrsim
