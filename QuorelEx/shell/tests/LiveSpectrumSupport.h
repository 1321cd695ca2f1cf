// A fixture for the live spectrum's tests: the application with the real graph
// library, connected to a receiver stand-in on loopback, with the spectrum view open.
#pragma once

#include <QPoint>

#include <chrono>
#include <memory>
#include <optional>

#include "ShellTestSupport.h"
#include "QuorelMFC/QrLogTypes.h"
#include "StandInLink.h"
#include "receiversim/CReceiverSim.h"

namespace qrex {
class CMainFrame;
class CSpectrumFrame;
class CSpectrumView;
class CDumpSpectrumDialog;
}  // namespace qrex

namespace qrtest {

class LiveSpectrumFixture : public ShellFixture {
protected:
    void TearDown() override;

    // The stand-in (first generation unless a catalog is given), the application and
    // the link, connected, with the stand-in's frames off unless `streaming`; the
    // frame's connect handling and the stand-in's greeting are over.
    void StartConnected(std::uint32_t catalog = 0, bool streaming = false, double fps = -1, double secondMs = 1000);
    // Opens the spectrum view and waits until its graph exists.
    qrex::CSpectrumFrame* OpenSpectrum(QSize size = QSize(900, 500));
    qrex::CDumpSpectrumDialog& Panel();
    // Runs the event loop for `ms`.
    static void Wait(int ms);
    // Runs the event loop until `done` holds or the time is up.
    static bool WaitUntil(const std::function<bool()>& done, int ms = kStandInSettleMs);
    // Every command with this id the stand-in received, once all that was sent before
    // now has arrived (a marker shows it, and is left out).
    std::vector<qrsim::SimJournalEntry> Received(std::uint32_t cmd);
    // A point of the panel where the graph focuses text `id`, if any.
    std::optional<QPoint> FindText(int id);
    void FocusText(int id);
    qr::_QrCtrlCtx_t& Ctx() { return *link->GetQrCCPtr(); }
    // The live status record, a copy taken under its lock.
    qr::DeviceStatus_t Live() const { return link->CopyDevStatus(); }
    GraphDataInfo_t DataInfo(int graph = 0);
    // From now on the frame's GPS handler copies the link's GPS record into
    // `handledGps` as it takes each live sentence: the link's thread writes that record
    // and waits only while the handler runs, so the test reads it there and nowhere else.
    void WatchGpsSentences();

    std::unique_ptr<qrsim::CReceiverSim> sim;
    qrex::CMainFrame* frame = nullptr;
    qrex::CSpectrumFrame* spectrum = nullptr;
    // The newest live sentence the frame took, and how many it took (WatchGpsSentences).
    std::optional<qr::GpsInfo_t> handledGps;
    int handledGpsCount = 0;
};

std::int16_t PayloadI16(const qrsim::SimJournalEntry& e);
std::uint32_t PayloadU32(const qrsim::SimJournalEntry& e);

}  // namespace qrtest
