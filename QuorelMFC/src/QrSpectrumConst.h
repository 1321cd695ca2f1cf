// Numbers shared by the spectrum chain, the RF-trigger checks and the full-band sweep.
#pragma once

#include <chrono>
#include <cstdint>

namespace qr {

// First-generation capture sample rates by `RecordBW`.
inline constexpr std::uint32_t kGen1RateNarrowHz = 10'000'000;
inline constexpr std::uint32_t kGen1RateWideHz = 30'000'000;
inline constexpr std::uint32_t kGen1RecordBWWide = 1;

// A bin with no energy at all (whose logarithm has no finite value) reads this level
// before the corrections, so that one silent frame cannot hold an exponential average
// at minus infinity. Weak bins keep their own level, however far below it.
inline constexpr double kSilentLevelDB = -200.0;
// What the full-band display shows where no step has been placed yet.
inline constexpr double kFullBandEmptyDBm = -200.0;

// Full-band tiles of the second generation: byte 2 of `PumpVer` from 2 on means 56 MHz.
inline constexpr std::uint32_t kFullBandTile48Hz = 48'000'000;
inline constexpr std::uint32_t kFullBandTile56Hz = 56'000'000;
inline constexpr std::uint8_t kPumpVerTile56 = 2;
inline constexpr std::size_t kPumpVerTileByte = 2;
// First-generation sweeps: steps by capture span.
inline constexpr std::int32_t kGen1FullBandStepsWide = 40;
inline constexpr std::int32_t kGen1FullBandSteps = 120;

// Run states in which a pending unit change is applied to the capture and play streams.
inline constexpr std::uint32_t kRunStateRecording = 2;
inline constexpr std::uint32_t kRunStatePreview = 5;
inline constexpr std::uint32_t kRunStatePlaying = 8;

// Pause before an RBW re-plan of the live stream; re-plans follow setting changes only.
inline constexpr auto kReplanSettleDelay = std::chrono::milliseconds(100);

}  // namespace qr
