// What a spectrum view offers the settings pages: after a page changed a capture or
// play frequency, range, gain or bandwidth, the view takes a copy of the whole status
// record, so its own controls work from the values now in force.
#pragma once

namespace qr {
struct DeviceStatus_t;
}

namespace qrex {

class ISpectrumSettingsSnapshot {
public:
    virtual ~ISpectrumSettingsSnapshot() = default;
    virtual void TakeSettingsSnapshot(const qr::DeviceStatus_t& status) = 0;
};

}  // namespace qrex
