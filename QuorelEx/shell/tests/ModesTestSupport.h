// The main frame with its real record and play bars against a receiver stand-in on
// loopback, for the mode switches, the frame's commands, presets and calibration.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "SettingsTestSupport.h"

namespace qrtest {

class ModesFixture : public SettingsFixture {
protected:
    void SetUp() override;
    // The stand-in of this model, the application with its control-bar pane, and a
    // connected link in capture mode; the journal mark is set after the connect.
    void StartWithBars(std::uint32_t productCatalog, const qr::DeviceStatus_t* status = nullptr);
    // The commands since the mark, the stand-in's echo markers excluded, once every
    // command sent so far has arrived.
    std::vector<qrsim::SimJournalEntry> SettledSent();
    // The first command with this id since the mark; fails the test when none came.
    qrsim::SimJournalEntry First(std::uint32_t cmd);
    // The stored value of a setting of the connected receiver.
    int Stored(const char* key, int fallback = -9999);
    // Runs events until the condition holds or the time is up.
    bool WaitFor(const std::function<bool()>& condition, int ms = kStandInSettleMs);
    // Loads a preset file through the frame's command (the file dialog answered with
    // `path`) and applies it with the preset dialog's Apply button.
    void LoadAndApplyPreset(const QString& path, bool layout);
};

}  // namespace qrtest
