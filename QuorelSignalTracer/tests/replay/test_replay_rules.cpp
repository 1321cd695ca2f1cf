// The replay window's arithmetic without widgets: speed to interval, chart ranges,
// grid, chart columns and the record a drag asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "QuorelSignalTracer/TReplayChart.h"

using namespace qst;

TEST(ReplayRules, SpeedGivesTheTimerInterval) {
    struct Case {
        double speed;
        int intervalMs;
    } cases[] = {
        {1, 1000}, {20, 50}, {0.1, 10000}, {16, 62},  // 62.5 rounds to even
        {30, 50},                                     // typed above the limit
        {0.01, 10000}, {2.5, 400}, {3, 333},
    };
    for (const Case& c : cases) EXPECT_EQ(PlayIntervalMs(c.speed), c.intervalMs) << c.speed;
}

TEST(ReplayRules, RangesRoundOutwardsToTens) {
    std::vector<TQPJFile_Data> records(3);
    records[0].fdPower = -87.3;
    records[1].fdPower = -41.2;
    records[2].fdPower = -60;
    records[0].fdSpeedKMH = 3;
    records[1].fdSpeedKMH = 41;  // a record without a fix counts too
    const TChartRanges r = ComputeChartRanges(records);
    EXPECT_DOUBLE_EQ(r.XMin, 0);
    EXPECT_DOUBLE_EQ(r.XMax, 2);
    EXPECT_DOUBLE_EQ(r.PowerMin, -90);
    EXPECT_DOUBLE_EQ(r.PowerMax, -40);
    EXPECT_DOUBLE_EQ(r.SpeedMin, 0);
    EXPECT_DOUBLE_EQ(r.SpeedMax, 50);

    const TChartRanges none = ComputeChartRanges({});
    EXPECT_DOUBLE_EQ(none.XMax, 0);
    EXPECT_DOUBLE_EQ(none.PowerMin, 0);
}

TEST(ReplayRules, GridHasOneIntervalPerTwentyPixelsUpToAHundred) {
    struct Case {
        int plotHeight;
        int intervals;
    } cases[] = {{100, 5}, {2100, 100}, {2000, 100}, {19, 0}, {0, 0}, {-5, 0}, {119, 5}};
    for (const Case& c : cases) EXPECT_EQ(GridIntervals(c.plotHeight), c.intervals) << c.plotHeight;
}

TEST(ReplayRules, DragPicksTheRecordUnderTheMouse) {
    constexpr int kWidth = 520;  // plot 400 wide
    constexpr int kMax = 99;
    EXPECT_EQ(DragToRecord(60, kWidth, kMax, 100, true), 0);
    EXPECT_EQ(DragToRecord(kWidth - 60, kWidth, kMax, 100, true), kMax);
    EXPECT_EQ(DragToRecord(260, kWidth, kMax, 100, true), 49);  // 200 x 99 / 400
    EXPECT_EQ(DragToRecord(10, kWidth, kMax, 100, true), 0);     // left of the plot
    EXPECT_EQ(DragToRecord(kWidth, kWidth, kMax, 100, true), kMax);
    EXPECT_FALSE(DragToRecord(260, kWidth, kMax, 100, false));  // another button
    EXPECT_FALSE(DragToRecord(60, 120, kMax, 100, true));       // no plot
    EXPECT_FALSE(DragToRecord(60, kWidth, 0, 0, true));         // no records
}

TEST(ReplayRules, ColumnsCoverEveryRecordOnceAndOnlyFixesGiveSpeed) {
    std::vector<TQPJFile_Data> records(1000);
    for (int i = 0; i < 1000; ++i) {
        records[i].fdPower = -100 + i % 50;
        records[i].fdSpeedKMH = i;
        records[i].fdAvailable = i >= 500;
    }
    records[777].fdPower = -3;  // a spike must show in its column
    const TChartRanges r = ComputeChartRanges(records);
    constexpr int kPlot = 100;
    const std::vector<TChartColumn> cols = ComputeChartColumns(records, r, kPlot);
    ASSERT_EQ(cols.size(), static_cast<std::size_t>(kPlot - 1));
    const double d = r.XMax / kPlot;
    bool spike = false;
    for (int m = 1; m < kPlot; ++m) {
        const TChartColumn& c = cols[m - 1];
        const int last = static_cast<int>(std::nearbyint(m * d));
        EXPECT_EQ(c.HasFix, last >= 500) << m;
        if (c.HasFix) {
            EXPECT_DOUBLE_EQ(c.SpeedMax, last);
        }
        spike = spike || c.PowerMax == -3;
    }
    EXPECT_TRUE(spike);
    // One record per column: each column shows its own record (and the one before).
    std::vector<TQPJFile_Data> few(kPlot + 1);
    for (int i = 0; i <= kPlot; ++i) few[i].fdPower = i;
    const std::vector<TChartColumn> one = ComputeChartColumns(few, ComputeChartRanges(few), kPlot);
    EXPECT_DOUBLE_EQ(one[9].PowerMin, 9);
    EXPECT_DOUBLE_EQ(one[9].PowerMax, 10);
}
