/*
 * Tests the parsers for logged lines. An RMC position sentence is read field by field into a
 * GpsInfo_t, and a power line's named values go into optional fields. The single-number helpers
 * behind both are checked on empty, garbage, overflowing and locale-dependent input.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "QuorelMFC/QrLogParser.h"

using namespace qr;

TEST(QrLogParser, GpsSentenceOfTheReferenceExample) {
    GpsInfo_t g;
    // Degrees and minutes become decimal degrees, negative for S and W: 37 + 30.5/60 = 37.508333
    // and 127 + 0.25/60 = 127.004167. The speed of 10.0 knots is 18.52 km/h, kept as 18, and year
    // 19 becomes 2019.
    QrParseGpsSentence("$GPRMC,123456.00,A,3730.5000,S,12700.2500,W,10.0,0,311219", g);
    EXPECT_EQ(g.Hour, 12);
    EXPECT_EQ(g.Minute, 34);
    EXPECT_EQ(g.Second, 56);
    EXPECT_EQ(g.Valid, 1);
    EXPECT_NEAR(g.Latitude, -37.508333, 1e-6);
    EXPECT_EQ(g.NorthSouth, 1);
    EXPECT_NEAR(g.Longitude, -127.004167, 1e-6);
    EXPECT_EQ(g.EastWest, 3);
    EXPECT_EQ(g.SpeedKmh, 18);
    EXPECT_EQ(g.Day, 31);
    EXPECT_EQ(g.Month, 12);
    EXPECT_EQ(g.Year, 2019);
}

TEST(QrLogParser, GpsEmptyAndBadFields) {
    GpsInfo_t g;
    g.Latitude = 10;
    g.Longitude = 20;
    g.SpeedKmh = 99;
    g.Valid = 1;
    QrParseGpsSentence("$GPRMC,,V,,N,,E,,,", g);
    EXPECT_EQ(g.Valid, 0);
    EXPECT_EQ(g.Latitude, 0);
    EXPECT_EQ(g.Longitude, 0);
    EXPECT_EQ(g.SpeedKmh, 99);  // empty speed changes nothing
    EXPECT_EQ(g.Hour, 0);

    QrParseGpsSentence("$GPRMC,zz,A,abc,N,1e400,E,1e300,0,-", g);  // garbage and huge numbers
    EXPECT_EQ(g.Hour, 0);
    EXPECT_EQ(g.Latitude, 0);
    EXPECT_EQ(g.Longitude, 0);
    // 1e400 overflows a double and reads as 0, while 1e300 overflows the int32 speed and saturates
    // at its maximum.
    EXPECT_EQ(g.SpeedKmh, std::numeric_limits<std::int32_t>::max());
}

TEST(QrLogParser, PowerLineFieldsIgnoreEmptiesAndTheLocale) {
    // A comma-decimal locale must not change how numbers are read.
    const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Values are found by the name before them (GAIN, POWER, TIME), so the empty field and the X,3
    // pair do not shift the TIME value.
    const QrPowerLine line = QrParsePowerLine("$GAIN,1.5,POWER,-47.25,,X,3,TIME,42");
    EXPECT_FLOAT_EQ(*line.offset, 1.5f);
    EXPECT_DOUBLE_EQ(*line.value, -47.25);
    EXPECT_EQ(*line.index, 42);
    if (old) std::setlocale(LC_NUMERIC, "C");

    const QrPowerLine shortLine = QrParsePowerLine("$GAIN,2");
    EXPECT_TRUE(shortLine.offset);
    EXPECT_FALSE(shortLine.value);
    EXPECT_FALSE(shortLine.index);
    EXPECT_EQ(QrParseInt(" +17x"), 17);
    EXPECT_EQ(QrParseDouble("nan"), 0);
}
