// What reaches the screen: pixels of a grabbed host after a render.

#include <cmath>
#include <limits>
#include <vector>

#include "GraphTestSupport.h"

namespace {

using dravin::kGraphTrue;

constexpr QRgb kGreen = qRgb(0, 255, 0);    // data colour of the test design
constexpr QRgb kBlack = qRgb(0, 0, 0);      // background
constexpr QRgb kRed = qRgb(255, 0, 0);      // text colour 0x000000FF read as COLORREF
constexpr QRgb kBlue = qRgb(0, 0, 255);     // focused text 0x00FF0000 read as COLORREF

class DrawingTest : public GraphFixture {
protected:
    // Runs before every test, so each test starts on graph 0 loaded with the test design. A failed
    // load is a fatal failure inside SetUp, and gtest then skips the test body.
    void SetUp() override {
        GraphFixture::SetUp();
        Create(0);
        ASSERT_EQ(lib.LoadInfoFromFile(0, WriteDesign("t.dgd", TestDesignText()).c_str()), kGraphTrue);
    }

    // Pixel row of a level on the test design's -100..0 axis.
    static int Row(double db) {
        // Maps -100 dB to kPlotBottom and 0 dB to kPlotTop, rounded to the nearest pixel. Rows
        // grow downward, so -50 dB lands halfway and -25 dB lies above it.
        return static_cast<int>(std::lround(kPlotBottom - (db + 100.0) / 100.0 * (kPlotBottom - kPlotTop)));
    }
    // Pixel column of a point of the test design's 101-point grid.
    static int Column(int point) {
        // Truncates instead of rounding, so it can sit one pixel left of the rounded Column in the
        // input tests. Point 0 is kPlotLeft, point 100 is kPlotRight and point 50 is their
        // midpoint.
        return static_cast<int>(kPlotLeft + point / 100.0 * (kPlotRight - kPlotLeft));
    }
    // The byte size count * 8 is the size of count doubles.
    void SetFlat(double level, int count = kTestPoints) {
        std::vector<double> v(static_cast<std::size_t>(count), level);
        // The default count fills every point of the test design, which gives a horizontal line at
        // that level.
        ASSERT_EQ(lib.SetData(0, 0, v.data(), count, count * 8, 0), kGraphTrue);
    }
};

TEST_F(DrawingTest, TraceLandsAtItsLevelOverTheBackground) {
    SetFlat(-50.0);
    const QImage image = Grab(0);
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    // A pixel three in from the bottom-right corner lies outside the plot, so it shows the
    // background.
    EXPECT_EQ(image.pixel(kWidth - 3, kHeight - 3), kBlack);
    EXPECT_EQ(image.pixel(Column(50), Row(-25)), kBlack) << "above the trace";
    // A three-row band centred on Row(-50) absorbs a one-pixel rounding of the line's position.
    EXPECT_GT(CountColor(image, QRect(Column(50), Row(-50) - 1, 1, 3), kGreen), 0) << "on the trace";
    EXPECT_GT(CountColor(image, QRect(kPlotLeft + 2, Row(-50) - 1, kPlotRight - kPlotLeft - 4, 3), kGreen), 300)
        << "the whole width";
    // The plot frame in the axis colour.
    EXPECT_GT(CountColor(image, QRect(kPlotLeft, kPlotTop + 10, 1, 200), qRgb(128, 128, 128)), 150);
}

TEST_F(DrawingTest, TextRolesAreColorrefAndFocusChangesTheirColour) {
    // Covers the strip above the plot, from 60 pixels left of its right edge to 2 pixels past it,
    // where text 9 stands.
    const QRect levelText(kPlotRight - 60, 0, 62, kPlotTop);  // text 9, top right
    QImage image = Grab(0);
    EXPECT_GT(CountColor(image, levelText, kRed, 40), 5) << "0x000000FF is red as a COLORREF";
    EXPECT_EQ(CountColor(image, levelText, kBlue, 40), 0);
    // Hovering focuses the text: now the focus role (0x00FF0000, blue) draws it.
    lib.InputUpdate(0, kPlotRight - 10, kPlotTop - 10, 0, 0, 0, 1);
    ASSERT_EQ(lib.GetFocusedTextIndex(0), 9);
    image = Grab(0);
    EXPECT_GT(CountColor(image, levelText, kBlue, 40), 5);
}

// The spike sits at 23334 / 4 + 3 = 5836 (integer division). The NaN run covers 17500 to 17899.
TEST_F(DrawingTest, LargeTraceKeepsSinglePointPeaksAndGaps) {
    // 23,334 points into ~340 columns: every column must still show its extremes.
    constexpr int kPoints = 23334;
    // Both the point count and the design's first/last window are widened, so all 23,334 points
    // are in view rather than the design's 101.
    GraphDataInfo_t data;
    lib.GetDataInfo(0, &data);
    data.nPointCount = kPoints;
    lib.SetDataInfo(0, &data);
    GraphDesignInfo_t look;
    lib.GetDesignInfo(0, &look);
    look.nFirstPoint = 0;
    look.nLastPoint = kPoints - 1;
    lib.SetDesignInfo(0, &look);
    std::vector<double> v(kPoints, -90.0);
    const int spike = kPoints / 4 + 3;
    v[static_cast<std::size_t>(spike)] = -10.0;
    for (int i = 3 * kPoints / 4; i < 3 * kPoints / 4 + 400; ++i) v[static_cast<std::size_t>(i)] = std::numeric_limits<double>::quiet_NaN();
    ASSERT_EQ(lib.SetData(0, 0, v.data(), kPoints, kPoints * 8, 0), kGraphTrue);
    const QImage image = Grab(0);
    // 5836 / 23333 is about 0.2501 of the plot width, truncated like Column. A three-column box
    // absorbs the rounding.
    const int spikeColumn = kPlotLeft + static_cast<int>(static_cast<double>(spike) / (kPoints - 1) * (kPlotRight - kPlotLeft));
    EXPECT_GT(CountColor(image, QRect(spikeColumn - 1, Row(-12), 3, 3), kGreen), 0) << "the one-point spike";
    // 3.0 * kPoints / 4 + 200 = 17700.5 is the middle of the NaN run, 200 points from either end.
    const int gapColumn = kPlotLeft + static_cast<int>((3.0 * kPoints / 4 + 200) / (kPoints - 1) * (kPlotRight - kPlotLeft));
    // The box leaves out one row at the top and one at the bottom, so the frame lines are not
    // counted.
    EXPECT_EQ(CountColor(image, QRect(gapColumn - 1, kPlotTop + 1, 3, kPlotBottom - kPlotTop - 2), kGreen), 0)
        << "NaN leaves a gap";
}

TEST_F(DrawingTest, ValuesBeyondTheAxisArePinnedToItsEdges) {
    std::vector<double> v(kTestPoints, -std::numeric_limits<double>::infinity());  // an all-zero FFT frame
    // Points 0..59 stay at -inf and points 60..100 become 1e300, so Column(20) and Column(80) fall
    // well inside each run.
    for (int i = 60; i < kTestPoints; ++i) v[static_cast<std::size_t>(i)] = 1e300;
    ASSERT_EQ(lib.SetData(0, 0, v.data(), kTestPoints, kTestPoints * 8, 0), kGraphTrue);
    const QImage image = Grab(0);
    EXPECT_GT(CountColor(image, QRect(Column(20), kPlotBottom - 2, 5, 4), kGreen), 0) << "-inf on the bottom edge";
    EXPECT_GT(CountColor(image, QRect(Column(80), kPlotTop - 1, 5, 4), kGreen), 0) << "huge values on the top edge";
}

// Each row goes through every mode from kMode2D to kMode3D, counting up by integer. The line width
// takes xUnit, so NaN, zero and negative widths are also drawn.
TEST_F(DrawingTest, OddRecordValuesStillDraw) {
    // Whatever a caller writes into the records, rendering neither crashes nor hangs.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double xStart, xEnd, yBottom, yTop, xUnit, yGap;
        int32_t count, first, last;
    } rows[] = {{kNaN, 2000, -100, 0, 1, 10, 101, 0, 100},       {1000, kInf, -100, 0, 0, 10, 101, 0, 100},
                {1000, 2000, -1e308, 1e308, 1, 1e-300, 101, 0, 100}, {1000, 2000, 0, 0, 1, 0, 101, 0, 100},
                {1000, 2000, 10, -10, -1, -5, -7, 500, -3},      {1e300, -1e300, kNaN, kInf, kNaN, kNaN, 0, 0, 0}};
    std::vector<double> v(kTestPoints, -50.0);
    // Its result is not checked; only the later calls are asserted.
    lib.SetData(0, 0, v.data(), kTestPoints, kTestPoints * 8, 0);
    for (int mode = dravin::kMode2D; mode <= dravin::kMode3D; ++mode) {
        lib.SetMode(0, mode);
        for (const auto& row : rows) {
            GraphDataInfo_t data;
            lib.GetDataInfo(0, &data);
            data.dXStart = row.xStart;
            data.dXEnd = row.xEnd;
            data.dYBottom = row.yBottom;
            data.dYTop = row.yTop;
            data.dXUnit = row.xUnit;
            data.dYGap = row.yGap;
            data.nPointCount = row.count;
            // Every odd record must still be accepted, not refused.
            ASSERT_EQ(lib.SetDataInfo(0, &data), kGraphTrue);
            GraphDesignInfo_t look;
            lib.GetDesignInfo(0, &look);
            look.nFirstPoint = row.first;
            look.nLastPoint = row.last;
            look.fLineWidth = static_cast<float>(row.xUnit);
            ASSERT_EQ(lib.SetDesignInfo(0, &look), kGraphTrue);
            // One wheel notch at (40, kPlotTop), where the input tests find text 3, also steps a
            // level with each odd gap.
            lib.InputUpdate(0, 40, kPlotTop, 1, 0, 0, 1);
            EXPECT_EQ(Grab(0).size(), QSize(kWidth, kHeight));
        }
    }
}

TEST_F(DrawingTest, MarksShowInMarkerModeOnly) {
    SetFlat(-50.0);
    ASSERT_EQ(lib.SetMarkPosition(0, 0, 0, 50), kGraphTrue);
    // A 13-pixel square whose bottom row sits one pixel above the trace at point 50.
    const QRect flag(Column(50) - 6, Row(-50) - 14, 13, 13);
    EXPECT_EQ(CountColor(Grab(0), flag, kBlue, 60), 0) << "2-D mode";
    ASSERT_EQ(lib.SetMode(0, dravin::kModeMarker), kGraphTrue);
    EXPECT_GT(CountColor(Grab(0), flag, kBlue, 60), 10) << "marker mode";
}

TEST_F(DrawingTest, MaskAndBandPowerDraw) {
    SetFlat(-80.0);
    // An entry of +inf means no limit at that point. Only points 40..60 carry the -30 dB limit.
    std::vector<float> mask(kTestPoints, std::numeric_limits<float>::infinity());
    for (int i = 40; i <= 60; ++i) mask[static_cast<std::size_t>(i)] = -30.0f;
    ASSERT_EQ(lib.SetMaskLayer(0, mask.data(), kTestPoints), kGraphTrue);
    // Like the other visibility calls in these tests, -1 turns the layer on.
    ASSERT_EQ(lib.SetMaskLayerVisible(0, -1), kGraphTrue);
    QImage image = Grab(0);
    const QRgb maskColor = qRgb(0xFF, 0x45, 0x3A);
    // The box spans Column(45) to Column(55), five rows around the -30 dB limit.
    EXPECT_GT(CountColor(image, QRect(Column(45), Row(-30) - 2, Column(55) - Column(45), 5), maskColor, 40), 10);
    EXPECT_EQ(CountColor(image, QRect(Column(10), kPlotTop, 20, kPlotBottom - kPlotTop), maskColor, 40), 0)
        << "+inf: no limit there";

    ASSERT_EQ(lib.SetMode(0, dravin::kModeBandPower), kGraphTrue);
    // Points 20..30, so Column(25) is inside the area and Column(75) is far outside it. Row(-45)
    // lies above the -80 dB trace.
    ASSERT_EQ(lib.SetBandPowerArea(0, 20, 30), kGraphTrue);
    image = Grab(0);
    // The drag colour (0x800000FF) shades the area and nothing else.
    const QRgb inside = image.pixel(Column(25), Row(-45));
    const QRgb outside = image.pixel(Column(75), Row(-45));  // off the grid lines
    // Only the blue channel is tested inside, so the check holds however the shade blends with the
    // background.
    EXPECT_GT(qBlue(inside), 40);
    EXPECT_EQ(outside, kBlack);
}

TEST_F(DrawingTest, ResizeAndWaterfall) {
    SetFlat(-20.0);
    // The canvas shrinks to 200 x 150 while the host keeps its size.
    ASSERT_EQ(lib.Resize(0, 200, 150), kGraphTrue);
    QImage image = Grab(0);
    // (250, 200) is outside the shrunk canvas. (190, 140) is inside its bottom-right corner, which
    // is background.
    EXPECT_NE(image.pixel(250, 200), kBlack) << "beyond the canvas the host shows through";
    EXPECT_EQ(image.pixel(190, 140), kBlack);
    // The size is restored before the waterfall part, so kPlot* coordinates apply again.
    ASSERT_EQ(lib.Resize(0, kWidth, kHeight), kGraphTrue);

    // 3-D mode: every new spectrum adds a row in the lower part of the plot.
    ASSERT_EQ(lib.SetMode(0, dravin::kMode3D), kGraphTrue);
    // Twenty near-top spectra, each followed by a Render, build up the rows.
    for (int k = 0; k < 20; ++k) {
        SetFlat(-5.0);
        lib.Render(0, 0.2f);
    }
    image = Grab(0);
    // The band is 300 x 15 = 4500 pixels. More than 3000 must be bright in green or red.
    const QRect waterfallTop(kPlotLeft + 5, kPlotTop + 84, 300, 15);  // the newest rows
    int lit = 0;
    for (int y = waterfallTop.top(); y <= waterfallTop.bottom(); ++y) {
        for (int x = waterfallTop.left(); x <= waterfallTop.right(); ++x) {
            if (qGreen(image.pixel(x, y)) > 200 || qRed(image.pixel(x, y)) > 200) ++lit;
        }
    }
    EXPECT_GT(lit, 3000) << "near the top of the scale the rows are bright";
}

TEST_F(DrawingTest, FreedGraphLeavesTheHost) {
    SetFlat(-50.0);
    Grab(0);
    ASSERT_EQ(lib.Free(0), kGraphTrue);
    // Graph 0 is already freed here, so the fixture's flag is cleared.
    created[0] = false;
    // The host is grabbed directly, because graph 0 no longer exists to go through Grab(0).
    const QImage image = host->grab().toImage();
    EXPECT_EQ(CountColor(image, image.rect(), kGreen), 0);
    // Render on a freed index returns kGraphFalse.
    EXPECT_EQ(lib.Render(0, 0.2f), dravin::kGraphFalse);
}

}  // namespace
