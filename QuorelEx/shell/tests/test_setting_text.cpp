// The settings pages' number text: C-library prefixes without the locale, text that
// is no number reading as 0, numbers beyond any field held at a bound, and the exact
// formats the pages show.
#include <gtest/gtest.h>

#include <QLocale>

#include <cstdint>
#include <limits>
#include <optional>

#include "settings/SettingText.h"

using namespace qrex::settingtext;

// Leading spaces and a sign are accepted, and parsing stops at the first non-digit. So "  +12abc"
// gives 12 and "1.9e9" stops at the point, giving 1. A second sign ("--3", "+-3") leaves no digits
// and gives 0. Twenty nines overflow int64 and hold at max or min instead of wrapping.
TEST(SettingText, SaturatedIntegerPrefixesHoldAtTheLimits) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"99999999999999999999", kMax}, {" +99999999999999999999Hz", kMax}, {"-99999999999999999999", kMin},
        {"474000000", 474'000'000},     {"abc", 0},                         {"", 0},
        {"  +12abc", 12},               {"-5", -5},                         {"1.9e9", 1},
        {"--3", 0},                     {"+-3", 0},                         {"9223372036854775807", kMax},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInt64Saturated(QString::fromLatin1(c.text)), c.value) << c.text;
    // Sums past either int64 limit clamp to it; ordinary sums such as 5 + -7 stay exact.
    EXPECT_EQ(SaturatingAdd(kMax, 1'000'000), kMax);
    EXPECT_EQ(SaturatingAdd(kMin, -1'000'000), kMin);
    EXPECT_EQ(SaturatingAdd(5, -7), -2);
}

TEST(SettingText, FloatingPrefixesIgnoreTheLocaleAndHoldAtTheirBound) {
    // German formats use a decimal comma, yet "-25.5" still reads as -25.5 and "-25,5" stops at
    // the comma, giving -25. The point is parsed whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German));
    constexpr double kBound = kMaxParsedMagnitude;
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"-25.5", -25.5},        {" 16", 16},          {"16.25MHz", 16.25},  {"+3", 3},          {"-25,5", -25},
        {"nan", 0},              {"abc", 0},           {"", 0},              {".5", 0.5},        {"+-3", 0},
        {"1e12", 1e12},          {"inf", kBound},      {"-inf", -kBound},    {"1e300", kBound},  {"1e30", kBound},
        {"-10000000000000", -kBound}, {"1e400", kBound}, {"-1e+400x", -kBound}, {"1e-400", 0},   {"-1e-400", 0},
        {"0.0001e-320", 0},      {"12345678901234567890e-10", 1'234'567'890.1234567890},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseDouble(QString::fromLatin1(c.text)), c.value) << c.text;
    // The default locale is restored so later tests read numbers in C form.
    QLocale::setDefault(QLocale::c());
}

// Unlike the prefix parsers, the whole text must be a number, with spaces only around it. Trailing
// text, a comma, empty or blank text and nan give nullopt, while out-of-range values still clamp
// to the bound.
TEST(SettingText, AWholeNumberOrNone) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {" 4.5 ", 4.5},   {"-55.04", -55.04}, {"1e30", kMaxParsedMagnitude}, {"-inf", -kMaxParsedMagnitude},
        {"1e-400", 0.0},  {"abc", std::nullopt}, {"5,5", std::nullopt},      {"", std::nullopt},
        {"  ", std::nullopt}, {"nan", std::nullopt}, {"12abc", std::nullopt}, {"+-5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(SettingText, Formats) {
    // Tenths divides by ten with one decimal and keeps the sign below one, so -5 gives "-0.5".
    // MegahertzText prints Hz/1e6 with six decimals, so 40'001 gives "0.040001".
    EXPECT_EQ(Tenths(-255), "-25.5");
    EXPECT_EQ(Tenths(-5), "-0.5");
    EXPECT_EQ(Tenths(0), "0.0");
    EXPECT_EQ(Tenths(-32768), "-3276.8");
    EXPECT_EQ(Tenths(123), "12.3");
    EXPECT_EQ(Unsigned(4'294'967'295u), "4294967295");
    EXPECT_EQ(MegahertzText(16'000'000), "16.000000");
    EXPECT_EQ(MegahertzText(19'999'999), "19.999999");
    EXPECT_EQ(MegahertzText(40'001), "0.040001");
    EXPECT_EQ(HoursMinutesSeconds(1), "00:00:01");
    EXPECT_EQ(HoursMinutesSeconds(3661), "01:01:01");
    // Hours do not wrap at a day: 86'400 s gives "24:00:00".
    EXPECT_EQ(HoursMinutesSeconds(86'400), "24:00:00");
    // Truncate rounds toward zero, maps +infinity to int64 max and NaN to 0.
    EXPECT_EQ(Truncate(-2.9), -2);
    EXPECT_EQ(Truncate(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Truncate(std::numeric_limits<double>::quiet_NaN()), 0);
}
