// The RF-trigger and event recording dialogs, which belong to the recording side: the
// frame runs them through this interface and restores afterwards what they changed.
// Without an implementation both commands stay disabled.
#pragma once

#include <cstdint>

namespace qrex {

// What the RF-trigger dialog saved when it opened, for the frame to put back.
struct RFTriggerSavedSettings {
    std::int32_t trigger = 0;    // 1: the system trigger was on
    std::int32_t graphMode = 0;  // the spectrum graph's mode
    std::int32_t resBW = 0;      // resolution-bandwidth index
    std::int32_t avrType = 0;
    std::int32_t avrCnt = 0;
};

class IRecordingDialogs {
public:
    virtual ~IRecordingDialogs() = default;
    // Each runs its dialog modally and reports what it saved when it opened.
    virtual void RunRFTriggerRecording(RFTriggerSavedSettings& saved) = 0;
    virtual void RunRFEventRecording(std::int32_t& savedTrigger) = 0;
};

}  // namespace qrex
