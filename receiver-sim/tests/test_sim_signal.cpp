/*
 * Checks that the simulated receiver's IQ frames put a configured tone in the expected frequency
 * bin at the expected level, that two generators built from the same options give identical
 * frames, and that zero or oversized sample counts give empty frames. It also checks that the
 * power and GPS lines from the simulated track parse back through the link's parsers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ctime>
#include <numbers>

#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrLogParser.h"
#include "receiversim/CSimSignal.h"
#include "receiversim/CSimTrack.h"

using namespace qrsim;

TEST(SimSignal, ToneLandsInItsBinAndTheSeedRepeats) {
    SimOptions o;
    o.tones = {{1'000'000, -20}};
    o.channel.enabled = false;
    CSimSignal a(o), b(o);
    const std::int32_t n = 2000;
    const double rate = 10'000'000;
    const auto& frame = a.NextFrame(n, rate);
    ASSERT_EQ(frame.size(), 8000u);
    EXPECT_EQ(frame, b.NextFrame(n, rate));
    EXPECT_TRUE(a.NextFrame(0, rate).empty());
    // A count of zero or of 30721 gives an empty frame rather than a partial one.
    EXPECT_TRUE(a.NextFrame(30721, rate).empty());

    // Direct DFT at the tone's bin (1 MHz / 5 kHz = bin 200) and at a quiet bin.
    auto power = [&](int bin) {
        std::complex<double> sum;
        for (int k = 0; k < n; ++k) {
            const double i = static_cast<std::int16_t>(qr::GetLE16(&frame[4 * k]));
            const double q = static_cast<std::int16_t>(qr::GetLE16(&frame[4 * k + 2]));
            sum += std::complex<double>(i, q) * std::polar(1.0, -2 * std::numbers::pi * bin * k / n);
        }
        // The sum is divided by n and by full scale 32767, so a full-scale tone reads 0 dB and the
        // -20 tone reads about -20.
        return 20 * std::log10(std::abs(sum) / n / 32767);
    };
    EXPECT_NEAR(power(200), -20, 0.5);
    EXPECT_LT(power(700), -60);

    const auto overload = CSimSignal::OverloadFrame(4);
    EXPECT_EQ(qr::GetLE16(&overload[0]), 32767);
    EXPECT_EQ(qr::GetLE16(&overload[2]), 0);
}

TEST(SimTrack, LinesReadBackThroughTheLinksParsers) {
    SimTrack t;
    t.startLatitude = -33.5;
    t.startLongitude = -70.25;
    // The start time 1'700'000'000 seconds falls in the year that the GPS sentence is expected to
    // carry.
    CSimTrack track(t, 1'700'000'000);
    const auto power = qr::QrParsePowerLine(track.PowerLine(7, -45.25, 1.5, true));
    EXPECT_FLOAT_EQ(*power.offset, 1.5f);
    EXPECT_DOUBLE_EQ(*power.value, -45.25);
    EXPECT_EQ(*power.index, 7);

    qr::GpsInfo_t g;
    qr::QrParseGpsSentence(track.GpsSentence(0), g);
    EXPECT_EQ(g.Valid, 1);
    EXPECT_NEAR(g.Latitude, -33.5, 1e-4);
    EXPECT_NEAR(g.Longitude, -70.25, 1e-4);
    EXPECT_EQ(g.SpeedKmh, 35);  // 36 km/h goes out in knots to one decimal
    EXPECT_EQ(g.Year, 2023);

    // Without a fix the sentence still comes, marked void.
    qr::GpsInfo_t lost;
    qr::QrParseGpsSentence(track.GpsSentence(1, false), lost);
    EXPECT_EQ(lost.Valid, 0);
}
