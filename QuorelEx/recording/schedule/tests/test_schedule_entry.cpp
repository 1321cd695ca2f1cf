// Schedule entries: the size estimate, the list's row texts and the names.
#include <gtest/gtest.h>

#include "ScheduleTestEntries.h"
#include "platform/QrUnicode.h"
#include "schedule/ScheduleEntry.h"

using namespace qrex;

// Each case names ScheduleSizeMB's inputs and the whole megabytes of 2^20 bytes it must return.
// Generation 1 takes four bytes per sample at iqRate. Generation 0 takes a byte rate chosen by
// bandwidthIndex, and an unknown index gives 0. The result rounds half up: 1 s × 393,216 × 4 =
// 1,572,864 bytes = 1.5 MB → 2. A day at 70 MHz is 24,191,720,000,000 bytes, far past 32 bits
// before the division. Zero or negative seconds give 0.
TEST(ScheduleEntry, SizeEstimateRoundsToWholeMegabytesIn64Bits) {
    struct Case {
        std::uint32_t generation;
        std::int64_t seconds;
        std::uint32_t bandwidthIndex, iqRate, mb;
    } cases[] = {
        {1, 60, 0, 30'000'000, 6'866},          // 60 × 30e6 × 4 / 2^20 = 6,866.46
        {0, 3600, 1, 0, 411'987},               // 3600 × 120e6 / 2^20 = 411,987.3
        {0, 3600, 0, 0, 137'329},               // 3600 × 40e6 / 2^20 = 137,329.1
        {0, 60, 7, 0, 0},                       // an unknown bandwidth records nothing
        {1, 86'399, 0, 70'000'000, 23'071'022},  // a day at 70 MHz: past 32 bits before dividing
        {1, 1, 0, 393'216, 2},                  // 1.5 MB rounds up
        {1, 0, 0, 30'000'000, 0},
        {1, -5, 0, 30'000'000, 0},
    };
    for (const Case& c : cases) {
        // The streamed generation and seconds identify which table row failed.
        EXPECT_EQ(ScheduleSizeMB(c.generation, c.seconds, c.bandwidthIndex, c.iqRate), c.mb)
            << c.generation << " " << c.seconds << " s";
    }
    // The MHz figure is 0.8 of the IQ rate. ScheduleIQRateOfMHz divides by 0.8 (24 → 30,000,000),
    // and ScheduleMHzText multiplies back with three decimals (1,250,000 → "1.000").
    EXPECT_EQ(ScheduleIQRateOfMHz(24.0), 30'000'000u);
    EXPECT_EQ(ScheduleIQRateOfMHz(8.0), 10'000'000u);
    EXPECT_EQ(ScheduleMHzText(30'000'000), "24.000");
    EXPECT_EQ(ScheduleMHzText(1'250'000), "1.000");
}

TEST(ScheduleEntry, RowTextsOfBothGenerations) {
    ScheduleEntry_t first = schedtest::Entry(schedtest::Local(2026, 3, 7, 8, 5, 9), 3600, "gen1", SCHEDULE_EVERY_DAY, 0);
    first.bandwidthIndex = 1;
    first.agc = 1;
    first.preAmp = 0;
    first.range = -55;
    first.size = 1024;
    // The first column is the row index plus one, so index 0 shows "1". A first-generation entry
    // shows "N/A" for the RF port, the range in tenths of dBm (-55 → "-5.5"), the bandwidth from
    // its index and the pre-amp as On/Off.
    const auto a = ScheduleRowTexts(first, 0);
    const std::array<std::string, kScheduleColumns> wantA = {
        "1",          "08:05:09 7/3/2026", "09:05:09 7/3/2026", "3600", "1024 MB", "Full Write", "Every Day", "N/A",
        "474000000", "-5.5",              "24",                "On",   "Off",     "200",        "gen1"};
    EXPECT_EQ(a, wantA);

    ScheduleEntry_t second = schedtest::Entry(schedtest::Local(2026, 12, 31, 23, 0, 0), 60, "gen2");
    second.rfPort = 2;
    second.iqRate = 30'000'000;
    second.writeMode = SCHEDULE_FULL_OVER_WRITE;
    second.agc = 7;
    // For a second-generation entry the end is start plus duration (23:00:00 + 60 s), and the
    // bandwidth column comes from iqRate through ScheduleMHzText. An AGC value other than on/off
    // shows "Unknown", and the pre-amp column shows "N/A".
    const auto b = ScheduleRowTexts(second, 4);
    EXPECT_EQ(b[0], "5");
    EXPECT_EQ(b[2], "23:01:00 31/12/2026");
    EXPECT_EQ(b[5], "Full Over Write");
    EXPECT_EQ(b[6], "One Day");
    EXPECT_EQ(b[7], "LF Normal");
    EXPECT_EQ(b[9], "-20.0");
    EXPECT_EQ(b[10], "24.000");
    EXPECT_EQ(b[11], "Unknown");
    EXPECT_EQ(b[12], "N/A");

    // Sizes: whole gigabytes decide the unit, the figure keeps its fraction.
    const struct {
        std::uint32_t mb;
        const char* text;
    } sizes[] = {{0, "0 MB"},          {2047, "2047 MB"},        {2048, "2.00 GB"},
                 {3000, "2.93 GB"},    {2'097'151, "2048.00 GB"}, {2'097'152, "2.00 TB"}};
    // Whole gigabytes of 1024 MB pick the unit. 2,097,151 MB is 2047.999 GB, so it stays in GB yet
    // prints "2048.00". 2,097,152 MB (2048 × 1024) is the first value shown in TB.
    for (const auto& s : sizes) {
        second.size = s.mb;
        EXPECT_EQ(ScheduleRowTexts(second, 0)[4], s.text) << s.mb;
    }
    // Values outside each column's known set (write mode 9, day mode 5, RF port 4) show "Unknown"
    // rather than failing.
    second.writeMode = 9;
    second.dayMode = 5;
    second.rfPort = 4;
    EXPECT_EQ(ScheduleRowTexts(second, 0)[5], "Unknown");
    EXPECT_EQ(ScheduleRowTexts(second, 0)[6], "Unknown");
    EXPECT_EQ(ScheduleRowTexts(second, 0)[7], "Unknown");
}

TEST(ScheduleEntry, NamesStayInsideTheirFieldAndPlainNamesAreChecked) {
    ScheduleEntry_t e;
    e.name.fill(u'x');  // a field without terminator, as a file may hold
    // ScheduleName stops at kScheduleNameUnits even when no terminator is present.
    EXPECT_EQ(ScheduleName(e).size(), kScheduleNameUnits);
    SetScheduleNameUtf8(e, "Ä station");
    EXPECT_EQ(ScheduleNameUtf8(e), "Ä station");
    // The setter writes at most 99 units: the text, then zeros up to index 98. Index 99 onward
    // keeps the 'x' fill, and a 150-unit name is cut to 98.
    EXPECT_EQ(e.name[98], u'\0');
    EXPECT_EQ(e.name[99], u'x');  // units beyond the written 99 are left alone
    SetScheduleName(e, std::u16string(150, u'a'));
    EXPECT_EQ(ScheduleName(e).size(), 98u);

    // Refused: empty, "." and "..", path separators, a drive colon, wildcard, quote and redirect
    // characters, comma, and control characters including DEL. Other runs of dots, leading blanks
    // and non-ASCII letters pass.
    for (const char16_t* bad : {u"", u".", u"..", u"a\\b", u"a/b", u"c:x", u"a*", u"a?", u"a\"b", u"a<b", u"a>b",
                                u"a|b", u"a,b", u"tab\tname", u"line\nbreak", u"\x7f"}) {
        EXPECT_FALSE(IsPlainScheduleName(bad)) << qrplat::QrUtf16ToUtf8(bad);
    }
    for (const char16_t* good : {u"station", u"a.b", u"...", u" lead", u"ünï-cödé_1", u"a b"}) {
        EXPECT_TRUE(IsPlainScheduleName(good));
    }
}
