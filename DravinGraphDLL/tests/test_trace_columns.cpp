// The per-column reduction that keeps large traces fast: one min/max pair per pixel
// column, no point lost.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GraphView.h"
#include "TraceDrawer.h"

namespace dravin {
namespace {

// The plot starts at x 10 with the given width. Index i is x value i, the whole trace is shown,
// and y runs from -100 to 0.
GraphView ViewOf(int points, double width) {
    GraphView v;
    v.plot = QRectF(10, 0, width, 100);
    v.count = points;
    v.x0 = 0;
    v.xStep = 1;
    v.first = 0;
    v.last = points - 1;
    v.xLo = 0;
    v.xHi = points - 1;
    v.yLo = -100;
    v.yHi = 0;
    return v;
}

TEST(TraceColumnsTest, EveryPointCountsInExactlyOneColumn) {
    // 23334 points over 1600 columns gives about 14.6 points per column, so no column can be
    // empty.
    constexpr int kPoints = 23334;
    std::vector<float> y(kPoints);
    // A sawtooth from 0 down to -96 keeps every column below the single peak and above the single
    // dip.
    for (int i = 0; i < kPoints; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>(-(i % 97));
    y[12345] = 7.0f;    // a one-point peak
    y[20000] = -500.0f;  // a one-point dip
    const GraphView v = ViewOf(kPoints, 1600);
    ColumnSpan c;
    TraceDrawer::IndexedColumns(y, v, c);
    ASSERT_EQ(c.Width(), 1600);
    EXPECT_EQ(c.left, 10);
    float top = -1e9f;
    float bottom = 1e9f;
    int filled = 0;
    for (int col = 0; col < c.Width(); ++col) {
        if (std::isnan(c.lo[static_cast<std::size_t>(col)])) continue;
        ++filled;
        top = std::max(top, c.hi[static_cast<std::size_t>(col)]);
        bottom = std::min(bottom, c.lo[static_cast<std::size_t>(col)]);
    }
    EXPECT_EQ(filled, 1600) << "more points than columns: none is empty";
    EXPECT_EQ(top, 7.0f);
    EXPECT_EQ(bottom, -500.0f);
    // 12345 / 23333 * 1600 is about 846.5, which truncates to column 846. The min keeps an index
    // at the last point, which maps to 1600, inside the span.
    const int peakColumn = static_cast<int>(12345.0 / (kPoints - 1) * 1600);
    EXPECT_EQ(c.hi[static_cast<std::size_t>(std::min(peakColumn, 1599))], 7.0f);
}

TEST(TraceColumnsTest, ShownWindowAndGapsAreRespected) {
    std::vector<float> y(1000, -50.0f);
    // A column high of 0 would mean these points, which lie before the shown window, leaked into
    // it.
    for (int i = 0; i < 100; ++i) y[static_cast<std::size_t>(i)] = 0.0f;  // outside the window
    for (int i = 500; i < 520; ++i) y[static_cast<std::size_t>(i)] = std::numeric_limits<float>::quiet_NaN();
    // 450 shown points (200 to 649) over 90 columns gives 5 points per column. The NaN run covers
    // points 500 to 519, which lands on columns 60 to 63.
    GraphView v = ViewOf(1000, 90);
    v.first = 200;
    v.last = 649;
    v.xLo = 200;
    v.xHi = 649;
    ColumnSpan c;
    TraceDrawer::IndexedColumns(y, v, c);
    int empty = 0;
    for (int col = 0; col < c.Width(); ++col) {
        const float hi = c.hi[static_cast<std::size_t>(col)];
        if (std::isnan(hi)) ++empty;
        else EXPECT_EQ(hi, -50.0f) << col;
    }
    EXPECT_GE(empty, 3) << "20 NaN points over 5 points per column leave empty columns";
}

}  // namespace
}  // namespace dravin
