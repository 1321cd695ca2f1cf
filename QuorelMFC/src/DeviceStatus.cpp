/*
 * Converts the receiver's status record to and from its little-endian byte image and back. One
 * template codec, Transfer, handles both directions with a fixed offset for each field. It is used
 * by the whole-record conversions and by DeviceStatusOverlay, which lays a possibly short byte run
 * over an existing record. DeviceStatusDefaults gives the starting record, and DeviceStatusName
 * reads the fixed-size name field as a bounded string view.
 */
#include "QuorelMFC/DeviceStatus.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "QuorelMFC/QrBytes.h"

namespace qr {
namespace {

// One codec for both directions keeps reading and writing at the same offsets.
template <typename Status, typename Bytes>
void Transfer(Status& s, Bytes& b, bool write) {
    // On write the field is cast to 32 bits. On read the word is cast back to the field's own
    // type, so enum and signed fields round-trip through the same unsigned word.
    auto u32 = [&](std::size_t off, auto& field) {
        if (write) PutLE32(&b[off], static_cast<std::uint32_t>(field));
        else field = static_cast<std::remove_reference_t<decltype(field)>>(GetLE32(&b[off]));
    };
    // On read the 16 bits are reinterpreted as signed, so the bytes FF FF become -1 rather than
    // 65535.
    auto i16 = [&](std::size_t off, auto& field) {
        if (write) PutLE16(&b[off], static_cast<std::uint16_t>(field));
        else field = static_cast<std::int16_t>(GetLE16(&b[off]));
    };
    // Copies the field's bytes exactly as they lie, with no byte swapping. Reserved areas, the
    // name and version bytes therefore keep the order in which they arrived.
    auto raw = [&](std::size_t off, auto& field) {
        if (write) std::memcpy(&b[off], &field, sizeof field);
        else std::memcpy(&field, &b[off], sizeof field);
    };
    // Floats go through the little-endian helpers, so the image is independent of the host's byte
    // order.
    auto f32 = [&](std::size_t off, auto& field) {
        if (write) PutLEFloat(&b[off], field);
        else field = GetLEFloat(&b[off]);
    };
    u32(0, s.RecordFreq);
    i16(4, s.RecordRange);
    raw(6, s.Reserved6);
    u32(8, s.RecordPreAmp);
    u32(12, s.RecordBW);
    u32(16, s.RecordPlayBack);
    u32(20, s.RecordAGCEnb);
    u32(24, s.RecordAGCSpeed);
    u32(28, s.PlayFreq);
    i16(32, s.PlayGain);
    raw(34, s.Reserved34);
    u32(36, s.PlayBW);
    u32(40, s.PlayIQRate);
    // The three repeat words sit at 44, 48 and 52, which is why the next field starts at 56.
    for (std::size_t i = 0; i < 3; ++i) u32(44 + 4 * i, s.PlayRepeat[i]);
    u32(56, s.PlaySpectInv);
    u32(60, s.SystemRef10MHz);
    u32(64, s.SystemTrigger);
    u32(68, s.RecordStorage);
    u32(72, s.RecordDrive);
    u32(76, s.RunState);
    raw(80, s.Reserved80);
    u32(96, s.Lock);
    // The address is kept in network byte order: its bytes travel unchanged.
    raw(100, s.SourceIP);
    raw(104, s.HwVer);
    u32(108, s.DataRate);
    raw(112, s.DeviceName);
    raw(122, s.Reserved122);
    u32(124, s.StatusWord);
    raw(128, s.Reserved128);
    f32(136, s.RecordCalDBm);
    f32(140, s.PlayCalDBm);
    raw(144, s.SwVer);
    u32(148, s.ViewerResBW);
    u32(152, s.RecordStopType);
    u32(156, s.RecordStopTime);
    u32(160, s.UpdateSpeed);
    u32(164, s.HwRevision);
    u32(168, s.ProductCatalog);
    u32(172, s.SystemTrigLevel);
    u32(176, s.SystemMode);
    u32(180, s.IQRate);
    raw(184, s.Reserved184);
    raw(188, s.PumpVer);
    raw(192, s.DspVer);
    u32(196, s.Options);
    u32(200, s.AwgnEnb);
    u32(204, s.AwgnLevel);
    if (write) PutLEDouble(&b[208], s.HDRadioRate);
    else s.HDRadioRate = GetLEDouble(&b[208]);
}

}  // namespace

// Every field not set here stays zero from the value-initialisation.
DeviceStatus_t DeviceStatusDefaults() {
    DeviceStatus_t s{};
    s.RecordFreq = 474'000'000;
    s.RecordAGCSpeed = 200;
    s.PlayFreq = 474'000'000;
    s.PlayIQRate = 10'000'000;
    s.RecordDrive = 3;
    s.ViewerResBW = 1;
    s.RecordStopTime = 30;
    s.UpdateSpeed = 1;
    s.IQRate = 60'000'000;
    s.AwgnLevel = 0x4000;
    s.HDRadioRate = 46511.7188;
    return s;
}

DeviceStatusBytes DeviceStatusToBytes(const DeviceStatus_t& status) {
    DeviceStatusBytes bytes{};
    // Transfer takes a non-const record because its read branch assigns to the field even when
    // write is true. Passing the const argument would not compile, so a copy is needed.
    DeviceStatus_t copy = status;
    Transfer(copy, bytes, true);
    return bytes;
}

DeviceStatus_t DeviceStatusFromBytes(const DeviceStatusBytes& bytes) {
    DeviceStatus_t status{};
    // Likewise the byte image must be non-const for the Put calls in the write branch, so the
    // input is copied.
    DeviceStatusBytes copy = bytes;
    Transfer(status, copy, false);
    return status;
}

// Encodes the current record, overwrites its first n bytes and decodes the result. For example, a
// 40-byte input replaces the fields at offsets 0 through 39 (RecordFreq through PlayBW) and keeps
// every later field. Input longer than kDeviceStatusSize is cut at that size.
void DeviceStatusOverlay(DeviceStatus_t& status, std::span<const std::uint8_t> bytes) {
    DeviceStatusBytes merged = DeviceStatusToBytes(status);
    const std::size_t n = std::min(bytes.size(), kDeviceStatusSize);
    std::copy_n(bytes.begin(), n, merged.begin());
    status = DeviceStatusFromBytes(merged);
}

std::string_view DeviceStatusName(const DeviceStatus_t& status) {
    const char* begin = status.DeviceName;
    // Stops at the first NUL, or after kDeviceNameSize characters when there is none, so an
    // unterminated name stays inside the field.
    const char* end = std::find(begin, begin + kDeviceNameSize, '\0');
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace qr
