// The settings pages' number text: C-library prefixes without the locale, odd input
// reading as 0, and the exact formats the pages show.
#include <gtest/gtest.h>

#include <QLocale>

#include <cstdint>
#include <limits>

#include "settings/SettingText.h"

using namespace qrex::settingtext;

TEST(SettingText, IntegerPrefixes) {
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"474000000", 474'000'000}, {"  +12abc", 12},          {"-5", -5},   {"abc", 0},
        {"", 0},                    {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"99999999999999999999", 0}, {"1.9e9", 1},            {"--3", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInt64(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(SettingText, SaturatedIntegerPrefixesHoldAtTheLimits) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"99999999999999999999", kMax}, {" +99999999999999999999Hz", kMax}, {"-99999999999999999999", kMin},
        {"474000000", 474'000'000},     {"abc", 0},                         {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInt64Saturated(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(SaturatingAdd(kMax, 1'000'000), kMax);
    EXPECT_EQ(SaturatingAdd(kMin, -1'000'000), kMin);
    EXPECT_EQ(SaturatingAdd(5, -7), -2);
}

TEST(SettingText, FloatingPrefixesIgnoreTheLocaleAndRejectWhatCannotBeUsed) {
    QLocale::setDefault(QLocale(QLocale::German));
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"-25.5", -25.5}, {" 16", 16},    {"16.25MHz", 16.25}, {"+3", 3},     {"-25,5", -25},
        {"nan", 0},       {"inf", 0},     {"-inf", 0},         {"1e300", 0},  {"1e12", 1e12},
        {"abc", 0},       {"", 0},        {".5", 0.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseDouble(QString::fromLatin1(c.text)), c.value) << c.text;
    QLocale::setDefault(QLocale::c());
}

TEST(SettingText, Formats) {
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
    EXPECT_EQ(HoursMinutesSeconds(86'400), "24:00:00");
    EXPECT_EQ(Truncate(-2.9), -2);
    EXPECT_EQ(Truncate(std::numeric_limits<double>::infinity()), 0);
}
