/*
 * Tests CQrDeviceModel over a heap-held control context and a device-status record. The cases
 * cover catalog names, how a requested IQ rate is confirmed by model, system mode and limits, the
 * frequency, rate and range limits per mode and model, full-band sweep limits per tile width, the
 * frequency-step table, version packing and the HD radio FFT re-plan requests. Each test sets the
 * status or context fields the model reads and then calls Model(), which builds a fresh model over
 * the same context and record, so results written to the context can be checked afterwards.
 */
#include <gtest/gtest.h>

#include "QuorelMFC/CQrDeviceModel.h"
#include "QrVersion.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>

using namespace qr;

namespace {

// Lets rates and frequencies read in MHz.
constexpr std::uint32_t M = 1'000'000;

class DeviceModelTest : public testing::Test {
protected:
    // The context is large (spectrum arrays, the FFT engine); keep it off the stack.
    std::unique_ptr<_QrCtrlCtx_t> ctx = std::make_unique<_QrCtrlCtx_t>();
    DeviceStatus_t status{};  // the record the model is given
    // A new model each call, so state a test checks is only what lands in the context or the
    // record.
    CQrDeviceModel Model() { return CQrDeviceModel(*ctx, status); }

    // The mode goes into the status record, while the rate limits go into the context, where the
    // confirmation reads them as its clamp.
    void SetLimits(std::uint32_t mode, std::uint32_t rateMin, std::uint32_t rateMax)
    {
        status.SystemMode = mode;
        ctx->IQRateMin = rateMin;
        ctx->IQRateMax = rateMax;
    }
};

// Compares the spec byte for byte.
bool SameSpec(const _Qr2Spec_t& a, const _Qr2Spec_t& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// For each id from 0 up to kQrCatalogCount-1, the row's id equals its index and the name is
// non-empty, not "Unknown", fits the text size and differs from every other name.
TEST(DeviceModelCatalog, EveryRowHasItsIdAndANameOutsideIsUnknown)
{
    const QrCatalogEntry_t* table = CQrDeviceModel::CatalogTable();
    std::set<std::string> names;
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(kQrCatalogCount); ++id) {
        EXPECT_EQ(table[id].Id, static_cast<std::uint32_t>(id));
        std::string text;
        CQrDeviceModel::Qr2GetProductString(id, text);
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text, "Unknown");
        EXPECT_LT(text.size(), kQrCatalogTextSize);
        names.insert(text);
    }
    EXPECT_EQ(names.size(), kQrCatalogCount);  // every model tells itself apart

    // Ids outside the table, including negative and extreme values, overwrite the output with
    // "Unknown".
    for (std::int32_t id : {38, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
        std::string text = "stale";
        CQrDeviceModel::Qr2GetProductString(id, text);
        EXPECT_EQ(text, "Unknown") << id;
    }
}

// Stepped models drop to the next step at or below the request: model 10 asking 65 MHz gets 60
// MHz. A request is first clamped to the limits, so model 25 asking 75 MHz keeps 70 MHz. Mode 4
// only clamps, and zero limits skip the clamp while the model rules still apply.
TEST_F(DeviceModelTest, IQRateConfirmByModelGroupAndBoundary)
{
    struct Case {
        std::uint32_t mode, rateMin, rateMax, id, rate, expected;
    };
    const Case cases[] = {
        // Stepped models fall through 70 -> 60 -> 30/10 MHz.
        {1, 1'250'000, 70 * M, 10, 65 * M, 60 * M},
        {1, 1'250'000, 70 * M, 10, 50 * M, 30 * M},
        {1, 1'250'000, 70 * M, 10, 20 * M, 10 * M},
        {1, 1'250'000, 70 * M, 10, 70 * M, 70 * M},
        {1, 1'250'000, 70 * M, 25, 75 * M, 70 * M},  // clamped first
        {1, 1'250'000, 70 * M, 15, 70 * M - 1, 60 * M},
        {1, 1'250'000, 70 * M, 5, 70 * M, 60 * M},
        {1, 1'250'000, 70 * M, 13, 60 * M, 60 * M},
        {1, 1'250'000, 70 * M, 23, 60 * M - 1, 30 * M},
        {1, 1'250'000, 70 * M, 3, 30 * M, 30 * M},
        {1, 1'250'000, 70 * M, 21, 30 * M - 1, 10 * M},
        {1, 1'250'000, 70 * M, 4, 2 * M, 10 * M},
        // Models that take any rate up to their ceiling.
        {1, 1'250'000, 70 * M, 6, 10 * M + 1, 10 * M},
        {1, 1'250'000, 70 * M, 28, 5 * M, 5 * M},
        {1, 1'250'000, 70 * M, 31, 30 * M, 30 * M},
        {1, 1'250'000, 70 * M, 7, 45 * M, 30 * M},
        {1, 1'250'000, 70 * M, 34, 61 * M, 60 * M},
        {1, 1'250'000, 70 * M, 37, 70 * M, 70 * M},
        {1, 1'250'000, 70 * M, 11, 1 * M, 1'250'000},  // raised to the minimum
        // First generation, the base model and ids outside the table.
        {1, 1'250'000, 70 * M, 0, 30 * M, 10 * M},
        {1, 1'250'000, 70 * M, 2, 30 * M, 10 * M},
        {1, 1'250'000, 70 * M, 38, 30 * M, 10 * M},
        {1, 1'250'000, 70 * M, 0xFFFFFFFFu, 30 * M, 10 * M},
        // LF AM only clamps.
        {4, 2'500'000, 2'500'000, 6, 20 * M, 2'500'000},
        {4, 1'250'000, 70 * M, 3, 20 * M, 20 * M},
        {4, 1'250'000, 70 * M, 0, 65 * M, 65 * M},
        // Limits not yet set: nothing to clamp to, the model rules still hold.
        {1, 0, 0, 11, 65 * M, 65 * M},
        {1, 0, 0, 6, 20 * M, 10 * M},
        {4, 0, 0, 9, 45 * M, 45 * M},
    };
    // The limits are set before Model() so the confirmation clamps to this row's values.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " id " << c.id << " rate " << c.rate);
        SetLimits(c.mode, c.rateMin, c.rateMax);
        EXPECT_EQ(Model().Qr2IQRateConfirm(c.id, c.rate), c.expected);
    }
}

// Each expected spec lists FreqMin, FreqMax, IQRateMin, IQRateMax, RangeMin and RangeMax. Ids
// outside the table take the same limits as a known model of that mode, e.g. mode 4 with
// 0xFFFFFFFF matches model 10.
TEST_F(DeviceModelTest, LimitsBySystemModeAndModel)
{
    struct Case {
        std::uint32_t mode, model;
        _Qr2Spec_t expected;
    };
    const Case cases[] = {
        {1, 3, {48 * M, 1000 * M, 10 * M, 30 * M, -550, 100}},
        {1, 37, {48 * M, 2700 * M, 1'250'000, 70 * M, -550, 100}},
        {1, 17, {48 * M, 2700 * M, 10 * M, 10 * M, -550, 100}},
        {2, 24, {1000 * M, 2700 * M, 10 * M, 70 * M, -550, -300}},
        {2, 35, {48 * M, 1000 * M, 1'250'000, 60 * M, -550, -300}},
        {5, 0, {48 * M, 1000 * M, 10 * M, 10 * M, -550, 100}},
        {5, 38, {48 * M, 1000 * M, 10 * M, 10 * M, -550, 100}},
        {3, 35, {500'000, 47'500'000, 1'250'000, 60 * M, -450, 100}},
        {3, 25, {4 * M, 44 * M, 10 * M, 60 * M, -450, 100}},
        {3, 19, {4 * M, 44 * M, 10 * M, 10 * M, -450, 100}},
        {3, 2, {4 * M, 44 * M, 10 * M, 10 * M, -450, 100}},
        {4, 10, {1 * M, 1 * M, 2'500'000, 2'500'000, -450, 100}},
        {4, 0xFFFFFFFFu, {1 * M, 1 * M, 2'500'000, 2'500'000, -450, 100}},
        {6, 28, {1000 * M, 2700 * M, 1'250'000, 10 * M, -550, 100}},
        {6, 35, {100'000, 1000 * M, 1'250'000, 70 * M, -550, 100}},
        {6, 26, {100'000, 1000 * M, 1'250'000, 10 * M, -550, 100}},
        {7, 5, {100'000, 200 * M, 1000, 1 * M, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " model " << c.model);
        status.ProductCatalog = c.model;
        _Qr2Spec_t spec{};
        // With a record pointer the limits are written into the record.
        Model().Qr2InitMinMaxValueForSystemMode(c.mode, &spec);
        EXPECT_TRUE(SameSpec(spec, c.expected));

        // Without a record the same limits land in the context.
        Model().Qr2InitMinMaxValueForSystemMode(c.mode);
        const _Qr2Spec_t fromCtx{ctx->FreqMin, ctx->FreqMax, ctx->IQRateMin, ctx->IQRateMax, ctx->RangeMin, ctx->RangeMax};
        EXPECT_TRUE(SameSpec(fromCtx, c.expected));
        // Gain limits of -300 to 300 are written by the call without a record, whatever the row.
        EXPECT_EQ(ctx->GainMin, -300);
        EXPECT_EQ(ctx->GainMax, 300);
    }
}

// Modes 0, 8 and 0xFFFFFFFF leave a given record and the context's mode-1 limits as they were, yet
// still write the full-band limits and the gain range.
TEST_F(DeviceModelTest, ModeOutsideTheTablesChangesOnlyFullBandAndGain)
{
    status.ProductCatalog = 9;
    status.PumpVer[2] = 2;
    Model().Qr2InitMinMaxValueForSystemMode(1);
    const _Qr2Spec_t before{ctx->FreqMin, ctx->FreqMax, ctx->IQRateMin, ctx->IQRateMax, ctx->RangeMin, ctx->RangeMax};

    for (std::uint32_t mode : {0u, 8u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(mode);
        _Qr2Spec_t record{1, 2, 3, 4, 5, 6};
        const _Qr2Spec_t untouched = record;
        Model().Qr2InitMinMaxValueForSystemMode(mode, &record);
        EXPECT_TRUE(SameSpec(record, untouched));

        // Zeroed first, so the checks show these fields were written again.
        ctx->FullBandLimit[0] = ctx->FullBandLimit[1] = ctx->FullBandLimit[2] = ctx->FullBandLimit[3] = 0;
        ctx->GainMin = ctx->GainMax = 0;
        Model().Qr2InitMinMaxValueForSystemMode(mode);
        const _Qr2Spec_t after{ctx->FreqMin, ctx->FreqMax, ctx->IQRateMin, ctx->IQRateMax, ctx->RangeMin, ctx->RangeMax};
        EXPECT_TRUE(SameSpec(after, before));
        EXPECT_EQ(ctx->FullBandLimit[3], 2700 * M);
        // 2700 MHz less two 56 MHz tiles, since PumpVer byte 2 is 2 here.
        EXPECT_EQ(ctx->FullBandLimit[1], 2588 * M);
        EXPECT_EQ(ctx->GainMin, -300);
        EXPECT_EQ(ctx->GainMax, 300);
    }
}

// limits[0] is the sweep start and limits[3] its end; limits[2] is the start plus two tiles and
// limits[1] the end less two. Example: model 10 with PumpVer byte 2 at 1 uses 48 MHz tiles, giving
// 48+96 = 144 MHz and 2700-96 = 2604 MHz. Bytes 2 and 255 use 56 MHz tiles, giving 160 MHz and
// 2588 MHz.
TEST_F(DeviceModelTest, FullBandLimitByTileAndModel)
{
    struct Case {
        std::uint8_t pumpVer2;
        std::uint32_t model;
        std::uint32_t limits[4];
    };
    const Case cases[] = {
        {1, 10, {48 * M, 2604 * M, 144 * M, 2700 * M}},
        {0, 22, {1000 * M, 2604 * M, 1096 * M, 2700 * M}},
        {1, 12, {48 * M, 904 * M, 144 * M, 1000 * M}},
        {2, 4, {48 * M, 2588 * M, 160 * M, 2700 * M}},
        {2, 25, {1000 * M, 2588 * M, 1112 * M, 2700 * M}},
        {255, 26, {48 * M, 888 * M, 160 * M, 1000 * M}},
        {2, 0xFFFFFFFFu, {48 * M, 888 * M, 160 * M, 1000 * M}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pump " << int{c.pumpVer2} << " model " << c.model);
        status.ProductCatalog = c.model;
        status.PumpVer[2] = c.pumpVer2;
        Model().Qr2InitMinMaxValueForSystemMode(1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ctx->FullBandLimit[i], c.limits[i]) << i;
        }
    }

    // Every model and tile: a sweep covers at least two tiles at either end.
    for (std::uint32_t id = 0; id <= 40; ++id) {
        for (bool wide : {false, true}) {
            std::uint32_t limits[4];
            CQrDeviceModel::FullBandLimitsFor(id, wide, limits);
            const std::uint32_t tile = wide ? 56 * M : 48 * M;
            EXPECT_EQ(limits[2], limits[0] + 2 * tile);
            EXPECT_EQ(limits[1], limits[3] - 2 * tile);
        }
    }
}

// Step indices 0, 1, 7 and 13 map to 1, 8, 48 and 100 MHz; 14 and -1 lie outside the table and
// give 1 MHz.
TEST_F(DeviceModelTest, FrequencyStepTable)
{
    const struct {
        FrequencyStep_t step;
        std::int32_t hz;
    } cases[] = {{0, 1 * M}, {1, 8 * M}, {7, 48 * M}, {13, 100 * M}, {14, 1 * M}, {-1, 1 * M}};
    for (const auto& c : cases) {
        Model().SetFrequencyStepHz(c.step);
        EXPECT_EQ(ctx->FrequencyStepHz, c.hz) << c.step;
    }
}

TEST(DeviceModelVersion, PackedWithTheMajorPartInTheHighestByte)
{
    EXPECT_EQ(_QrVer_u::Pack(1, 2, 3, 4).Value, 0x01020304u);
    // Pack keeps the low byte of each part: 0x105 gives 0x05 and 0x1FF gives 0xFF.
    EXPECT_EQ(_QrVer_u::Pack(0x105, 0, 0, 0x1FF).Value, 0x050000FFu);  // one byte per part

    // Each part of the software version is the matching version constant cut to one byte.
    const _QrVer_u ver = CQrDeviceModel::GetSWVer();
    EXPECT_EQ(ver.Major(), kQrVersionMajor & 0xFF);
    EXPECT_EQ(ver.Minor(), kQrVersionMinor & 0xFF);
    EXPECT_EQ(ver.Third(), kQrVersionThird & 0xFF);
    EXPECT_EQ(ver.Fourth(), kQrVersionFourth & 0xFF);
    EXPECT_NE(ver.Value, 0u);
}

// At an HD rate of 46511.7188, RBW index 3 requests a re-plan in HD mode with the flat-top window,
// which SetupFFT builds as 116 points with a 5.8 dB window correction. The Blackman set point at
// the same rate gives 466 points and 11.5 dB.
TEST_F(DeviceModelTest, HDRadioRequestsReplanOnTheHDPath)
{
    CFft& fft = ctx->Fft;
    status.HDRadioRate = 46511.7188;
    Model().HDRadio_UI_MFC_ResBW(3);
    EXPECT_EQ(fft.ReplanPending, 1);
    EXPECT_EQ(fft.HDMode, 1);
    EXPECT_EQ(fft.WindowType, WINDOW_FLATTOP);
    ASSERT_TRUE(fft.SetupFFT());
    EXPECT_EQ(fft.PointCnt, 116);
    EXPECT_DOUBLE_EQ(fft.WindowCorrDB, 5.8);

    Model().HDRadio_SetQrFFTSetPoint(46511.7188, 0, WINDOW_BLACKMAN);
    ASSERT_TRUE(fft.SetupFFT());
    EXPECT_EQ(fft.PointCnt, 466);
    EXPECT_DOUBLE_EQ(fft.WindowCorrDB, 11.5);
    EXPECT_EQ(fft.HDMode, 1);  // stays set for later plans

    // A rate from the receiver that would overrun the buffers makes no plan.
    std::string reported;
    fft.SetErrorCallback([&](const std::string& text) { reported = text; });
    status.HDRadioRate = 1e9;
    // A rate of 1e9 makes SetupFFT fail, keeps the previous 466-point plan and reports through the
    // error callback.
    Model().HDRadio_UI_MFC_ResBW(1);
    EXPECT_FALSE(fft.SetupFFT());
    EXPECT_EQ(fft.PointCnt, 466);
    EXPECT_FALSE(reported.empty());
}

// In mode 7, model 11's request of 500 is raised to the 1000 minimum. At that rate every RBW from
// 0 to 3 plans zero points, so SetupFFT fails, no plan is held and each failure is reported once:
// four reports in all.
TEST_F(DeviceModelTest, ModeSevenLowestRateGivesNoPointsAndNoPlan)
{
    status.ProductCatalog = 11;
    status.SystemMode = 7;
    Model().Qr2InitMinMaxValueForSystemMode(7);
    const std::uint32_t rate = Model().Qr2IQRateConfirm(11, 500);
    EXPECT_EQ(rate, 1000u);

    CFft& fft = ctx->Fft;
    int reports = 0;
    fft.SetErrorCallback([&](const std::string&) { ++reports; });
    for (std::int32_t rbw = 0; rbw <= 3; ++rbw) {
        fft.SampleRateReq = rate;
        fft.ResBWReq = static_cast<_QrResBWType_e>(rbw);
        // Set on each pass so SetupFFT tries to build the plan again.
        fft.ReplanPending = 1;
        EXPECT_FALSE(fft.SetupFFT());
        EXPECT_EQ(fft.PointCntNew, 0);
        EXPECT_FALSE(fft.HasPlan());
    }
    EXPECT_EQ(reports, 4);
}
