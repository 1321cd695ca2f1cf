// Whether this program can work with a receiver: its software, pump and DSP versions
// against the minima of its model. Versions are "a.b.c.d" texts, highest number first,
// and compare number by number (2.1.10.0 is newer than 2.1.2.1).
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace qrex {

using ReceiverVersion = std::array<int, 4>;

// The four numbers of a version text; nothing when the text is not four numbers.
std::optional<ReceiverVersion> ParseReceiverVersion(const QString& text);
// "%d.%d.%d.%d" of a version field as the receiver stores it (lowest byte first).
QString ReceiverVersionText(const std::uint8_t field[4]);

// The message that refuses the receiver, or nothing when it may be connected.
std::optional<QString> CheckReceiverVersions(std::uint32_t model, const QString& swVer, const QString& pumpVer,
                                             const QString& dspVer);

}  // namespace qrex
