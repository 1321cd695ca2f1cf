// A fixture for the bars' tests: the application with its control-bar pane and the real
// graph library, connected to a receiver stand-in on loopback that keeps its drives in a
// temporary folder and counts its seconds fast.
#pragma once

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "CDialogPlayFolderList.h"
#include "ShellTestSupport.h"
#include "StandInLink.h"
#include "receiversim/CReceiverSim.h"

namespace qrex {
class CDumpPlayBar;
class CDumpRecordBar;
class CMainFrame;
class CPaneDialogCaptuePlayCtrlBar;
}  // namespace qrex

namespace qrtest {

inline constexpr double kFastSecondMs = 100;

class BarsFixture : public ShellFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The application with the pane, not connected.
    void StartOffline();
    // The stand-in (first generation unless a catalog is given) and the application,
    // connected, with the stand-in's frames off.
    void StartConnected(std::uint32_t catalog = 0, double secondMs = kFastSecondMs);

    qrex::CPaneDialogCaptuePlayCtrlBar& Pane();
    qrex::CDumpRecordBar& RecordBar();
    qrex::CDumpPlayBar& PlayBar();
    qrex::CDialogPlayFolderList& Folders();
    qr::_QrCtrlCtx_t& Ctx() { return *link->GetQrCCPtr(); }
    // The live status record, a copy taken under its lock.
    qr::DeviceStatus_t Live() const { return link->CopyDevStatus(); }

    static void Wait(int ms);
    // While connected: everything either side sent has been handled by the other
    // (see SettleWithStandIn); false, with a failure, when that did not come about.
    bool SettleIfConnected();
    static bool WaitUntil(const std::function<bool()>& done, int ms = kStandInSettleMs);

    // Remembers where the stand-in's journal stands once the link and the stand-in are
    // done with what came before; Since() then gives what arrived after that mark, once
    // the same holds for what came since (status requests and echoes left out: the
    // frame's own timer and the fixtures' markers).
    void Mark();
    std::vector<qrsim::SimJournalEntry> Since();
    std::vector<std::uint32_t> CommandsSince();
    std::vector<qrsim::SimJournalEntry> SinceWith(std::uint32_t cmd);

    // The stand-in's record folder of drive D:.
    std::filesystem::path RecordFolder() const;

    QTemporaryDir drives;
    std::unique_ptr<qrsim::CReceiverSim> sim;
    qrex::CMainFrame* frame = nullptr;
    std::size_t mark = 0;
    // IQ samples a second the stand-in writes to recordings: small, so files stay small.
    std::uint32_t recordIqRate = 20'000;
    // Copy speed of the stand-in, MB per its second; 0: full speed.
    double copyMBPerSecond = 0;
};

std::uint32_t PayloadU32(const qrsim::SimJournalEntry& e);
std::uint16_t PayloadU16(const qrsim::SimJournalEntry& e);
QString PayloadText(const qrsim::SimJournalEntry& e);

}  // namespace qrtest
