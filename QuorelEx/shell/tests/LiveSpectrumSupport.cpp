#include "LiveSpectrumSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QThread>

#include <thread>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "StandInLink.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrProtocol.h"
#include "views/CSpectrumFrame.h"
#include "views/CSpectrumView.h"

using namespace std::chrono_literals;

namespace qrtest {
namespace {

const char* const kSimAddress = "127.0.0.2";

}  // namespace

void LiveSpectrumFixture::TearDown() {
    ShellFixture::TearDown();
    sim.reset();
}

void LiveSpectrumFixture::StartConnected(std::uint32_t catalog, bool streaming, double fps, double secondMs) {
    qrsim::SimOptions o;
    o.bindAddress = kSimAddress;
    o.deviceName = "SIM-S";
    o.productCatalog = catalog;
    o.echoIntervalSeconds = 0;
    o.fps = fps;
    o.secondMs = secondMs;
    StopTestUnless(StartStandIn(o, sim));
    StartApp();
    frame = app->MainFrame();
    StopTestUnless(!HasFatalFailure() && frame != nullptr ? ::testing::AssertionSuccess()
                                                          : ::testing::AssertionFailure() << "the application did not start");
    StopTestUnless(ConnectLinkToStandIn(*app, *sim, frame->Handle()));
    // Frames are switched off only after the connect; when `streaming` is set they stay on at
    // `fps`.
    if (!streaming) sim->SetStreaming(false);
    // The frame's connect handling and the stand-in's greeting (its idle-capture
    // report among it) are over before the test goes on.
    StopTestUnless(SettleConnectedStart(*app, *sim));
}

qrex::CSpectrumFrame* LiveSpectrumFixture::OpenSpectrum(QSize size) {
    app->OnViewSpectrum();
    spectrum = qobject_cast<qrex::CSpectrumFrame*>(app->m_pSpectrumFrame.data());
    if (spectrum == nullptr) return nullptr;
    spectrum->resize(size);
    // If the first graph never reports 1, the wait gives up after kStandInSettleMs and the frame
    // is returned all the same.
    WaitUntil([&] { return app->m_bGraphCreated[0] == 1; });
    ProcessEvents();
    return spectrum;
}

void LiveSpectrumFixture::WatchGpsSentences() {
    // Every sub id still reaches OnGpsData after the handler; only RW_GPS_LIVE sentences are
    // copied and counted.
    frame->MessageTarget()->On(qr::WM_GPS_DATA, [this](qrplat::WPARAM subId, qrplat::LPARAM) -> qrplat::LRESULT {
        if (subId == qr::RW_GPS_LIVE) {
            handledGps = link->GetQrUCPtr()->GpsInfo;
            ++handledGpsCount;
        }
        frame->OnGpsData(subId);
        return 0;
    });
}

qrex::CDumpSpectrumDialog& LiveSpectrumFixture::Panel() { return spectrum->SpectrumView()->Panel(); }

void LiveSpectrumFixture::Wait(int ms) {
    QElapsedTimer t;
    t.start();
    // The loop runs the whole `ms` even when nothing is pending. Each round handles events for up
    // to 5 ms and sleeps 1 ms, so the wait can run a few milliseconds past `ms`.
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

bool LiveSpectrumFixture::WaitUntil(const std::function<bool()>& done, int ms) { return PumpUntil(done, ms); }

std::vector<qrsim::SimJournalEntry> LiveSpectrumFixture::Received(std::uint32_t cmd) {
    // What the frame was posted so far is handled first (an axis reset after a send,
    // say), and the event loop goes on while the marker travels.
    ProcessEvents();
    std::size_t end = 0;
    // A failed wait marks the test failed but does not stop it; the loop below then reads up to
    // whatever `end` holds.
    EXPECT_TRUE(AwaitSentSoFar(*app, *sim, end, kStandInSettleMs, true));
    std::vector<qrsim::SimJournalEntry> out;
    const auto journal = sim->Journal();
    // Everything before the marker; markers (the host's echo requests) left out.
    for (std::size_t i = 0; i < end && i < journal.size(); ++i) {
        const bool marker = journal[i].cmd == qr::CMD_ECHO && journal[i].subId == qr::RW_REQUEST;
        if (journal[i].cmd == cmd && !marker) out.push_back(journal[i]);
    }
    return out;
}

std::optional<QPoint> LiveSpectrumFixture::FindText(int id) {
    QWidget& panel = Panel();
    const auto& graph = app->Graph();
    // The sweep probes every third pixel across and every second pixel down, moving the graph's
    // pointer there and asking which text it focuses. The first hit, taken row by row from the
    // top, is returned. A panel 900 wide and 500 high takes up to 300 x 250 = 75000 probes.
    for (int y = 0; y < panel.height(); y += 2) {
        for (int x = 0; x < panel.width(); x += 3) {
            graph.InputUpdate(0, x, y, 0, 0, 0, 1);
            if (graph.GetFocusedTextIndex(0) == id) return QPoint(x, y);
        }
    }
    return std::nullopt;
}

void LiveSpectrumFixture::FocusText(int id) {
    const auto at = FindText(id);
    // A fatal assertion returns from this helper only; the calling test goes on unless it checks
    // for a fatal failure.
    ASSERT_TRUE(at.has_value()) << "text " << id << " not found";
    app->Graph().InputUpdate(0, at->x(), at->y(), 0, 0, 0, 1);
    ASSERT_EQ(app->Graph().GetFocusedTextIndex(0), id);
}

GraphDataInfo_t LiveSpectrumFixture::DataInfo(int graph) {
    GraphDataInfo_t d{};
    app->Graph().GetDataInfo(graph, &d);
    return d;
}

std::int16_t PayloadI16(const qrsim::SimJournalEntry& e) {
    // Reads the first two payload bytes as a little-endian signed value. A payload shorter than 2
    // bytes gives 0, the same as a real zero.
    return e.payload.size() >= 2 ? static_cast<std::int16_t>(qr::GetLE16(e.payload.data())) : 0;
}

std::uint32_t PayloadU32(const qrsim::SimJournalEntry& e) {
    return e.payload.size() >= 4 ? qr::GetLE32(e.payload.data()) : 0;
}

}  // namespace qrtest
