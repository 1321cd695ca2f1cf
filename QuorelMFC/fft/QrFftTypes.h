// Enumerations and limits shared by the FFT engine and its callers (the link's
// spectrum chain and the file utility's preview).
#pragma once

#include <cstdint>

namespace qr {

// Window applied to a frame before the transform.
enum WINDOW_TYPE_e : std::int32_t {
    WINDOW_BLACKMAN = 0,
    WINDOW_FLATTOP = 1,
};

// Power unit of the spectrum; the engine keeps the active one and its dB offset.
enum Power_Unit_dB_e : std::int32_t {
    POWER_UNIT_DBM = 0,
    POWER_UNIT_DBMV = 1,
    POWER_UNIT_DBUV = 2,
};

// Resolution-bandwidth index; the point count follows from it and the sample rate.
enum _QrResBWType_e : std::int32_t {
    QR_RBW_3KHZ = 0,
    QR_RBW_5KHZ = 1,
    QR_RBW_10KHZ = 2,
    QR_RBW_20KHZ = 3,
};

// Which program the engine serves: the link library, or the file utility, whose
// point count maps unknown RBW indexes to the 3 kHz one and which has neither the
// HD Radio path nor the 4 kHz plan.
enum class CFftVariant : std::int32_t {
    Link = 0,
    FileUtil = 1,
};

// The largest point count the engine's window table and buffer hold.
inline constexpr std::int32_t kFftMaxPoints = 30720;

// dB subtracted from every bin for the window's loss.
inline constexpr double kBlackmanCorrDB = 11.5;
inline constexpr double kFlatTopCorrDB = 5.8;

// dB added to a dBm value to express it in the unit.
inline constexpr std::int32_t kUnitOffsetDBm = 0;
inline constexpr std::int32_t kUnitOffsetDBmV = 47;
inline constexpr std::int32_t kUnitOffsetDBuV = 107;

}  // namespace qr
