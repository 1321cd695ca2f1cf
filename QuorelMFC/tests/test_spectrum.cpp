// The live spectrum chain fed fragment by fragment: reassembly, the transform and the
// dBm conversion, averaging, units and the settings that wait for a frame boundary.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "SpectrumTestSupport.h"

using namespace qr;
using namespace qrtest;
using Message = qrplat::RecordingWindow::Message;

namespace {

constexpr int kN = 2000;  // 10 MHz at RBW index 1, the plan the link starts with
constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

// Helpers over the fixture's output arrays. Bin k of an n-point plan sits at index n / 2 + k, so a
// tone at bin 100 of 2000 peaks at 1100 and one at bin -250 at 750.
class SpectrumTest : public SpectrumFixture {
protected:
    std::vector<double> Spectrum(int n) const { return {uc->SpectrumDBm.begin(), uc->SpectrumDBm.begin() + n}; }
    // Returns the index of the loudest of the first n bins. When several bins tie,
    // std::max_element returns the first, so the lowest index wins.
    int Peak(int n) const {
        return static_cast<int>(std::max_element(uc->SpectrumDBm.begin(), uc->SpectrumDBm.begin() + n) -
                                uc->SpectrumDBm.begin());
    }
    // Keeps only the recorded message numbers listed in keep, with their arrival order and any
    // duplicates. An order check then ignores unrelated traffic.
    std::vector<qrplat::UINT> Numbers(const std::vector<Message>& got, std::vector<qrplat::UINT> keep) {
        std::vector<qrplat::UINT> out;
        for (const auto& m : got) {
            if (std::find(keep.begin(), keep.end(), m.msg) != keep.end()) out.push_back(m.msg);
        }
        return out;
    }
};

}  // namespace

TEST_F(SpectrumTest, FirstFrameBuildsTheDefaultPlanThenSpectraFollow) {
    EXPECT_FALSE(cc->Fft.HasPlan());
    std::int32_t pointsAtReplan = -1;
    // The hook runs while WM_FFT_REPLANNED is being delivered. Reading PointCnt there shows the
    // new plan is already in place before the window is told.
    main.SetHook([&](const Message& m) -> qrplat::LRESULT {
        if (m.msg == WM_FFT_REPLANNED) pointsAtReplan = cc->Fft.PointCnt;  // the sender waits meanwhile
        return 0;
    });
    const auto frame = MakeFrame(kN, {{100, 4000}}, 20);
    const auto fragments = Fragments(CMD_STREAM_CAPTURE, frame);
    ASSERT_EQ(fragments.size(), 8u);  // 8000 bytes: the last fragment carries 192 bytes past the frame
    Feed(fragments);
    const auto got = Got();
    // The frame that brings the plan only replans and applies settings and gives no spectrum. That
    // is why a second frame goes through SpectraFor below.
    EXPECT_EQ(Numbers(got, {WM_FFT_REPLANNED, WM_SETTINGS_APPLIED, WM_SPECTRUM_DATA}),
              (std::vector<qrplat::UINT>{WM_FFT_REPLANNED, WM_SETTINGS_APPLIED}));
    EXPECT_EQ(pointsAtReplan, kN);
    EXPECT_EQ(cc->Fft.FrameBytes, 4 * kN);
    EXPECT_DOUBLE_EQ(cc->Fft.WindowCorrDB, 5.8);

    EXPECT_EQ(SpectraFor(frame), 1u);
    // The peak lands at kN / 2 + 100 = 1100: the tone's bin counted from the centre.
    EXPECT_EQ(Peak(kN), kN / 2 + 100);
}

TEST_F(SpectrumTest, OnlyAnUnbrokenRunOfFragmentsMakesAFrame) {
    Prime();
    const auto good = Fragments(CMD_STREAM_CAPTURE, MakeFrame(kN, {{100, 4000}}, 20));
    const std::uint32_t kHuge = 0xFFFFFFFFu;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> order;  // fragment numbers as they arrive
        std::size_t spectra;
    } cases[] = {
        {"in order", {5, 6, 7, 8, 9, 10, 11, 12}, 1},
        {"one more after the frame is whole", {5, 6, 7, 8, 9, 10, 11, 12, 13}, 1},
        {"7 lost", {5, 6, 8, 9, 10, 11, 12}, 0},
        {"7 lost, the frame filled by a later one", {5, 6, 8, 9, 10, 11, 12, 13}, 0},
        {"8 twice", {5, 6, 7, 8, 8, 9, 10, 11, 12}, 0},
        {"8 and 9 exchanged", {5, 6, 7, 9, 8, 10, 11, 12}, 0},
        {"first fragment again restarts", {5, 6, 5, 6, 7, 8, 9, 10, 11, 12}, 1},
        {"no first fragment", {6, 7, 8, 9, 10, 11, 12, 13}, 0},
        {"number below 5 inside", {5, 6, 4, 7, 8, 9, 10, 11, 12}, 0},
        {"number 0 inside", {5, 6, 0, 7, 8, 9, 10, 11, 12}, 0},
        {"number past the half inside", {5, 6, 125, 7, 8, 9, 10, 11, 12}, 0},
        {"huge number inside", {5, 6, kHuge, 7, 8, 9, 10, 11, 12}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t s : c.order) {
            // Numbers 5 to 12 carry the good frame's payloads in their usual places, and any other
            // number gets an empty packet. The s >= 5 test comes first, so s - 5 is never formed
            // for a number below 5, where the unsigned subtraction would wrap.
            _QrPacket_t p = s >= 5 && s - 5 < good.size() ? good[s - 5] : Packet(CMD_STREAM_CAPTURE, s);
            // Every packet is given its own number and a full fragment length, so the cases differ
            // only in numbering.
            p.SubId = s;
            p.Length = kFragment;
            Dispatch(p);
        }
        // After each case, a clean run must give exactly one spectrum. This shows the broken run
        // left nothing half-assembled to spoil the next frame.
        EXPECT_EQ(Count(Got(), WM_SPECTRUM_DATA), c.spectra);
        Feed(good);  // the next frame starts cleanly
        EXPECT_EQ(Count(Got(), WM_SPECTRUM_DATA), 1u);
    }
}

TEST_F(SpectrumTest, HostileFragmentNumbersNeverWrite) {
    Prime();
    constexpr std::uint8_t kMark = 0x5A;
    // Both halves of the frame store are stamped with a marker, so any byte a stray number writes
    // shows up as a change.
    for (auto& half : uc->FrameBuf) half.fill(kMark);
    uc->PowerOffset = 1.25f;
    _QrPacket_t first = Packet(CMD_STREAM_CAPTURE, 5);
    first.Length = kFragment;
    first.Payload.fill(0x11);
    Dispatch(first);  // a frame is open: hostile numbers now reach the store
    // These numbers lie below the first fragment or far past the frame, up to the top of the
    // 32-bit range. None of them may write a byte.
    for (std::uint32_t s : {0u, 1u, 4u, 125u, 126u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFBu, 0xFFFFFFFFu}) {
        _QrPacket_t p = Packet(CMD_STREAM_CAPTURE, s);
        p.Length = kFragment;
        p.Payload.fill(0xEE);
        Dispatch(p);
    }
    int opened = 0;
    // Exactly one half must hold the 0x11 first fragment in its first kFragment bytes. Every other
    // byte of both halves must still carry the marker.
    for (const auto& half : uc->FrameBuf) {
        const bool firstStored = std::all_of(half.begin(), half.begin() + kFragment, [](auto b) { return b == 0x11; });
        opened += firstStored;
        EXPECT_TRUE(std::all_of(half.begin() + (firstStored ? kFragment : 0), half.end(),
                                [](auto b) { return b == kMark; }));
    }
    EXPECT_EQ(opened, 1);
    // Nothing else changes and nothing is announced, and a well-formed frame afterwards still
    // converts.
    EXPECT_FLOAT_EQ(uc->PowerOffset, 1.25f);
    EXPECT_TRUE(Got().empty());
    EXPECT_EQ(SpectraFor(MakeFrame(kN, {{10, 3000}}, 20)), 1u);
}

TEST_F(SpectrumTest, StreamsAreTakenByOperatingMode) {
    cc->RecordPlayMode = MODE_CAPTURE;
    Prime();
    const auto frame = MakeFrame(kN, {{10, 3000}}, 20);
    struct Case {
        std::int32_t mode;
        std::uint32_t cmd;
        std::size_t spectra;
    } cases[] = {
        {MODE_CAPTURE, CMD_STREAM_CAPTURE, 1}, {MODE_CAPTURE, CMD_STREAM_PLAY, 0},
        {MODE_PLAY, CMD_STREAM_PLAY, 1},       {MODE_PLAY, CMD_STREAM_CAPTURE, 0},
        {MODE_FULLBAND, CMD_STREAM_CAPTURE, 0}, {MODE_FULLBAND, CMD_STREAM_PLAY, 0},
        {2, CMD_STREAM_CAPTURE, 1},            {2, CMD_STREAM_PLAY, 1},
    };
    // Each mode takes only its own stream: capture takes the capture stream, play takes the play
    // stream, full band takes neither, and mode 2 takes both.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " cmd " << c.cmd);
        cc->RecordPlayMode = c.mode;
        EXPECT_EQ(SpectraFor(frame, c.cmd), c.spectra);
    }
}

TEST_F(SpectrumTest, ToneLevelMatchesTheDefinitionThroughTheWholeChain) {
    uc->PowerOffset = 1.5f;
    link->SetDevStatusField(&DeviceStatus_t::RecordCalDBm, -2.0f);
    // PowerOffset 1.5, the fixed -9.4 term and RecordCalDBm -2.0 sum to -9.9 dB, the compensation
    // expected for the capture stream.
    const double compensation = 1.5 - 9.4 - 2.0;
    struct Case {
        const char* name;
        std::int32_t rbw;
        WINDOW_TYPE_e window;
        int n;
        int bin;
    } cases[] = {
        {"flat-top above the centre", QR_RBW_5KHZ, WINDOW_FLATTOP, 2000, 100},
        {"flat-top below the centre", QR_RBW_5KHZ, WINDOW_FLATTOP, 2000, -250},
        {"Blackman", QR_RBW_5KHZ, WINDOW_BLACKMAN, 2000, 37},
        {"3 kHz bins, N = 3334", QR_RBW_3KHZ, WINDOW_FLATTOP, 3334, 500},
        {"20 kHz bins", QR_RBW_20KHZ, WINDOW_BLACKMAN, 500, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Point counts follow rate over bin width: 10 MHz / 5 kHz = 2000 and 10 MHz / 20 kHz =
        // 500. For 3 kHz, 10 MHz / 3 kHz = 3333.3, which the plan rounds up to 3334.
        link->SetQrFFTSetPoint(10'000'000, c.rbw, c.window);
        Prime();
        ASSERT_EQ(cc->Fft.PointCnt, c.n);
        const auto frame = MakeFrame(c.n, {{static_cast<double>(c.bin), 6000}}, 3);
        ASSERT_EQ(SpectraFor(frame), 1u);
        const int index = c.n / 2 + c.bin;
        EXPECT_EQ(Peak(c.n), index);
        EXPECT_DOUBLE_EQ(uc->CompensationDBm, compensation);
        const bool blackman = c.window == WINDOW_BLACKMAN;
        // Four bins are compared with the fixture's direct definition: the peak, a bin three above
        // it, a bin two below it and a far bin. So both the tone and the skirt around it must
        // match.
        for (int off : {0, 3, -2, 40}) {
            SCOPED_TRACE(off);
            EXPECT_NEAR(uc->SpectrumDBm[index + off], DirectLevel(frame, c.n, c.bin + off, blackman, compensation, 0),
                        1e-6);
        }
        EXPECT_EQ(uc->SampleI[7], static_cast<std::int16_t>(GetLE16(&frame[28])));
        EXPECT_EQ(uc->SampleQ[c.n - 1], static_cast<std::int16_t>(GetLE16(&frame[4 * c.n - 2])));
    }
}

TEST_F(SpectrumTest, SpectralInversionMirrorsOnlyThePlayStream) {
    link->SetDevStatusField(&DeviceStatus_t::PlayGain, 25);  // tenths of a dB
    link->SetDevStatusField(&DeviceStatus_t::PlayCalDBm, 1.0f);
    struct Case {
        const char* name;
        std::int32_t mode;
        std::int32_t inversion;
        int peak;
    } cases[] = {
        {"play, inverted", MODE_PLAY, 1, kN / 2 - 100},
        {"play, upright", MODE_PLAY, 0, kN / 2 + 100},
        {"capture, inversion ignored", MODE_CAPTURE, 1, kN / 2 + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cc->RecordPlayMode = c.mode;
        const std::uint32_t cmd = c.mode == MODE_PLAY ? CMD_STREAM_PLAY : CMD_STREAM_CAPTURE;
        Prime(cmd);
        link->SetSpectralInv(c.inversion);  // taken over by the next whole frame
        const auto frame = MakeFrame(kN, {{100, 6000}}, 3);
        ASSERT_EQ(SpectraFor(frame, cmd), 1u);
        // Inversion mirrors the spectrum about the centre: bin +100 of 2000 moves from index 1100
        // to 900. It is applied only when the play stream is in use.
        EXPECT_EQ(Peak(kN), c.peak);
        const bool exchanged = c.mode == MODE_PLAY && c.inversion == 1;
        EXPECT_EQ(uc->SampleI[5], static_cast<std::int16_t>(GetLE16(&frame[20 + (exchanged ? 2 : 0)])));
        // Play adds PlayCalDBm 1.0 and PlayGain 25 tenths (2.5 dB) to the -9.4 term, giving -5.9
        // dB. Capture expects -9.4 alone.
        const double compensation = c.mode == MODE_PLAY ? -9.4 + 1.0 + 2.5 : -9.4;
        EXPECT_NEAR(uc->CompensationDBm, compensation, 1e-12);
    }
}

TEST_F(SpectrumTest, OverloadIsReportedOncePerFrameAndTheFrameStillConverts) {
    Prime();
    struct Case {
        std::int16_t i, q;
        std::size_t overloads;
    } cases[] = {{32667, 0, 0}, {32668, 0, 1}, {-32668, 0, 0}, {-32669, 0, 1}, {0, -32768, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << "," << c.q);
        // ConstantFrame repeats the same value at every point. Even so, at most one
        // WM_SAMPLE_OVERLOAD is sent per frame, and the spectrum is still produced.
        FeedFrame(ConstantFrame(kN, c.i, c.q));
        const auto got = Got();
        EXPECT_EQ(Count(got, WM_SAMPLE_OVERLOAD), c.overloads);
        EXPECT_EQ(Count(got, WM_SPECTRUM_DATA), 1u);
    }
}

TEST_F(SpectrumTest, ExponentialAveragingStartsAtAFrameEndAndFollowsItsFactor) {
    Prime();
    // The factor is 1 / count, so a count of 4 gives 0.25.
    ASSERT_EQ(link->SetAverageType(AVR_EXPONENTIAL, 4), kQrDone);
    // The request becomes active only at this frame's end. This frame seeds the average with its
    // own spectrum and sends no spectrum.
    FeedFrame(MakeFrame(kN, {{100, 6000}}, 30, 1));
    auto got = Got();
    EXPECT_EQ(Count(got, WM_SETTINGS_APPLIED), 1u);
    EXPECT_EQ(Count(got, WM_SPECTRUM_DATA), 0u);
    EXPECT_EQ(cc->AvrType.load(), AVR_EXPONENTIAL);
    EXPECT_EQ(cc->AvrCnt.load(), 4);
    EXPECT_DOUBLE_EQ(cc->AvrFactor.load(), 0.25);
    EXPECT_TRUE(std::equal(uc->SpectrumDBm.begin(), uc->SpectrumDBm.begin() + kN, uc->SpectrumAvg.begin()));

    const auto other = MakeFrame(kN, {{-300, 2000}}, 30, 2);
    const std::vector<double> before(uc->SpectrumAvg.begin(), uc->SpectrumAvg.begin() + kN);
    // Each bin must follow output = 0.25 × raw + 0.75 × previous average, and the stored average
    // must equal the output.
    ASSERT_EQ(SpectraFor(other), 1u);
    for (int k = 0; k < kN; ++k) {
        ASSERT_NEAR(uc->SpectrumDBm[k], 0.25 * uc->SpectrumRaw[k] + 0.75 * before[k], 1e-9) << k;
        ASSERT_EQ(uc->SpectrumAvg[k], uc->SpectrumDBm[k]) << k;
    }
    // After 60 more identical frames the old average's share is 0.75^60, about 3e-8, so every bin
    // ends within 1e-3 of its raw level.
    for (int i = 0; i < 60; ++i) FeedFrame(other);
    for (int k = 0; k < kN; ++k) ASSERT_NEAR(uc->SpectrumDBm[k], uc->SpectrumRaw[k], 1e-3) << k;
}

TEST_F(SpectrumTest, ASilentFrameDoesNotHoldTheAverageAtMinusInfinity) {
    link->SetAverageType(AVR_EXPONENTIAL, 4);
    Prime();
    // A frame of zeros gives every bin zero energy, where a logarithm would read minus infinity.
    // The average must still stay finite.
    ASSERT_EQ(SpectraFor(ConstantFrame(kN, 0, 0)), 1u);
    for (int k = 0; k < kN; ++k) ASSERT_TRUE(std::isfinite(uc->SpectrumAvg[k])) << k;
    // Such a bin reads the -200 dB floor, minus the 5.8 dB flat-top correction, plus the
    // compensation. In dBm there is no unit offset to add.
    const double floor = -200.0 - 5.8 + uc->CompensationDBm;
    EXPECT_NEAR(uc->SpectrumRaw[0], floor, 1e-9);

    const auto tone = MakeFrame(kN, {{100, 6000}}, 30);
    // Eighty tone frames shrink the silent frame's share to 0.75^80, about 1e-10. The average can
    // converge only because the floor kept it finite.
    for (int i = 0; i < 80; ++i) FeedFrame(tone);
    for (int k = 0; k < kN; ++k) ASSERT_NEAR(uc->SpectrumDBm[k], uc->SpectrumRaw[k], 1e-3) << k;
    EXPECT_EQ(Peak(kN), kN / 2 + 100);
}

TEST_F(SpectrumTest, AverageTypeRequestsAreCheckedAndWaitForTheFrame) {
    Prime();
    struct Case {
        std::int32_t type, count;
        unsigned result;
        std::int32_t count2;  // requested count afterwards
        double factor;        // requested factor afterwards
    } cases[] = {
        {1, 0, kQrRefused, 10, 0.1},  {1, 101, kQrRefused, 10, 0.1}, {1, -3, kQrRefused, 10, 0.1},
        {1, 1, kQrDone, 1, 1.0},      {1, 100, kQrDone, 100, 0.01},  {0, 0, kQrDone, 0, 0.01},
    };
    // For type 1, counts 1 to 100 are accepted. A refused request still records the type but keeps
    // the earlier count and factor, starting from 10 and 0.1. Type 0 with count 0 is accepted and
    // keeps the 100 and 0.01 left by the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "," << c.count);
        // Cleared in every case so that SettingsChanged shows what this request alone did: only an
        // accepted request sets it.
        cc->SettingsChanged = 0;
        EXPECT_EQ(link->SetAverageType(c.type, c.count), c.result);
        EXPECT_EQ(cc->AvrTypeReq.load(), c.type);
        EXPECT_EQ(cc->AvrCntReq.load(), c.count2);
        EXPECT_DOUBLE_EQ(cc->AvrFactorReq.load(), c.factor);
        EXPECT_EQ(cc->SettingsChanged.load(), c.result == kQrDone ? 1 : 0);
        EXPECT_EQ(cc->AvrType.load(), AVR_NONE);  // only a frame end makes it active
    }

    // Another type makes no spectrum at all.
    link->SetAverageType(2, 5);
    // This frame makes type 2 active, and only the settings message is sent.
    FeedFrame(MakeFrame(kN, {}, 20));
    EXPECT_EQ(Count(Got(), WM_SETTINGS_APPLIED), 1u);
    // A sentinel value shows that no conversion writes the spectrum while type 2 is active.
    uc->SpectrumDBm.fill(1.0);
    EXPECT_EQ(SpectraFor(MakeFrame(kN, {{5, 5000}}, 20)), 0u);
    EXPECT_EQ(uc->SpectrumDBm[kN / 2 + 5], 1.0);

    link->SetAverageType(1, 4);
    // InitAverageType drops the pending type-1 request back to none, count 10 and factor 0.1, and
    // flags the settings as changed.
    link->InitAverageType();
    EXPECT_EQ(cc->AvrType.load(), AVR_NONE);
    EXPECT_EQ(cc->AvrTypeReq.load(), AVR_NONE);
    EXPECT_EQ(cc->AvrCntReq.load(), 10);
    EXPECT_DOUBLE_EQ(cc->AvrFactorReq.load(), 0.1);
    EXPECT_EQ(cc->SettingsChanged.load(), 1);
}

TEST_F(SpectrumTest, UnitSwitchWaitsForALiveRunStateThenShiftsTheLevels) {
    // With run state 0 the unit switch requested below waits: two frames later the unit is still
    // dBm and the tone's level has not moved.
    link->SetDevStatusField(&DeviceStatus_t::RunState, 0);
    Prime();
    const auto tone = MakeFrame(kN, {{100, 6000}}, 3);
    ASSERT_EQ(SpectraFor(tone), 1u);
    const double dbm = uc->SpectrumDBm[kN / 2 + 100];

    link->SetPowerUnitdBType(POWER_UNIT_DBUV);
    FeedFrame(tone);
    FeedFrame(tone);
    auto got = Got();
    EXPECT_EQ(Count(got, WM_UNIT_CHANGING) + Count(got, WM_UNIT_CHANGED), 0u);
    EXPECT_EQ(link->GetPowerUnitdBType(), POWER_UNIT_DBM);
    EXPECT_DOUBLE_EQ(uc->SpectrumDBm[kN / 2 + 100], dbm);

    Power_Unit_dB_e unitWhileChanging = POWER_UNIT_DBUV;
    main.SetHook([&](const Message& m) -> qrplat::LRESULT {
        // Reading the unit inside WM_UNIT_CHANGING shows that the message arrives while the old
        // unit is still in force.
        if (m.msg == WM_UNIT_CHANGING) unitWhileChanging = link->GetPowerUnitdBType();
        return 0;
    });
    link->SetDevStatusField(&DeviceStatus_t::RunState, 5);
    FeedFrame(tone);
    got = Got();
    // The frame that applies the change sends the changing, changed and settings-applied messages
    // in that order, and no spectrum.
    EXPECT_EQ(Numbers(got, {WM_UNIT_CHANGING, WM_UNIT_CHANGED, WM_SETTINGS_APPLIED, WM_SPECTRUM_DATA}),
              (std::vector<qrplat::UINT>{WM_UNIT_CHANGING, WM_UNIT_CHANGED, WM_SETTINGS_APPLIED}));
    EXPECT_EQ(unitWhileChanging, POWER_UNIT_DBM);
    EXPECT_EQ(link->GetPowerUnitdBType(), POWER_UNIT_DBUV);
    // Going from dBm to dBuV adds 107 dB, the same value the unit table below gives, so the same
    // tone then reads 107 dB higher.
    EXPECT_EQ(cc->Fft.UnitOffset, 107);
    ASSERT_EQ(SpectraFor(tone), 1u);
    EXPECT_NEAR(uc->SpectrumDBm[kN / 2 + 100], dbm + 107, 1e-9);

    struct Case {
        std::uint32_t runState;
        bool applied;
    } states[] = {{2, true}, {3, false}, {8, true}, {13, false}, {5, true}};
    Power_Unit_dB_e unit = POWER_UNIT_DBUV;
    for (const Case& c : states) {
        SCOPED_TRACE(c.runState);
        // This alternates the requested unit. A held request leaves the current unit unchanged, so
        // some steps ask for the unit already in force, and those still apply and announce a
        // change.
        unit = unit == POWER_UNIT_DBMV ? POWER_UNIT_DBM : POWER_UNIT_DBMV;
        // Without this clear, a request held in the previous step would still be pending here.
        cc->Fft.UnitChangePending = 0;
        link->SetPowerUnitdBType(unit);
        link->SetDevStatusField(&DeviceStatus_t::RunState, c.runState);
        FeedFrame(tone);
        EXPECT_EQ(Count(Got(), WM_UNIT_CHANGING), c.applied ? 1u : 0u);
        EXPECT_EQ(cc->Fft.UnitChangePending.load(), c.applied ? 0 : 1);
    }
}

TEST(SpectrumUnits, RelativePowerBetweenUnits) {
    struct Case {
        std::int32_t from, to, db;
    } cases[] = {
        {0, 0, 0},   {0, 1, 47},  {0, 2, 107}, {1, 0, -47}, {1, 1, 0},  {1, 2, 60},
        {2, 0, -107}, {2, 1, -60}, {2, 2, 0},   {3, 0, 0},   {0, 5, 5}, {-1, 2, 2},
    };
    // Among units 0 to 2 the offsets are antisymmetric and add up along the chain: 47 + 60 = 107.
    for (const Case& c : cases) {
        EXPECT_EQ(CQuorelMFC::GetAverageRelativePowerdB(c.from, c.to), c.db) << c.from << "->" << c.to;
    }
}

TEST_F(SpectrumTest, ReplanTakesEffectAtTheNextFirstFragment) {
    Prime();
    std::int32_t pointsAtReplan = -1;
    main.SetHook([&](const Message& m) -> qrplat::LRESULT {
        if (m.msg == WM_FFT_REPLANNED) pointsAtReplan = cc->Fft.PointCnt;
        return 0;
    });
    // At 30 MHz, 5 kHz bins give 30 MHz / 5 kHz = 6000 points, or 4 × 6000 = 24000 bytes per
    // frame.
    link->SetQrFFTSetPoint(30'000'000, QR_RBW_5KHZ, WINDOW_FLATTOP);
    EXPECT_EQ(cc->Fft.PointCnt, kN);  // nothing changes before a frame starts
    FeedFrame(MakeFrame(kN, {{10, 3000}}, 20));  // 8 fragments no longer make a frame
    auto got = Got();
    // The old-size frame only brings in the plan. It fills too little of a 24000-byte frame to
    // give a spectrum or apply settings.
    EXPECT_EQ(Count(got, WM_FFT_REPLANNED), 1u);
    EXPECT_EQ(Count(got, WM_SPECTRUM_DATA) + Count(got, WM_SETTINGS_APPLIED), 0u);
    EXPECT_EQ(pointsAtReplan, 6000);
    EXPECT_EQ(cc->Fft.FrameBytes, 24000);

    const auto wide = MakeFrame(6000, {{-700, 5000}}, 20);
    // The first full 6000-point frame applies settings, and the next one gives a spectrum peaking
    // at 3000 - 700 = 2300.
    FeedFrame(wide);
    EXPECT_EQ(Count(Got(), WM_SETTINGS_APPLIED), 1u);
    ASSERT_EQ(SpectraFor(wide), 1u);
    EXPECT_EQ(Peak(6000), 3000 - 700);

    // A window change alone keeps N and swaps the correction.
    link->SetQrFFTSetPoint(30'000'000, QR_RBW_5KHZ, WINDOW_BLACKMAN);
    FeedFrame(wide);
    // Even with N unchanged, a window change is announced as a replan. The correction moves from
    // flat-top's 5.8 dB to Blackman's 11.5.
    EXPECT_EQ(Count(Got(), WM_FFT_REPLANNED), 1u);
    EXPECT_EQ(cc->Fft.PointCnt, 6000);
    EXPECT_DOUBLE_EQ(cc->Fft.WindowCorrDB, 11.5);

    // A refused plan keeps the one there is, says why, and claims no new plan.
    link->SetQrFFTSetPoint(30'000'000, 4, WINDOW_FLATTOP);
    FeedFrame(wide);
    got = Got();
    EXPECT_EQ(Count(got, WM_FFT_REPLANNED), 0u);
    EXPECT_EQ(Count(got, WM_SPECTRUM_DATA), 1u);
    EXPECT_EQ(cc->Fft.PointCnt, 6000);
    EXPECT_FALSE(Errors().empty());

    // While an RF-trigger window is registered the plan has 4 kHz bins.
    link->SetRFTriggerWindowHandle(main.Handle());
    // With the trigger window registered, a 3 kHz request at 10 MHz gives 10 MHz / 4 kHz = 2500
    // points.
    link->SetQrFFTSetPoint(10'000'000, QR_RBW_3KHZ, WINDOW_FLATTOP);
    FeedFrame(MakeFrame(2500, {}, 20));
    EXPECT_EQ(Count(Got(), WM_FFT_REPLANNED), 1u);
    EXPECT_EQ(pointsAtReplan, 2500);
}

TEST_F(SpectrumTest, AnOrdinaryReplanLeavesTheHDRadioPath) {
    Prime();
    struct Step {
        bool hd;
        std::int32_t rbw;
        std::int32_t points;
    } steps[] = {
        {true, 3, 116},  // the HD Radio path at its own rate
        {false, QR_RBW_5KHZ, 2000},  // then an ordinary plan at 10 MHz
        {false, QR_RBW_10KHZ, 1000},
        {true, 0, 466},  // and back on the HD path when it is asked for
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.points);
        if (s.hd) {
            link->HDRadio_SetQrFFTSetPoint(46511.7188, s.rbw, WINDOW_FLATTOP);
        } else {
            link->SetQrFFTSetPoint(10'000'000, s.rbw, WINDOW_FLATTOP);
        }
        // HDMode follows each request at once, before any frame arrives: an HD request sets it and
        // an ordinary SetQrFFTSetPoint clears it.
        EXPECT_EQ(cc->Fft.HDMode.load(), s.hd ? 1 : 0);
        // Each step's frame has that step's size, so exactly one replan follows and PointCnt takes
        // the step's count.
        FeedFrame(MakeFrame(s.points, {}, 20));
        EXPECT_EQ(Count(Got(), WM_FFT_REPLANNED), 1u);
        EXPECT_EQ(cc->Fft.PointCnt, s.points);
    }
}

TEST_F(SpectrumTest, WithoutAPlanNothingIsConvertedOrAnnounced) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::int32_t rbw;
    } cases[] = {{"RBW index 4", 10'000'000, 4}, {"1000 Hz", 1000, QR_RBW_3KHZ}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Running SetUp again rebuilds the fixture, so each case starts from a link that has never
        // held a plan.
        SetUp();  // a fresh link: no plan yet
        link->SetQrFFTSetPoint(c.rate, c.rbw, WINDOW_FLATTOP);
        for (int i = 0; i < 3; ++i) {
            FeedFrame(MakeFrame(kN, {{100, 6000}}, 20));
            // Frames of the default size and of kQrMaxPoints alike fail to create a plan while the
            // only request is refused.
            FeedFrame(MakeFrame(kQrMaxPoints, {{100, 6000}}, 20));
        }
        const auto got = Got();
        EXPECT_EQ(Count(got, WM_FFT_REPLANNED) + Count(got, WM_SETTINGS_APPLIED) + Count(got, WM_SPECTRUM_DATA), 0u);
        EXPECT_FALSE(cc->Fft.HasPlan());
        // With no plan, FFTConvertDBm leaves the spectrum at zero.
        link->FFTConvertDBm(1.0);
        EXPECT_TRUE(std::all_of(uc->SpectrumDBm.begin(), uc->SpectrumDBm.end(), [](double v) { return v == 0.0; }));

        // A valid request made afterwards still brings the chain back.
        link->SetQrFFTSetPoint(10'000'000, QR_RBW_5KHZ, WINDOW_FLATTOP);
        Prime();
        EXPECT_EQ(SpectraFor(MakeFrame(kN, {{100, 6000}}, 20)), 1u);
    }
}

TEST_F(SpectrumTest, ResolutionBandwidthTakesTheRateOfTheMode) {
    struct Case {
        const char* name;
        std::int32_t mode;
        std::uint32_t catalog, recordBW;
        std::uint32_t rate;
    } cases[] = {
        {"play", MODE_PLAY, 9, 1, 2'500'000},
        {"second generation", MODE_CAPTURE, 9, 1, 60'000'000},
        {"first generation, wide", MODE_CAPTURE, 0, 1, 30'000'000},
        {"first generation, narrow", MODE_FULLBAND, 1, 0, 10'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cc->RecordPlayMode = c.mode;
        link->SetDevStatusField(&DeviceStatus_t::ProductCatalog, c.catalog);
        link->SetDevStatusField(&DeviceStatus_t::RecordBW, c.recordBW);
        // Both rates are set in every case, so SampleRateReq shows which one was chosen. Play
        // takes PlayIQRate, 2.5 MHz, and capture on catalog 9 takes IQRate, 60 MHz. Catalog 0 with
        // record BW 1 gives 30 MHz, and catalog 1 with record BW 0 gives 10 MHz.
        link->SetDevStatusField(&DeviceStatus_t::PlayIQRate, 2'500'000);
        link->SetDevStatusField(&DeviceStatus_t::IQRate, 60'000'000);
        // Blackman and a cleared pending flag are set beforehand, to show that the request forces
        // flat-top and marks a replan as pending.
        cc->Fft.WindowType = WINDOW_BLACKMAN;
        cc->Fft.ReplanPending = 0;
        link->UI_MFC_ResBW(QR_RBW_10KHZ);
        EXPECT_EQ(cc->Fft.SampleRateReq.load(), c.rate);
        EXPECT_EQ(cc->Fft.ResBWReq.load(), QR_RBW_10KHZ);
        EXPECT_EQ(cc->Fft.WindowType.load(), WINDOW_FLATTOP);
        EXPECT_EQ(cc->Fft.ReplanPending.load(), 1);
    }
    link->UI_MFC_RecordBW();
    EXPECT_EQ(Count(Got(), WM_RECORD_BW_CHANGED), 1u);
}

TEST_F(SpectrumTest, BandPowerSumsTheRangeThatExistsOfTheModesSpectrum) {
    Prime();
    std::fill_n(uc->SpectrumDBm.begin(), kN, -50.0);
    std::fill_n(uc->SpectrumRaw.begin(), kN, -80.0);
    // Ten bins at -50 dB sum to -40 dB in power. The -5.6 dB term is applied once to every sum,
    // giving -45.6.
    const double ten = -50.0 - 5.6 + 10.0;  // ten equal bins: + 10 log10(10)
    struct Case {
        const char* name;
        std::int32_t first, last;
        double power;
    } cases[] = {
        {"ten bins", 100, 109, ten},
        {"one bin", 7, 7, -55.6},
        {"last before first", 109, 100, kMinusInf},
        {"starts below 0", -5, 4, ten - 10.0 + 10.0 * std::log10(5.0)},
        {"ends past N", kN - 3, kN + 500, -55.6 + 10.0 * std::log10(3.0)},
        {"wholly past N", kN, kN + 9, kMinusInf},
        {"wholly below 0", -20, -1, kMinusInf},
    };
    // Ranges are clipped to 0..N-1. -5..4 keeps five bins: -55.6 + 6.99 = -48.61. N-3..N+500 keeps
    // three: -55.6 + 4.77 = -50.83. An empty or reversed range gives minus infinity.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double p = link->CalcuBandPower(c.first, c.last);
        if (std::isinf(c.power)) {
            EXPECT_EQ(p, c.power);
        } else {
            EXPECT_NEAR(p, c.power, 1e-9);
        }
        // Each result is also stored as the RF-trigger band's current power.
        EXPECT_EQ(link->GetRFTriggerBWPowerCurr(), p);
    }
    // Averaging on: the un-averaged spectrum; another unit: its offset stays outside the sum.
    cc->AvrType = AVR_EXPONENTIAL;
    // With averaging on, the sum reads SpectrumRaw at -80 rather than the averaged -50.
    EXPECT_NEAR(link->CalcuBandPower(100, 109), -80.0 - 5.6 + 10.0, 1e-9);
    cc->Fft.UnitOffset = 107;
    std::fill_n(uc->SpectrumRaw.begin(), kN, -80.0 + 107);
    // The raw levels already carry the 107 dB unit offset, and the sum returns it unchanged on top
    // of the result.
    EXPECT_NEAR(link->CalcuBandPower(100, 109), -80.0 - 5.6 + 10.0 + 107, 1e-9);
    // Full band without arrays: nothing to sum.
    cc->RecordPlayMode = MODE_FULLBAND;
    EXPECT_EQ(link->CalcuBandPower(0, 10), kMinusInf);
}

TEST_F(SpectrumTest, ExcludedBinsAndChannelPower) {
    Prime();
    struct Case {
        std::uint32_t span, excluded;
        std::int32_t count;
    } cases[] = {
        {10'000'000, 500'000, 100}, {10'000'000, 502'500, 102}, {10'000'000, 0, 0},
        {0, 500'000, 0},            {10'000'000, 4'000'000'000u, kN},
    };
    // With 2000 bins over 10 MHz, each bin is 5 kHz. So 500 kHz excludes 100 bins, while 502.5 kHz
    // gives 102 rather than 100 or 101. A zero span excludes none, and an oversized exclusion is
    // capped at N.
    for (const Case& c : cases) {
        EXPECT_EQ(link->CalcuExcludeCnt(c.span, c.excluded), c.count) << c.span << " " << c.excluded;
        EXPECT_EQ(link->GetExcludeCnt(), c.count);
    }
    uc->CompensationDBm = -3.0;
    // Dividing the input by 100 lowers the result by 20 dB, so the conversion is 10·log10 of its
    // argument, and the reference input reads exactly the compensation.
    EXPECT_NEAR(link->ConvertChDBm(1073741824.0), -3.0, 1e-12);
    EXPECT_NEAR(link->ConvertChDBm(1073741824.0 / 100), -23.0, 1e-12);
}
