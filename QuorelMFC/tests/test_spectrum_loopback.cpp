// End to end on loopback: the receiver stand-in streams sample frames, the link turns
// them into spectra and then into one full-band sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>

#include "LinkTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "platform/RecordingWindow.h"
#include "receiversim/CReceiverSim.h"

using namespace qr;
using namespace qrtest;
using namespace std::chrono_literals;
using Message = qrplat::RecordingWindow::Message;

namespace {

// What the main window's handlers saw while the processing thread waited for them.
struct Seen {
    std::mutex lock;
    std::condition_variable changed;
    std::int32_t replannedPoints = 0;
    int spectra = 0;
    int peak = -1;
    double peakLevel = 0;
    std::set<std::int32_t> placedSteps;
    bool sweepChecked = false;
    bool everyTileFilled = false;
    std::vector<int> tilePeaks;
};

}  // namespace

TEST(SpectrumLoopback, StandInFramesBecomeSpectraAndOneFullBandSweep) {
    Seen seen;
    qrsim::SimOptions options = SimAt("127.0.0.6", "SIM-S", 0);  // first generation: 10 MHz capture
    options.fps = 200;
    options.tones = {{1'000'000, -20}};
    qrsim::CReceiverSim sim(options);
    ASSERT_TRUE(sim.Start());
    CQuorelMFC link(LoopbackConfig());
    qrplat::RecordingWindow main;
    link.SetMainWndHandle(main.Handle());
    _QrCtrlCtx_t* cc = link.GetQrCCPtr();
    const QrUpdateCtx_t* uc = link.GetQrUCPtr();
    constexpr int kSteps = 120;

    main.SetHook([&](const Message& m) -> qrplat::LRESULT {
        std::lock_guard lock(seen.lock);
        const std::int32_t n = cc->Fft.PointCnt;
        if (m.msg == WM_FFT_REPLANNED) seen.replannedPoints = n;
        if (m.msg == WM_SPECTRUM_DATA) {
            const auto peak = std::max_element(uc->SpectrumDBm.begin(), uc->SpectrumDBm.begin() + n);
            seen.peak = static_cast<int>(peak - uc->SpectrumDBm.begin());
            seen.peakLevel = *peak;
            ++seen.spectra;
        }
        if (m.msg == WM_FULLBAND_DATA) {
            // As the main frame does: each placed step asks for the next one.
            std::uint8_t next[4];
            PutLE32(next, 1);
            link.QrAddCmd(CMD_FULLBAND_STEP, RW_REQUEST, sizeof next, next, qrplat::kNullWnd);
        }
        if (m.msg == WM_FULLBAND_DATA && !seen.sweepChecked) {
            const std::int32_t b = uc->FullBandStepBins;
            seen.placedSteps.insert(uc->FullBandPos / b);
            if (static_cast<int>(seen.placedSteps.size()) == kSteps) {
                const auto& v = uc->FullBandSpectrum;
                seen.everyTileFilled = std::none_of(v.begin(), v.end(), [](double x) { return x == -200.0; });
                for (int k = 0; k < kSteps; ++k) {
                    const auto tile = v.begin() + k * b;
                    seen.tilePeaks.push_back(static_cast<int>(std::max_element(tile, tile + b) - tile));
                }
                seen.sweepChecked = true;
            }
        }
        seen.changed.notify_all();
        return 0;
    });

    cc->DeviceIP = Addr("127.0.0.6");
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    cc->LinkState = LINK_CONNECTING;
    std::uint8_t port[2];
    PutLE16(port, link.GetQrUCPtr()->DataPort.load());
    ASSERT_EQ(link.QrAddCmd(CMD_CONNECT, RW_REQUEST, sizeof port, port, main.Handle()), kQrDone);
    ASSERT_TRUE(main.WaitFor(WM_LINK_STATE, kStandInWait));
    cc->LinkState = LINK_CONNECTED;

    // The first frame builds the plan; the spectra then carry the stand-in's tone
    // 1 MHz above the centre: bin 200 of 5 kHz.
    ASSERT_TRUE(main.WaitFor(WM_FFT_REPLANNED, kStandInWait));
    ASSERT_TRUE(main.WaitFor(WM_SPECTRUM_DATA, kStandInWait));
    ASSERT_TRUE(main.WaitFor(WM_SPECTRUM_DATA, kStandInWait));
    {
        std::lock_guard lock(seen.lock);
        EXPECT_EQ(seen.replannedPoints, 2000);
        EXPECT_EQ(seen.peak, 1000 + 200);
        const double amplitude = 32767.0 * std::pow(10.0, -20.0 / 20.0);
        const double expected = 20 * std::log10(amplitude * 0.21557895 / 32768.0 * 1.414 / 0.2236) - 5.8 - 9.4;
        EXPECT_NEAR(seen.peakLevel, expected, 0.1);
    }

    // Full band: new settings make the link restart the sweep at step 0, then every
    // step is placed side by side.
    ASSERT_EQ(link.QrExtensionFullBandCalcuTotalCnt(10'000'000, 500'000), kQrDone);
    cc->RecordPlayMode = MODE_FULLBAND;
    std::uint8_t mode[4];
    PutLE32(mode, MODE_FULLBAND);
    ASSERT_EQ(link.QrAddCmd(CMD_RECORD_PLAY_MODE, RW_REQUEST, sizeof mode, mode, main.Handle()), kQrDone);
    link.SetAverageType(AVR_NONE, 1);
    auto restart = sim.WaitForCommand(CMD_FULLBAND_STEP, RW_REQUEST, kStandInWait);
    ASSERT_TRUE(restart);
    ASSERT_EQ(restart->payload.size(), 4u);
    EXPECT_EQ(GetLE32(restart->payload.data()), 0u);
    {
        std::unique_lock lock(seen.lock);
        ASSERT_TRUE(seen.changed.wait_for(lock, 20s, [&] { return seen.sweepChecked; }));
        EXPECT_TRUE(seen.everyTileFilled);
        EXPECT_EQ(seen.tilePeaks, std::vector<int>(kSteps, 1200 - 50));
    }

    main.SetHook(nullptr);
    cc->LinkState = LINK_OFF;
    link.CloseConnectedUDPThread();
    sim.Stop();
}
