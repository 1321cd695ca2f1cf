// What the scheduler's recording steps need of the main frame: the status bar, the
// capture-mode commands of a second-generation receiver and the graph helpers. The
// shell's main frame fills it; tests fake it.
#pragma once

#include <cstdint>

namespace qrex {

// The main frame's capture-mode commands, one per second-generation system mode 1-4.
inline constexpr std::uint32_t kScheduleModeCmdHfNormal = 32961;
inline constexpr std::uint32_t kScheduleModeCmdHfLowNoise = 32962;
inline constexpr std::uint32_t kScheduleModeCmdLfNormal = 32963;
inline constexpr std::uint32_t kScheduleModeCmdLfAm = 32964;

class IScheduleMainFrame {
public:
    virtual ~IScheduleMainFrame() = default;
    // Pane 0 shows a receiver error code's text, pane 4 whether AGC is on.
    virtual void SetStatusPane(int pane, int value) = 0;
    // Runs a capture-mode command as its menu item does (switching the receiver's mode).
    virtual void RunModeCommand(std::uint32_t commandId) = 0;
    virtual void UpdateLevelText(std::int32_t mode, std::int16_t valueTenths) = 0;
    virtual void UpdatePreAmpText(int agcOn, int preAmpOn) = 0;
    virtual void UpdateIQGraphScale(std::int32_t mode) = 0;
    // Posts the spectrum-axis reset to the main window.
    virtual void PostResetSpectrumAxis() = 0;
    // When the spectrum view is open, copies the link's live settings into its own copy.
    virtual void RefreshSpectrumViewCopy() = 0;
};

}  // namespace qrex
