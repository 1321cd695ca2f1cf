// The scheduler's view of the program's main frame: the status bar, the capture-mode
// commands and the graph helpers, reached through the application.
#pragma once

#include "schedule/IScheduleMainFrame.h"

namespace qrex {

class CQuorelExApp;

class CScheduleMainFrameLink : public IScheduleMainFrame {
public:
    explicit CScheduleMainFrameLink(CQuorelExApp& app) : m_App(app) {}

    void SetStatusPane(int pane, int value) override;
    // The mode switch runs even when the receiver's status already names the mode: the
    // ready step stores the mode before it asks for the switch.
    void RunModeCommand(std::uint32_t commandId) override;
    void UpdateLevelText(std::int32_t mode, std::int16_t valueTenths) override;
    void UpdatePreAmpText(int agcOn, int preAmpOn) override;
    void UpdateIQGraphScale(std::int32_t mode) override;
    void PostResetSpectrumAxis() override;
    void RefreshSpectrumViewCopy() override;

private:
    CQuorelExApp& m_App;
};

}  // namespace qrex
