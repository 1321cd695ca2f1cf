// The settings dialog against a receiver stand-in on loopback: the application and
// its main frame, a connected link, and the stand-in's journal read from the moment
// the test starts changing settings.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CMainFrame.h"
#include "ShellTestSupport.h"
#include "StandInLink.h"
#include "receiversim/CReceiverSim.h"
#include "settings/CDialogSettingTab.h"
#include "settings/CDialogSetting_Record.h"
#include "settings/CTabCtrl_Setting.h"

namespace qrtest {

inline constexpr std::uint32_t kFirstGeneration = 0;
inline constexpr std::uint32_t kSecondGeneration = 9;  // IQ rates up to 60 MHz

class SettingsFixture : public ShellFixture {
protected:
    void TearDown() override;

    // The stand-in with this model and status, the application, a connected link in
    // capture mode, and the journal mark set after the connect.
    void StartConnected(std::uint32_t productCatalog, const qr::DeviceStatus_t* status = nullptr);
    // The second generation's limits for a system mode, as the mode handling sets them.
    void SetSystemMode(std::uint32_t mode);
    // Runs the event loop for a while (timers fire inside it).
    static void Pump(std::chrono::milliseconds time);
    // Waits until every send timer of the page has fired, then until the stand-in has
    // seen everything sent before a marker command.
    void SettleSends();
    // The same for another page's timers.
    void SettleSends(const qrex::CSettingPage& page);
    // Commands the stand-in got since the mark, in arrival order, without status
    // requests and echoes (the fixtures' markers among them).
    std::vector<qrsim::SimJournalEntry> Sent() const;
    std::vector<std::uint32_t> SentIds() const;
    int CountSent(std::uint32_t cmd) const;
    // Sets the mark once everything sent so far has reached the stand-in.
    void MarkJournal();

    // The live status record, a copy taken under its lock.
    qr::DeviceStatus_t Status() const { return link->CopyDevStatus(); }
    qrex::CTabCtrl_Setting* Tab() const { return frame->m_pDlgSetting->Tab(); }

    // Changes the stand-in's options before it starts (its versions and options word
    // then stand in the status record a test gives too).
    std::function<void(qrsim::SimOptions&)> adjustSim;
    std::unique_ptr<qrsim::CReceiverSim> sim;
    qrex::CMainFrame* frame = nullptr;
    qrex::CDialogSettingTab* dialog = nullptr;
    qrex::CDialogSetting_Record* capture = nullptr;
    std::size_t mark = 0;
};

std::uint32_t PayloadU32(const qrsim::SimJournalEntry& e);
std::int16_t PayloadI16(const qrsim::SimJournalEntry& e);

}  // namespace qrtest
