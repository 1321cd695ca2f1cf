// The text the value editor starts with when a key is pressed on a spectrum text:
// by generation, key, item, operating mode and the receiver's state. No text means
// no editor opens.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace qrex {

struct ValueEntryState {
    bool second = false;          // second-generation receiver
    std::int32_t mode = 1;        // RecordPlayMode
    std::uint32_t systemMode = 0;
    bool agcOn = false;
    bool recording = false;       // RunState 2
    std::uint32_t catalog = 0;    // ProductCatalog
    std::uint32_t recordFreq = 0, playFreq = 0, iqRate = 0;
};

// Keys: 13 Enter, 48..57 digits, 107 and 187 plus, 109 and 189 minus.
std::optional<QString> ValueEntryInitialText(const ValueEntryState& s, int key, int item);
// A frequency in Hz as MHz with six decimals.
QString FrequencyText(std::uint32_t hz);

}  // namespace qrex
