// The full-band sweep: its size, the step reports, the placement of each step's
// spectrum and the averaging across sweeps.
#include <algorithm>

#include "SpectrumTestSupport.h"

using namespace qr;
using namespace qrtest;

namespace {

// Points in every frame these tests feed. In the sweep-size table a step keeps 2000 minus the
// excluded bins, so 34 excluded leaves 1966.
constexpr int kN = 2000;

// Runs every test in full-band record/play mode. The helpers set the model, send step reports,
// place frames and cut the full-band arrays into per-step tiles.
class FullBandTest : public SpectrumFixture {
protected:
    // The base fixture sets up first and the mode is switched after it. A frame fed in any other
    // mode is not placed, as FramesNeedTheModeAndTheArrays checks.
    void SetUp() override {
        SpectrumFixture::SetUp();
        cc->RecordPlayMode = MODE_FULLBAND;
    }
    // Catalog 0 means the first generation and 9 the second, because ReportStep treats any catalog
    // of 2 or more as second generation. pumpVer2 goes into PumpVer[2], which the sweep-size cases
    // pair with the tile width: 1 with 48 MHz and 2 with 56 MHz.
    void Generation(int gen, std::uint8_t pumpVer2 = 0) {
        link->SetDevStatusField(&DeviceStatus_t::ProductCatalog, gen == 1 ? 0 : 9);
        link->EditDevStatus([&](DeviceStatus_t& s) { s.PumpVer[2] = pumpVer2; });
    }
    // Reads the generation back from the status record to pick the command, so Generation must run
    // first. The step index goes out as a 32-bit value.
    void ReportStep(std::uint32_t k) {
        const bool gen2 = link->CopyDevStatus().ProductCatalog >= 2;
        Dispatch(U32Packet(gen2 ? CMD2_FULLBAND_STEP : CMD_FULLBAND_STEP, RW_FULLBAND_STEP, k));
    }
    // One step: its report, then its frame.
    std::size_t PlaceStep(std::uint32_t k, const std::vector<std::uint8_t>& frame) {
        // The report goes before the frame because the frame is placed at the step last reported.
        // The result is how many full-band data messages Got holds: 1 when the frame was placed, 0
        // when it was refused.
        ReportStep(k);
        FeedFrame(frame, CMD_STREAM_FULLBAND);
        return Count(Got(), WM_FULLBAND_DATA);
    }
    // With 1900 bins, step 2 is elements 3800 to 5699. The array must hold (step + 1) * bins
    // elements.
    std::vector<double> Tile(const std::vector<double>& v, int step) const {
        const int b = uc->FullBandStepBins;
        return {v.begin() + step * b, v.begin() + (step + 1) * b};
    }
};

}  // namespace

// Second-generation step counts follow the range. From 48 to 960 MHz is 912 MHz, which gives 912 /
// 48 = 19 tiles of 48 MHz, or 912 / 56 = 16.3, cut to 16, tiles of 56 MHz.
TEST_F(FullBandTest, SweepSizeFollowsSpanExclusionAndModel) {
    struct Case {
        const char* name;
        int gen;
        std::uint8_t pumpVer2;
        std::uint32_t start, end, span, excluded;
        unsigned result;
        std::int32_t exclude, bins, steps;
    } cases[] = {
        {"first generation, 10 MHz", 1, 0, 0, 0, 10'000'000, 500'000, kQrDone, 100, 1900, 120},
        {"first generation, 30 MHz", 1, 0, 0, 0, 30'000'000, 500'000, kQrDone, 34, 1966, 40},
        {"exclusion truncates", 1, 0, 0, 0, 10'000'000, 502'500, kQrDone, 100, 1900, 120},
        {"48 MHz tiles", 2, 1, 48'000'000, 960'000'000, 10'000'000, 500'000, kQrDone, 100, 1900, 19},
        {"56 MHz tiles", 2, 2, 48'000'000, 960'000'000, 10'000'000, 500'000, kQrDone, 100, 1900, 16},
        {"end before start", 2, 0, 960'000'000, 48'000'000, 10'000'000, 500'000, kQrRefused, 0, 0, 0},
        {"range below one tile", 2, 0, 48'000'000, 90'000'000, 10'000'000, 500'000, kQrRefused, 0, 0, 0},
        {"everything excluded", 1, 0, 0, 0, 10'000'000, 10'000'000, kQrRefused, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Generation(c.gen, c.pumpVer2);
        cc->FullBandStart = c.start;
        cc->FullBandEnd = c.end;
        // Non-zero presets prove that the calculation resets both values, refused cases included.
        uc->FullBandStepIdx = 7;
        uc->FullBandFirstPass = 1;
        EXPECT_EQ(link->QrExtensionFullBandCalcuTotalCnt(c.span, c.excluded), c.result);
        // A refused case has zero bins and steps, so all three arrays must come back empty.
        const std::size_t total = static_cast<std::size_t>(c.bins) * c.steps;
        EXPECT_EQ(uc->FullBandTotalCnt, static_cast<std::int32_t>(total));
        EXPECT_EQ(uc->FullBandStepBins, c.bins);
        EXPECT_EQ(uc->FullBandStepIdx, 0);
        EXPECT_EQ(uc->FullBandFirstPass, 0);
        EXPECT_EQ(uc->FullBandSpectrum.size(), total);
        EXPECT_EQ(uc->FullBandRaw.size(), total);
        EXPECT_EQ(uc->FullBandAvg.size(), total);
        if (c.result == kQrDone) {
            EXPECT_EQ(uc->ExcludeCnt, c.exclude);
            // Half the exclusion is cut from the start of each frame, so the kept bins sit
            // centred. An exclusion of 100 gives an offset of 50.
            EXPECT_EQ(uc->FullBandBinOffset, c.exclude / 2);
            // -200.0 marks a bin that no step has filled yet. Later tests look for it to tell
            // placed bins from empty ones.
            EXPECT_TRUE(std::all_of(uc->FullBandSpectrum.begin(), uc->FullBandSpectrum.end(),
                                    [](double v) { return v == -200.0; }));
        }
    }
}

TEST_F(FullBandTest, ArraysComeAllOrNone) {
    for (std::int32_t n : {0, -5}) {
        EXPECT_EQ(link->QrExtensionFullBandSpectrumAlloc(n), kQrRefused);
        EXPECT_TRUE(uc->FullBandSpectrum.empty() && uc->FullBandRaw.empty() && uc->FullBandAvg.empty());
        EXPECT_EQ(uc->FullBandTotalCnt, 0);
    }
    // Ten elements is far fewer than the 2000 spectrum values filled below, so the seeding can be
    // checked against short arrays.
    ASSERT_EQ(link->QrExtensionFullBandSpectrumAlloc(10), kQrDone);
    EXPECT_EQ(uc->FullBandAvg.size(), 10u);
    // Seeding the average copies no more than the arrays hold.
    std::fill_n(uc->SpectrumDBm.begin(), kN, 5.0);
    EXPECT_EQ(link->QrExtensionFullBandInitAverageData(AVR_EXPONENTIAL), kQrDone);
    EXPECT_TRUE(std::all_of(uc->FullBandAvg.begin(), uc->FullBandAvg.end(), [](double v) { return v == 5.0; }));
    // After the arrays are freed, seeding still reports success with nothing to copy.
    link->QrExtensionFullBandSpectrumFree();
    EXPECT_TRUE(uc->FullBandSpectrum.empty() && uc->FullBandRaw.empty() && uc->FullBandAvg.empty());
    EXPECT_EQ(link->QrExtensionFullBandInitAverageData(AVR_EXPONENTIAL), kQrDone);
}

// From 48 to 960 MHz the second generation has 19 steps and the first has 120, so 18 and 119 are
// the last valid indices. Out-of-range reports store 0 on the second generation and -1 on the
// first.
TEST_F(FullBandTest, StepReportsStayInsideTheSweep) {
    struct Case {
        const char* name;
        int gen;
        std::uint32_t k;
        std::int32_t stored;
    } cases[] = {
        {"second generation, inside", 2, 5, 5},
        {"second generation, last", 2, 18, 18},
        {"second generation, centre at the end", 2, 19, 0},
        {"second generation, wraps in 32 bits", 2, 90, 0},
        {"second generation, huge", 2, 0xFFFFFFFFu, 0},
        {"first generation, last", 1, 119, 119},
        {"first generation, past the end", 1, 120, -1},
        {"first generation, huge", 1, 0xFFFFFFFFu, -1},
        {"first generation, first", 1, 0, 0},
    };
    cc->FullBandStart = 48'000'000;
    cc->FullBandEnd = 960'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Generation(c.gen);
        ASSERT_EQ(link->QrExtensionFullBandCalcuTotalCnt(10'000'000, 500'000), kQrDone);
        // The size calculation resets the index, so the marker is set after it. Any other value
        // read back was then written by the report.
        uc->FullBandStepIdx = 77;
        ReportStep(c.k);
        EXPECT_EQ(uc->FullBandStepIdx, c.stored);
    }
    // A report without its value changes nothing.
    uc->FullBandStepIdx = 77;
    Dispatch(Packet(CMD_FULLBAND_STEP, RW_FULLBAND_STEP));
    EXPECT_EQ(uc->FullBandStepIdx, 77);
}

TEST_F(FullBandTest, OneSweepFillsEveryStepAndStepsOutsideItAreIgnored) {
    Generation(1);
    ASSERT_EQ(link->QrExtensionFullBandCalcuTotalCnt(10'000'000, 500'000), kQrDone);
    Prime(CMD_STREAM_FULLBAND);
    const int b = uc->FullBandStepBins, o = uc->FullBandBinOffset;
    ASSERT_EQ(b, 1900);
    // Each step gets its own tone offset from the frame centre, from -400 to 380 in steps of 20,
    // repeating every 40 steps. Step 45 gets 5 * 20 - 400 = -300.
    auto toneOf = [](int k) { return (k % 40) * 20 - 400; };

    std::size_t placed = 0;
    for (int k = 0; k < 120; ++k) {
        placed += PlaceStep(k, MakeFrame(kN, {{static_cast<double>(toneOf(k)), 6000}}, 20, k + 1));
        // Between real steps, an index one past the end and the largest 32-bit value are reported
        // with a strong tone. The spectrum must stay unchanged.
        if (k == 30 || k == 60) {
            // Steps the sweep does not have: nothing placed, nothing announced.
            const std::vector<double> before = uc->FullBandSpectrum;
            EXPECT_EQ(PlaceStep(k == 30 ? 120 : 0xFFFFFFFFu, MakeFrame(kN, {{0, 9000}}, 20)), 0u);
            EXPECT_EQ(uc->FullBandSpectrum, before);
        }
    }
    EXPECT_EQ(placed, 120u);
    for (int k = 0; k < 120; ++k) {
        const auto tile = Tile(uc->FullBandSpectrum, k);
        const int peak = static_cast<int>(std::max_element(tile.begin(), tile.end()) - tile.begin());
        // Step 0's tone sits at frame bin 1000 - 400 = 600, which is 600 - 50 = 550 in its tile.
        ASSERT_EQ(peak, kN / 2 + toneOf(k) - o) << k;
    }
    // No marker is left, so the 120 tiles cover the whole array.
    EXPECT_TRUE(std::none_of(uc->FullBandSpectrum.begin(), uc->FullBandSpectrum.end(),
                             [](double v) { return v == -200.0; }));
    // With o = 50 and b = 1900, the last tile is frame bins 50 to 1949, copied unchanged.
    EXPECT_EQ(Tile(uc->FullBandSpectrum, 119),
              std::vector<double>(uc->SpectrumDBm.begin() + o, uc->SpectrumDBm.begin() + o + b));
}

TEST_F(FullBandTest, TheFirstSweepAfterNewSettingsSeedsTheAverage) {
    Generation(2, 1);
    cc->FullBandStart = 48'000'000;
    cc->FullBandEnd = 192'000'000;  // three 48 MHz steps
    ASSERT_EQ(link->QrExtensionFullBandCalcuTotalCnt(10'000'000, 500'000), kQrDone);
    Prime(CMD_STREAM_FULLBAND);

    // New settings: that frame restarts the sweep and is not placed.
    link->SetAverageType(AVR_EXPONENTIAL, 4);
    ReportStep(1);
    FeedFrame(MakeFrame(kN, {{100, 6000}}, 20), CMD_STREAM_FULLBAND);
    auto got = Got();
    EXPECT_EQ(Count(got, WM_SETTINGS_APPLIED), 1u);
    EXPECT_EQ(Count(got, WM_FULLBAND_DATA), 0u);
    EXPECT_EQ(uc->FullBandFirstPass, 1);
    EXPECT_TRUE(std::all_of(uc->FullBandSpectrum.begin(), uc->FullBandSpectrum.end(),
                            [](double v) { return v == -200.0; }));

    // In the first pass each tile's average, shown spectrum and raw data are equal.
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(PlaceStep(k, MakeFrame(kN, {{100.0 * k, 6000}}, 20, k + 1)), 1u);
        EXPECT_EQ(Tile(uc->FullBandAvg, k), Tile(uc->FullBandRaw, k));
        EXPECT_EQ(Tile(uc->FullBandSpectrum, k), Tile(uc->FullBandRaw, k));
        EXPECT_EQ(uc->FullBandFirstPass, k < 2 ? 1 : 0);  // the last step ends the first pass
    }
    // On the second sweep, a raw -40 over an average of -80 is shown as 0.25 * -40 + 0.75 * -80 =
    // -70, and that value becomes the new average.
    for (int k = 0; k < 3; ++k) {
        const auto before = Tile(uc->FullBandAvg, k);
        ASSERT_EQ(PlaceStep(k, MakeFrame(kN, {{-300, 3000}}, 20, 10 + k)), 1u);
        const auto raw = Tile(uc->FullBandRaw, k), shown = Tile(uc->FullBandSpectrum, k);
        for (std::size_t j = 0; j < raw.size(); ++j) {
            ASSERT_NEAR(shown[j], 0.25 * raw[j] + 0.75 * before[j], 1e-9) << k << ":" << j;
        }
        EXPECT_EQ(Tile(uc->FullBandAvg, k), shown);
    }
}

TEST_F(FullBandTest, FramesNeedTheModeAndTheArrays) {
    Generation(1);
    ASSERT_EQ(link->QrExtensionFullBandCalcuTotalCnt(10'000'000, 500'000), kQrDone);
    Prime(CMD_STREAM_FULLBAND);
    const auto frame = MakeFrame(kN, {{10, 6000}}, 20);
    cc->RecordPlayMode = MODE_CAPTURE;
    // In capture mode the reported step is neither placed nor announced.
    EXPECT_EQ(PlaceStep(3, frame), 0u);
    cc->RecordPlayMode = MODE_FULLBAND;
    EXPECT_EQ(PlaceStep(3, frame), 1u);

    link->QrExtensionFullBandSpectrumFree();
    EXPECT_EQ(PlaceStep(4, frame), 0u);
    // 3800 elements hold two 1900-bin steps. Step 1 fills elements 1900 to 3799, but step 2 would
    // need them up to 5699.
    ASSERT_EQ(link->QrExtensionFullBandSpectrumAlloc(1900 * 2), kQrDone);  // a smaller sweep
    EXPECT_EQ(PlaceStep(1, frame), 1u);
    EXPECT_EQ(PlaceStep(2, frame), 0u);  // its place lies past the arrays
}

// A full-band frame applies the plan from SetQrFFTSetPoint and the dBmV unit when it arrives, even
// with a trigger window set, and each change is announced once.
TEST_F(FullBandTest, FullBandFramesUseTheRbwPlanAnyUnitAndLeaveTheFrameTime) {
    link->SetDevStatusField(&DeviceStatus_t::RunState, 0);
    link->SetRFTriggerWindowHandle(main.Handle());
    link->SetQrFFTSetPoint(10'000'000, QR_RBW_3KHZ, WINDOW_FLATTOP);
    link->SetPowerUnitdBType(POWER_UNIT_DBMV);
    // A marker fills the staging bytes so the last check shows that none of them reached
    // FrameTime.
    uc->FrameTimeStaging.fill(0x42);
    FeedFrame(MakeFrame(kQrMaxPoints, {}, 20), CMD_STREAM_FULLBAND);
    const auto got = Got();
    EXPECT_EQ(Count(got, WM_UNIT_CHANGING), 1u);
    EXPECT_EQ(Count(got, WM_FFT_REPLANNED), 1u);
    EXPECT_EQ(cc->Fft.PointCnt, 3334);  // not the trigger's 4 kHz plan
    EXPECT_EQ(cc->Fft.UnitOffset, 47);
    EXPECT_EQ(uc->FrameTime[0], 0);
}
