// The full-band sweep end to end: the Mode menu's Full Band against the stand-in, the
// host asking for each next step after placing one, until every tile of the sweep is
// filled within one sweep, for both generations.
#include <QAction>
#include <QImage>

#include <algorithm>

#include "CMainFrame.h"
#include "LiveSpectrumSupport.h"
#include "ShellIds.h"
#include "StandInLink.h"
#include "views/CSpectrumFrame.h"

using namespace qrex;
using namespace qrtest;

namespace {

constexpr double kEmptyDBm = -200.0;  // what an unfilled bin of the sweep holds
constexpr double kSweepFps = 50;      // step frames per second: a short test

struct SweepCase {
    const char* name;
    std::uint32_t catalog;
    std::uint32_t recordBW;  // first generation: 0 the 8 MHz tiles, 1 the 24 MHz ones
    std::uint32_t start, end;  // second generation's range, Hz
    std::int32_t tiles;
};

const SweepCase kSweeps[] = {
    {"Gen2_48To528MHz", 9, 0, 48'000'000, 528'000'000, 10},
    {"Gen1_8MHzTiles", 0, 0, 0, 0, 120},
    {"Gen1_24MHzTiles", 0, 1, 0, 0, 40},
};

QString Where(const QString& file) {
    const QByteArray folder = qgetenv("QUOREL_SCREENSHOT_DIR");
    const QString where = folder.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(folder);
    return where + QLatin1Char('/') + file;
}

class FullBandEndToEndTest : public LiveSpectrumFixture, public ::testing::WithParamInterface<SweepCase> {
protected:
    // Tiles of the link's sweep array that still hold an unfilled bin. The array is
    // copied whole between two placed steps: the sweep goes on while this looks.
    std::vector<std::int32_t> EmptyTiles() const {
        const qr::QrUpdateCtx_t& u = *link->GetQrUCPtr();
        const std::vector<double> sweep = link->CopyFullBandSpectrum();
        std::vector<std::int32_t> empty;
        const std::int32_t bins = u.FullBandStepBins;
        if (bins <= 0 || sweep.empty()) return {-1};
        const std::int32_t tiles = std::min<std::int32_t>(u.FullBandTotalCnt, static_cast<std::int32_t>(sweep.size())) / bins;
        for (std::int32_t t = 0; t < tiles; ++t) {
            const auto first = sweep.begin() + static_cast<std::ptrdiff_t>(t) * bins;
            if (std::find(first, first + bins, kEmptyDBm) != first + bins) empty.push_back(t);
        }
        return empty;
    }
    // The host's step commands: how often it went on since its last restart (value 0),
    // and how often it restarted.
    void CountSteps(int& goneOn, int& restarts) const {
        goneOn = restarts = 0;
        for (const auto& e : sim->Journal()) {
            if (e.cmd != qr::CMD_FULLBAND_STEP && e.cmd != qr::CMD2_FULLBAND_STEP) continue;
            const bool restart = PayloadU32(e) == 0;
            restarts += restart ? 1 : 0;
            goneOn = restart ? 0 : goneOn + 1;
        }
    }
};

TEST_P(FullBandEndToEndTest, EveryTileFillsWithinOneSweep) {
    const SweepCase& c = GetParam();
    StartConnected(c.catalog, true, kSweepFps);
    ASSERT_NE(OpenSpectrum(QSize(1200, 500)), nullptr);
    app->OnViewIQ();
    ASSERT_TRUE(WaitUntil([&] { return app->m_bGraphCreated[3] == 1 && app->m_bGraphCreated[4] == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == 5; }, kStandInSettleMs));
    const bool second = qr::QrIsSecondGeneration(c.catalog);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, c.recordBW);
    if (second) {
        Ctx().FullBandStart = c.start;
        Ctx().FullBandEnd = c.end;
    }

    // Mode menu, Full Band.
    QAction* fullBand = frame->CommandAction(second ? ID_MODE2_FULL_BAND : ID_MODE_FULL_BAND);
    frame->UpdateCommandUI(fullBand);
    ASSERT_TRUE(fullBand->isEnabled());
    fullBand->trigger();
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::FullBand; }));
    ASSERT_TRUE(WaitUntil([&] { return sim->FullBandStepCount() == c.tiles; }));

    const bool filled = WaitUntil([&] { return EmptyTiles().empty(); }, 2 * kStandInSettleMs);
    int goneOn = 0, restarts = 0;
    CountSteps(goneOn, restarts);
    sim->SetStreaming(false);
    // The last frame placed: the arrays hold still now.
    ASSERT_TRUE(SettleWithStandIn(*app, *sim));
    const qr::QrUpdateCtx_t& u = *link->GetQrUCPtr();
    ASSERT_GT(u.FullBandStepBins, 0);
    EXPECT_EQ(u.FullBandTotalCnt / u.FullBandStepBins, c.tiles);
    ASSERT_TRUE(filled) << EmptyTiles().size() << " of " << c.tiles << " tiles never filled";
    EXPECT_TRUE(EmptyTiles().empty());
    // One sweep: the host went on once per tile. A restart that came while a step's
    // frame was on its way leaves that frame's word still to come, one more each; and
    // one word may be in flight as the last tile fills.
    EXPECT_LE(goneOn, c.tiles + restarts + 1);
    frame->resize(1200, 800);
    spectrum->activateWindow();
    Wait(300);  // a render tick
    const QImage grab = frame->grab().toImage();
    EXPECT_TRUE(grab.save(Where(QStringLiteral("full_band_sweep_%1.png").arg(QString::fromLatin1(c.name)))));
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, FullBandEndToEndTest, ::testing::ValuesIn(kSweeps),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

}  // namespace
