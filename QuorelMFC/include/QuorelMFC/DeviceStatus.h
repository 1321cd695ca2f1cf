// The receiver's 216-byte status record: the payload of the discovery and connect
// replies and the live settings record of the control context.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qr {

inline constexpr std::size_t kDeviceStatusSize = 216;
inline constexpr std::size_t kDeviceNameSize = 10;

// The receiver's run states (`DeviceStatus_t::RunState`), as its replies set them.
enum RunState_e : std::uint32_t {
    RUN_UNKNOWN = 0,          // after a connect, until the receiver reports
    RUN_RECORDING = 2,
    RUN_RECORD_STOPPED = 3,   // until the record-end report
    RUN_PREVIEW = 5,          // capture, not recording
    RUN_STATE6 = 6,
    RUN_PLAYING = 8,
    RUN_PLAY_STOPPED = 9,
    RUN_PAUSED = 10,
    RUN_FILE_OPENED = 13,
};

struct DeviceStatus_t {
    std::uint32_t RecordFreq;        //   0 capture centre frequency, Hz
    std::int16_t RecordRange;        //   4 tenths of dBm
    std::uint8_t Reserved6[2];       //   6
    std::uint32_t RecordPreAmp;      //   8
    std::uint32_t RecordBW;          //  12 0 = 10 MHz rate, 1 = 30 MHz (first generation)
    std::uint32_t RecordPlayBack;    //  16
    std::uint32_t RecordAGCEnb;      //  20
    std::uint32_t RecordAGCSpeed;    //  24 ms
    std::uint32_t PlayFreq;          //  28 Hz
    std::int16_t PlayGain;           //  32 tenths of dB
    std::uint8_t Reserved34[2];      //  34
    std::uint32_t PlayBW;            //  36
    std::uint32_t PlayIQRate;        //  40 Hz
    std::uint32_t PlayRepeat[3];     //  44 total seconds of the open file, from, to
    std::uint32_t PlaySpectInv;      //  56
    std::uint32_t SystemRef10MHz;    //  60
    std::uint32_t SystemTrigger;     //  64
    std::uint32_t RecordStorage;     //  68
    std::uint32_t RecordDrive;       //  72 drive letter A + index
    std::uint32_t RunState;          //  76
    std::uint8_t Reserved80[16];     //  80
    std::uint32_t Lock;              //  96
    std::uint32_t SourceIP;          // 100 network byte order, filled in by the host
    std::uint8_t HwVer[4];           // 104 shown highest byte first
    std::uint32_t DataRate;          // 108
    char DeviceName[kDeviceNameSize];  // 112 ANSI, NUL-terminated
    std::uint8_t Reserved122[2];     // 122
    std::uint32_t StatusWord;        // 124
    std::uint8_t Reserved128[8];     // 128
    float RecordCalDBm;              // 136
    float PlayCalDBm;                // 140
    std::uint8_t SwVer[4];           // 144
    std::uint32_t ViewerResBW;       // 148 RBW index
    std::uint32_t RecordStopType;    // 152
    std::uint32_t RecordStopTime;    // 156 seconds
    std::uint32_t UpdateSpeed;       // 160
    std::uint32_t HwRevision;        // 164
    std::uint32_t ProductCatalog;    // 168 model id; below 2 = first generation
    std::uint32_t SystemTrigLevel;   // 172
    std::uint32_t SystemMode;        // 176 second-generation system mode
    std::uint32_t IQRate;            // 180 second-generation capture rate, Hz
    std::uint8_t Reserved184[4];     // 184
    std::uint8_t PumpVer[4];         // 188 byte 190 selects the full-band tile
    std::uint8_t DspVer[4];          // 192
    std::uint32_t Options;           // 196
    std::uint32_t AwgnEnb;           // 200
    std::uint32_t AwgnLevel;         // 204
    double HDRadioRate;              // 208 Hz
};

static_assert(sizeof(DeviceStatus_t) == kDeviceStatusSize);
static_assert(offsetof(DeviceStatus_t, RecordRange) == 4);
static_assert(offsetof(DeviceStatus_t, RecordPreAmp) == 8);
static_assert(offsetof(DeviceStatus_t, RecordAGCSpeed) == 24);
static_assert(offsetof(DeviceStatus_t, PlayGain) == 32);
static_assert(offsetof(DeviceStatus_t, PlayIQRate) == 40);
static_assert(offsetof(DeviceStatus_t, PlayRepeat) == 44);
static_assert(offsetof(DeviceStatus_t, PlaySpectInv) == 56);
static_assert(offsetof(DeviceStatus_t, RecordDrive) == 72);
static_assert(offsetof(DeviceStatus_t, RunState) == 76);
static_assert(offsetof(DeviceStatus_t, Lock) == 96);
static_assert(offsetof(DeviceStatus_t, SourceIP) == 100);
static_assert(offsetof(DeviceStatus_t, HwVer) == 104);
static_assert(offsetof(DeviceStatus_t, DataRate) == 108);
static_assert(offsetof(DeviceStatus_t, DeviceName) == 112);
static_assert(offsetof(DeviceStatus_t, StatusWord) == 124);
static_assert(offsetof(DeviceStatus_t, RecordCalDBm) == 136);
static_assert(offsetof(DeviceStatus_t, PlayCalDBm) == 140);
static_assert(offsetof(DeviceStatus_t, SwVer) == 144);
static_assert(offsetof(DeviceStatus_t, ViewerResBW) == 148);
static_assert(offsetof(DeviceStatus_t, RecordStopTime) == 156);
static_assert(offsetof(DeviceStatus_t, UpdateSpeed) == 160);
static_assert(offsetof(DeviceStatus_t, ProductCatalog) == 168);
static_assert(offsetof(DeviceStatus_t, SystemMode) == 176);
static_assert(offsetof(DeviceStatus_t, IQRate) == 180);
static_assert(offsetof(DeviceStatus_t, PumpVer) == 188);
static_assert(offsetof(DeviceStatus_t, DspVer) == 192);
static_assert(offsetof(DeviceStatus_t, Options) == 196);
static_assert(offsetof(DeviceStatus_t, AwgnEnb) == 200);
static_assert(offsetof(DeviceStatus_t, AwgnLevel) == 204);
static_assert(offsetof(DeviceStatus_t, HDRadioRate) == 208);

using DeviceStatusBytes = std::array<std::uint8_t, kDeviceStatusSize>;

// The defaults the control context starts with; unlisted fields are zero.
DeviceStatus_t DeviceStatusDefaults();

// Field by field, little-endian, at the record's offsets.
DeviceStatusBytes DeviceStatusToBytes(const DeviceStatus_t& status);
DeviceStatus_t DeviceStatusFromBytes(const DeviceStatusBytes& bytes);

// Copies the first min(bytes.size(), 216) bytes over the record; the rest stays as it was.
void DeviceStatusOverlay(DeviceStatus_t& status, std::span<const std::uint8_t> bytes);

// The device name up to its NUL, never past the field.
std::string_view DeviceStatusName(const DeviceStatus_t& status);

}  // namespace qr
