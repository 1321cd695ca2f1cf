// RF-trigger state: the DVB-T shoulder mask, the mask and band-power checks and the
// band-power window on the 4 kHz grid.
#include <cmath>
#include <limits>

#include "SpectrumTestSupport.h"

using namespace qr;
using namespace qrtest;

namespace {

// Mask entries that limit nothing are infinite; FiniteRuns and the out-of-range reads below rely
// on this.
constexpr double kInf = std::numeric_limits<double>::infinity();

class RfTriggerTest : public SpectrumFixture {
protected:
    // Index ranges of finite mask entries: {first, last} of each run.
    std::vector<std::pair<int, int>> FiniteRuns() const {
        // Consecutive finite indices extend the last run, and any gap starts a new one. For
        // example, finite 160..240 and 1760..1840 give two pairs.
        std::vector<std::pair<int, int>> runs;
        for (int k = 0; k < kQrMaxPoints; ++k) {
            if (uc->RFMask[k] == kInf) continue;
            if (!runs.empty() && runs.back().second == k - 1) {
                runs.back().second = k;
            } else {
                runs.push_back({k, k});
            }
        }
        return runs;
    }
    // Checks every setting's value, both after construction and after SetRFTriggerDataInit, which
    // shows that the init resets each setting the tests change.
    void ExpectDefaults() {
        EXPECT_EQ(link->GetRFTriggerWindowHandle(), qrplat::kNullWnd);
        EXPECT_EQ(link->GetRFTriggerMaskEnb(), 0);
        EXPECT_EQ(link->GetRFTriggerBWPowerEnb(), 0);
        EXPECT_EQ(link->GetRFTriggerModulatorMaskType(), MASK_TYPE_DVBT);
        EXPECT_EQ(link->GetRFTriggerModulatorMaskBWType(), MASK_BW_8MHZ);
        EXPECT_EQ(link->GetRFTriggerBandPowerBW(), 8'000'000);
        EXPECT_EQ(link->GetRFTriggerBWPowerMin(), -200.0);
        EXPECT_EQ(link->GetRFTriggerBWPowerCurr(), -200.0);
        EXPECT_EQ(link->GetRFTriggerBWPowerMax(), 0.0);
        EXPECT_EQ(link->GetRFTriggerEventProcessing(), 0);
        // 10 MHz span, 2000 points, 8 MHz channel: only the two shoulders are limited.
        EXPECT_EQ(FiniteRuns(), (std::vector<std::pair<int, int>>{{160, 240}, {1760, 1840}}));
    }
    // Replans the FFT for the given rate and RBW; the tests then read the resulting point count
    // from cc->Fft.PointCnt.
    void Replan(std::uint32_t rate, std::int32_t rbw) {
        link->SetQrFFTSetPoint(rate, rbw, WINDOW_FLATTOP);
        Prime();
    }
};

}  // namespace

TEST_F(RfTriggerTest, DefaultsComeBackWithTheInit) {
    ExpectDefaults();
    EXPECT_NEAR(uc->RFMask[160], -83.0, 1e-4);
    EXPECT_NEAR(uc->RFMask[240], -32.8, 1e-4);
    EXPECT_NEAR(uc->RFMask[1760], -32.8, 1e-4);
    EXPECT_NEAR(uc->RFMask[1840], -83.0, 1e-4);
    // The lower shoulder rises strictly from -83 to -32.8 toward the channel, and the upper one
    // falls back the same way.
    for (int k = 161; k <= 240; ++k) ASSERT_GT(uc->RFMask[k], uc->RFMask[k - 1]) << k;
    for (int k = 1761; k <= 1840; ++k) ASSERT_LT(uc->RFMask[k], uc->RFMask[k - 1]) << k;
    // RFMaskF holds the float copy of RFMask, entry for entry.
    for (int k = 0; k < kQrMaxPoints; ++k) ASSERT_EQ(uc->RFMaskF[k], static_cast<float>(uc->RFMask[k])) << k;

    link->SetRFTriggerWindowHandle(main.Handle());
    link->SetRFTriggerMaskEnb(1);
    link->SetRFTriggerBWPowerEnb(1);
    link->SetRFTriggerModulatorMaskType(MASK_TYPE_ATSC);
    link->SetRFTriggerModulatorMaskBWType(MASK_BW_6MHZ);
    link->SetRFTriggerBandPowerBW(6'000'000);
    link->SetRFTriggerBWPowerMin(-90);
    link->SetRFTriggerBWPowerCurr(-50);
    link->SetRFTriggerBWPowerMax(-10);
    link->SetRFTriggerEventProcessing(1);
    link->SetRFTriggerMaskData(5, -1.0);
    // Every setting was changed above, including a mask entry, so ExpectDefaults after the init
    // proves each one is restored.
    link->SetRFTriggerDataInit();
    ExpectDefaults();
}

TEST_F(RfTriggerTest, MaskShouldersByChannelBandwidth) {
    struct Case {
        std::int32_t type;
        std::vector<std::pair<int, int>> runs;
    } cases[] = {
        {MASK_BW_5MHZ, {{475, 525}, {1475, 1525}}},
        {MASK_BW_6MHZ, {{370, 430}, {1570, 1630}}},
        {MASK_BW_7MHZ, {{265, 335}, {1665, 1735}}},
        {MASK_BW_8MHZ, {{160, 240}, {1760, 1840}}},
        {0, {}},
        {5, {}},
    };
    // At 5 kHz a bin (10 MHz over 2000), each run is centred on a channel edge, 1000 ± half the
    // channel in bins, and spans bandwidth/20. For 8 MHz the edges are 1000 ± 800 = 200 and 1800,
    // each widened by ±40 bins (±200 kHz). Types 0 and 5 leave every entry infinite.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        link->SetRFTriggerModulatorMaskBWType(c.type);
        link->SetMaskGraphDVBT8MHz();
        EXPECT_EQ(FiniteRuns(), c.runs);
    }
}

TEST_F(RfTriggerTest, MaskFollowsTheSpanAndPointCountWithoutRunningPastThem) {
    // Second generation at 60 MHz: the shoulders keep their width in Hz.
    link->SetDevStatusField(&DeviceStatus_t::ProductCatalog, 9);
    link->SetDevStatusField(&DeviceStatus_t::IQRate, 60'000'000);
    // With 12000 points at 5 kHz the centre moves to 6000, and the 8 MHz edges at 6000 ± 800 keep
    // their ±40-bin runs, giving 5160..5240 and 6760..6840.
    Replan(60'000'000, QR_RBW_5KHZ);
    ASSERT_EQ(cc->Fft.PointCnt, 12000);
    link->SetMaskGraphDVBT8MHz();
    EXPECT_EQ(FiniteRuns(), (std::vector<std::pair<int, int>>{{5160, 5240}, {6760, 6840}}));

    // A bin width that is no multiple of the float grid: the walk drifts a little
    // but stays monotone, inside -83..-32.8 and inside the point count.
    link->SetDevStatusField(&DeviceStatus_t::ProductCatalog, 0);
    Replan(10'000'000, QR_RBW_3KHZ);
    // 10 MHz over 3334 points is about 2999.4 Hz a bin, so a 400 kHz shoulder covers about 133.4
    // bins, hence the tolerance of one bin.
    ASSERT_EQ(cc->Fft.PointCnt, 3334);
    link->SetMaskGraphDVBT8MHz();
    const auto runs = FiniteRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_LT(runs.back().second, 3334);
    for (const auto& [first, last] : runs) {
        EXPECT_NEAR(last - first + 1, 400'000 / (10'000'000.0 / 3334), 1.0);
        for (int k = first; k <= last; ++k) {
            ASSERT_GE(uc->RFMask[k], -83.0 - 1e-3) << k;
            ASSERT_LE(uc->RFMask[k], -32.8 + 1e-3) << k;
        }
    }
}

TEST_F(RfTriggerTest, MaskCheckFindsTheFirstBinAboveItsLimit) {
    ASSERT_EQ(cc->Fft.PointCnt, 2000);
    uc->SpectrumDBm.fill(-100.0);
    // The mask's own value at bin 200 is read here so a later row can check that a level equal to
    // the limit is no hit.
    const double limit200 = uc->RFMask[200];
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> levels;  // spectrum bins set above the floor
        int hit;
        double frequency;
    } cases[] = {
        {"below the mask everywhere", {}, 0, 0},
        {"equal to the limit", {{200, limit200}}, 0, 0},
        {"above inside the channel, where nothing limits", {{1000, 50.0}}, 0, 0},
        {"above on the lower shoulder", {{200, -20.0}}, 1, 470'000'000.0},
        {"the first of two hits counts", {{1800, -20.0}, {200, -20.0}}, 1, 470'000'000.0},
        {"upper shoulder", {{1800, -40.0}}, 1, 478'000'000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uc->SpectrumDBm.fill(-100.0);
        for (auto [k, v] : c.levels) uc->SpectrumDBm[k] = v;
        uc->RFHit[0] = uc->RFHit[1] = uc->RFHit[2] = 7;
        // CheckMaskData reports only the lowest bin that is strictly above its limit, whatever
        // order the levels were set in. It fills RFHit with that bin's frequency, level and limit;
        // with no hit, RFHit is left alone.
        EXPECT_EQ(link->CheckMaskData(), c.hit);
        if (c.hit == 1) {
            // Bin 200 is 800 bins of 5 kHz below the 474 MHz centre, which is 470 MHz; bin 1800 is
            // 478 MHz.
            const int k = c.frequency < 474e6 ? 200 : 1800;
            EXPECT_DOUBLE_EQ(uc->RFHit[0], c.frequency);
            EXPECT_EQ(uc->RFHit[1], uc->SpectrumDBm[k]);
            EXPECT_EQ(uc->RFHit[2], uc->RFMask[k]);
        } else {
            EXPECT_EQ(uc->RFHit[0], 7);
        }
    }

    // While an event is handled a hit is still reported but the last hit stays.
    uc->SpectrumDBm[200] = -20.0;
    uc->RFHit[0] = 7;
    link->SetRFTriggerEventProcessing(1);
    EXPECT_EQ(link->CheckMaskData(), 1);
    EXPECT_EQ(uc->RFHit[0], 7);
    link->SetRFTriggerEventProcessing(0);

    // No limits: nothing is ever above them.
    link->SetRFTriggerModulatorMaskBWType(0);
    link->SetMaskGraphDVBT8MHz();
    uc->SpectrumDBm.fill(1e6);
    EXPECT_EQ(link->CheckMaskData(), 0);

    // A limit past the point count never meets this spectrum.
    link->SetRFTriggerMaskData(25'000, -150.0);
    EXPECT_EQ(link->CheckMaskData(), 0);
}

TEST_F(RfTriggerTest, MaskEntriesOutsideTheArrayAreNeitherWrittenNorRead) {
    // Indices -1 and kQrMaxPoints are ignored when written, and they read back as infinity, the
    // same as an unset entry such as 0.
    link->SetRFTriggerMaskData(-1, -10.0);
    link->SetRFTriggerMaskData(kQrMaxPoints, -10.0);
    EXPECT_EQ(link->GetRFTriggerMaskData(-1), kInf);
    EXPECT_EQ(link->GetRFTriggerMaskData(kQrMaxPoints), kInf);
    EXPECT_EQ(link->GetRFTriggerMaskData(0), kInf);
    link->SetRFTriggerMaskData(kQrMaxPoints - 1, -10.1);
    EXPECT_EQ(link->GetRFTriggerMaskData(kQrMaxPoints - 1), -10.1);
    EXPECT_EQ(uc->RFMaskF[kQrMaxPoints - 1], -10.1f);

    EXPECT_EQ(link->GetRFTriggerMaskDataPoint(), uc->RFMaskF.data());
    // Excluding 500 kHz from a 10 MHz span of 2000 bins drops 250 kHz on each side, 50 bins of 5
    // kHz. The mask pointer therefore starts 50 entries in.
    link->CalcuExcludeCnt(10'000'000, 500'000);
    EXPECT_EQ(link->GetRFTriggerMaskDataPoint(), uc->RFMaskF.data() + 50);
}

TEST_F(RfTriggerTest, BandPowerCheckIsStrictAboutItsLimits) {
    link->SetRFTriggerBWPowerMin(-60);
    link->SetRFTriggerBWPowerMax(-20);
    struct Case {
        double current;
        int hit;
    } cases[] = {{-20, 0}, {-60, 0}, {-40, 0}, {-19.9, 1}, {-60.1, 1}, {-kInf, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        uc->RFHit[0] = uc->RFHit[1] = uc->RFHit[2] = 7;
        link->SetRFTriggerBWPowerCurr(c.current);
        EXPECT_EQ(link->CheckBandPower(), c.hit);
        if (c.hit == 1) {
            // A band-power hit records the maximum, the current power and the minimum, in that
            // order.
            EXPECT_EQ(uc->RFHit[0], -20);
            EXPECT_EQ(uc->RFHit[1], c.current);
            EXPECT_EQ(uc->RFHit[2], -60);
        } else {
            EXPECT_EQ(uc->RFHit[0], 7);
        }
    }
    uc->RFHit[0] = 7;
    // As with the mask check, an event in progress still reports the hit but leaves RFHit
    // unchanged.
    link->SetRFTriggerEventProcessing(1);
    link->SetRFTriggerBWPowerCurr(0);
    EXPECT_EQ(link->CheckBandPower(), 1);
    EXPECT_EQ(uc->RFHit[0], 7);
}

TEST_F(RfTriggerTest, BandPowerWindowLiesOnTheFourKilohertzGridInsideTheShownBins) {
    // The trigger window registered: 4 kHz bins, 2500 of them over 10 MHz.
    link->SetRFTriggerWindowHandle(main.Handle());
    // Here the same 10 MHz at 3 kHz RBW gives 2500 points, not the 3334 seen above.
    Replan(10'000'000, QR_RBW_3KHZ);
    ASSERT_EQ(cc->Fft.PointCnt, 2500);
    struct Case {
        std::int32_t width;
        std::uint32_t excludedHz;
        std::int32_t first, last;
    } cases[] = {
        {8'000'000, 2'000'000, 0, 1999},   {8'000'000, 0, 250, 2249},
        {2'000'000, 2'000'000, 750, 1249}, {12'000'000, 2'000'000, 0, 0},  // wider than the span
        {9'900'000, 2'000'000, 0, 1999},                                   // reaches into the excluded edges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.excludedHz);
        // Positions count from the first shown bin. Excluding 2 MHz hides 250 bins of 4 kHz per
        // side and leaves 2000, so an 8 MHz window of 2000 bins covers 0..1999. With nothing
        // excluded, the same window is centred in 2500 bins at 250..2249. A 2 MHz window of 500
        // bins sits at 1000 ± 250, giving 750..1249. A window wider than the span gives 0,0, and
        // one reaching into the excluded edges is clamped to 0..1999.
        link->CalcuExcludeCnt(10'000'000, c.excludedHz);
        link->SetRFTriggerBandPowerBW(c.width);
        link->SetBandPowerArea();
        std::int32_t first = -9, last = -9;
        link->GetRFTriggerBandPowerPosition(first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}
