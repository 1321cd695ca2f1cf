// Layers, marks, time marks, band power and undo, read back through the functions the
// application reads them with.

#include <cmath>
#include <cstring>
#include <vector>

#include "GraphTestSupport.h"

namespace {

using dravin::GpsPoint;
using dravin::kGraphFalse;
using dravin::kGraphTrue;
using dravin::PowerPoint;

// Fixture helpers that load the known test design and read single mark values back.
class DataTest : public GraphFixture {
protected:
    // Graph g on the test design of the given style.
    void CreateTestGraph(int g, const std::string& style = "spectrum") {
        Create(g);
        // A fatal ASSERT inside a void helper returns only from the helper, so the calling test
        // carries on even if loading fails.
        ASSERT_EQ(lib.LoadInfoFromFile(g, WriteDesign(style + ".dgd", TestDesignText(style)).c_str()), kGraphTrue);
    }

    // v starts as NaN, so a failed read that leaves v untouched shows up as NaN. EXPECT is used
    // because ASSERT cannot appear in a function that returns a value.
    float Mark(int g, int mark, int item, int layer = 0) {
        float v = NAN;
        EXPECT_EQ(lib.GetMarkData(g, layer, mark, item, &v), kGraphTrue) << "mark " << mark << " item " << item;
        return v;
    }
};

// The caller's buffer is overwritten, then freed. Mark 0 must still read the original -50, which
// shows that SetData kept its own copy.
TEST_F(DataTest, SetDataCopiesTheCallersValues) {
    CreateTestGraph(0);
    std::vector<double> values(kTestPoints, -50.0);
    // 101 points in 808 bytes gives 8 bytes per point, so the values are read as doubles.
    ASSERT_EQ(lib.SetData(0, 0, values.data(), kTestPoints, kTestPoints * 8, 0), kGraphTrue);
    // The caller reuses its buffer at once, as the link does for every frame.
    std::fill(values.begin(), values.end(), -10.0);
    values.clear();
    values.shrink_to_fit();
    ASSERT_EQ(lib.SetMarkPosition(0, 0, 0, 40), kGraphTrue);
    EXPECT_FLOAT_EQ(Mark(0, 0, dravin::kMarkLevel), -50.0f);
}

// The element size follows from bytes divided by count, so 8, 4 and 2 select double, float and
// int16. Each row is checked at point 1.
TEST_F(DataTest, IndexedValuesOfEachSizeReadBackAtTheirPoint) {
    CreateTestGraph(0);
    const std::vector<double> d{-1.5, -2.5, -3.5};
    const std::vector<float> f{-4.5f, -5.5f, -6.5f};
    const std::vector<int16_t> s{-7, -8, -9};
    const struct {
        const void* data;
        int size;
        float second;
    } rows[] = {{d.data(), 8, -2.5f}, {f.data(), 4, -5.5f}, {s.data(), 2, -8.0f}};
    for (const auto& row : rows) {
        ASSERT_EQ(lib.SetData(0, 0, row.data, 3, 3 * row.size, 0), kGraphTrue) << row.size;
        ASSERT_EQ(lib.SetMarkPosition(0, 0, 0, 1), kGraphTrue);
        EXPECT_FLOAT_EQ(Mark(0, 0, dravin::kMarkLevel), row.second) << row.size;
    }
    // Sizes that fit no point layout are refused and leave the data alone.
    EXPECT_EQ(lib.SetData(0, 0, d.data(), 3, 3 * 3, 0), kGraphFalse);
    EXPECT_EQ(lib.SetData(0, 0, d.data(), 3, 10, 0), kGraphFalse);
    EXPECT_FLOAT_EQ(Mark(0, 0, dravin::kMarkLevel), -8.0f);
}

// Mark 1 is moved over three points and its x value is read back in Hz.
TEST_F(DataTest, MarkFrequencyFollowsTheXGrid) {
    CreateTestGraph(0);
    std::vector<double> values(kTestPoints, -40.0);
    lib.SetData(0, 0, values.data(), kTestPoints, kTestPoints * 8, 0);
    // 101 points from 1000 to 2000 Hz: point i at 1000 + 10 i.
    const struct {
        int point;
        float hz;
    } rows[] = {{0, 1000.0f}, {50, 1500.0f}, {100, 2000.0f}};
    for (const auto& row : rows) {
        ASSERT_EQ(lib.SetMarkPosition(0, 0, 1, row.point), kGraphTrue);
        EXPECT_FLOAT_EQ(Mark(0, 1, dravin::kMarkX), row.hz);
    }
    // 101 is one past the last index, 100.
    EXPECT_EQ(lib.SetMarkPosition(0, 0, 0, kTestPoints), kGraphFalse) << "beyond the last point";
    float v = 0;
    // Time is refused as an item on a spectrum.
    EXPECT_EQ(lib.GetMarkData(0, 0, 0, dravin::kMarkTimeMs, &v), kGraphFalse) << "a spectrum has no time";
}

// Point i holds -i, so mark m placed at point 10 (m + 1) reads -10 (m + 1); for example, mark 2 at
// point 30 reads -30.
TEST_F(DataTest, MarkTableFollowsTheMarkCount) {
    CreateTestGraph(0);
    std::vector<double> values(kTestPoints);
    for (int i = 0; i < kTestPoints; ++i) values[static_cast<std::size_t>(i)] = -i;
    lib.SetData(0, 0, values.data(), kTestPoints, kTestPoints * 8, 0);
    ASSERT_EQ(lib.SetMarkCount(0, 4), kGraphTrue);
    for (int m = 0; m < 4; ++m) ASSERT_EQ(lib.SetMarkPosition(0, 0, m, 10 * (m + 1)), kGraphTrue);
    for (int m = 0; m < 4; ++m) EXPECT_FLOAT_EQ(Mark(0, m, dravin::kMarkLevel), -10.0f * (m + 1));
    // Fewer marks: the others are gone and stay gone when the count grows again.
    ASSERT_EQ(lib.SetMarkCount(0, 2), kGraphTrue);
    // Raising the count again does not bring back marks 2 and 3; only marks 0 and 1 still have
    // values.
    ASSERT_EQ(lib.SetMarkCount(0, 4), kGraphTrue);
    float v = 0;
    EXPECT_EQ(lib.GetMarkData(0, 0, 1, dravin::kMarkLevel, &v), kGraphTrue);
    EXPECT_EQ(lib.GetMarkData(0, 0, 2, dravin::kMarkLevel, &v), kGraphFalse);
    EXPECT_EQ(lib.GetMarkData(0, 0, 3, dravin::kMarkLevel, &v), kGraphFalse);
    // A count of 5 is refused.
    EXPECT_EQ(lib.SetMarkCount(0, 5), kGraphFalse);
}

// Ten single power points are added one call at a time, point s holding level -30 - s at time s *
// 1000 ms. They accumulate, which the reads below depend on.
TEST_F(DataTest, PowerPointsAppendAndTheTimeMarkPlacesOnThem) {
    CreateTestGraph(1, "power");
    for (int s = 0; s < 10; ++s) {
        const PowerPoint p{-30.0f - s, s * 1000};
        ASSERT_EQ(lib.SetData(1, 0, &p, 1, sizeof p, 1), kGraphTrue);
    }
    // Not placed yet: the mark reads the newest point, the live value.
    EXPECT_FLOAT_EQ(Mark(1, 0, dravin::kMarkLevel), -39.0f);
    EXPECT_FLOAT_EQ(Mark(1, 0, dravin::kMarkTimeMs), 9000.0f);

    const struct {
        int ms;
        int32_t result;
        float time;
    } rows[] = {{4000, kGraphTrue, 4000.0f}, {4999, kGraphTrue, 4000.0f}, {0, kGraphTrue, 0.0f},
                {9000, kGraphTrue, 9000.0f}, {9001, kGraphFalse, 9000.0f}, {-1, kGraphFalse, 9000.0f}};
    for (const auto& row : rows) {
        EXPECT_EQ(lib.TimeMark(1, 0, row.ms), row.result) << row.ms;
        EXPECT_FLOAT_EQ(Mark(1, 0, dravin::kMarkTimeMs), row.time) << row.ms;
    }
    // Layer 1 is read at the mark's time.
    const PowerPoint played{-5.0f, 9000};
    ASSERT_EQ(lib.AddNewLayer(1, 1, 0x7FFF0000), kGraphTrue);
    ASSERT_EQ(lib.SetData(1, 1, &played, 1, sizeof played, 1), kGraphTrue);
    EXPECT_FLOAT_EQ(Mark(1, 0, dravin::kMarkLevel, 1), -5.0f);
    // Cleared data takes the mark with it.
    ASSERT_EQ(lib.ClearData(1, 0), kGraphTrue);
    float v = 0;
    EXPECT_EQ(lib.GetMarkData(1, 0, 0, dravin::kMarkLevel, &v), kGraphFalse);
    EXPECT_EQ(lib.TimeMark(1, 0, 4000), kGraphFalse);
}

// The power view is set to 11 points over 0..11000 ms and a window of points 0..10. Fourteen
// points (s = 0..13) then arrive, and the window steps along to end on the newest index, 13, while
// keeping its width of 10, so it starts at 3.
TEST_F(DataTest, LivePowerStripStepsOnWithTheNewestPoint) {
    CreateTestGraph(1, "power");
    GraphDataInfo_t d;
    lib.GetDataInfo(1, &d);
    d.nPointCount = 11;  // ten seconds, one point per second
    d.dXStart = 0;
    d.dXEnd = 11000;
    lib.SetDataInfo(1, &d);
    GraphDesignInfo_t look;
    lib.GetDesignInfo(1, &look);
    look.nFirstPoint = 0;
    look.nLastPoint = 10;
    lib.SetDesignInfo(1, &look);
    for (int s = 0; s <= 13; ++s) {
        const PowerPoint p{-40.0f, s * 1000};
        ASSERT_EQ(lib.SetData(1, 0, &p, 1, sizeof p, 1), kGraphTrue);
    }
    lib.GetDesignInfo(1, &look);
    EXPECT_EQ(look.nFirstPoint, 3);
    EXPECT_EQ(look.nLastPoint, 13);
    lib.GetDataInfo(1, &d);
    // Following the newest point moves only the design window; the data record still holds the 11
    // this test set.
    EXPECT_EQ(d.nPointCount, 11) << "the caller's record keeps its values";
    // Following is no view change to undo: undo goes straight back to the set-up window.
    ASSERT_EQ(lib.Undo(1), kGraphTrue);
    lib.GetDesignInfo(1, &look);
    EXPECT_EQ(look.nLastPoint, 100);
    EXPECT_EQ(lib.Undo(1), kGraphFalse);
}

// A track view of 0.1 by 0.1 degrees; x holds the first coordinate and level the second.
TEST_F(DataTest, GpsPointsAppendAndRecentreWhenOutOfView) {
    CreateTestGraph(2, "track");
    GraphDataInfo_t data;
    lib.GetDataInfo(2, &data);
    data.dXStart = 121.0;
    data.dXEnd = 121.1;
    data.dYBottom = 31.0;
    data.dYTop = 31.1;
    lib.SetDataInfo(2, &data);

    EXPECT_EQ(lib.IfOutThenToCenter(2, 121.05f, 31.05f), kGraphTrue);
    lib.GetDataInfo(2, &data);
    EXPECT_DOUBLE_EQ(data.dXStart, 121.0) << "inside: nothing moves";

    // A point outside the view recentres it on that point and keeps the span. The tolerance is
    // 1e-4 because the coordinates arrive as floats.
    EXPECT_EQ(lib.IfOutThenToCenter(2, 122.0f, 32.0f), kGraphTrue);
    lib.GetDataInfo(2, &data);
    EXPECT_NEAR((data.dXStart + data.dXEnd) / 2.0, 122.0, 1e-4);
    EXPECT_NEAR((data.dYBottom + data.dYTop) / 2.0, 32.0, 1e-4);
    EXPECT_NEAR(data.dXEnd - data.dXStart, 0.1, 1e-9) << "the span is kept";

    // Two track points are given in one call (the byte size is that of the whole array). The time
    // mark at 1000 ms reads back the first point's x, level and time.
    const GpsPoint points[] = {{122.0f, 32.0f, 1000}, {122.01f, 32.02f, 2000}};
    ASSERT_EQ(lib.SetData(2, 0, points, 2, sizeof points, 1), kGraphTrue);
    ASSERT_EQ(lib.TimeMark(2, 0, 1000), kGraphTrue);
    EXPECT_FLOAT_EQ(Mark(2, 0, dravin::kMarkX), 122.0f);
    EXPECT_FLOAT_EQ(Mark(2, 0, dravin::kMarkLevel), 32.0f);
    EXPECT_FLOAT_EQ(Mark(2, 0, dravin::kMarkTimeMs), 1000.0f);
    // A NaN coordinate is refused.
    EXPECT_EQ(lib.IfOutThenToCenter(2, NAN, 32.0f), kGraphFalse);
}

TEST_F(DataTest, BandPowerAreaIsOrderedAndKeptWithinThePoints) {
    CreateTestGraph(0);
    int32_t from = -7;
    int32_t to = -7;
    // Before any area has been set, the getter fails, and from and to are not checked.
    EXPECT_EQ(lib.GetBandPowerArea(0, &from, &to), kGraphFalse) << "no area yet";
    const struct {
        int32_t a, b;
        int32_t result, from, to;
    } rows[] = {{10, 20, kGraphTrue, 10, 20}, {30, 5, kGraphTrue, 5, 30}, {90, 500, kGraphTrue, 90, 100},
                {-1, 20, kGraphFalse, 90, 100}};
    for (const auto& row : rows) {
        EXPECT_EQ(lib.SetBandPowerArea(0, row.a, row.b), row.result);
        ASSERT_EQ(lib.GetBandPowerArea(0, &from, &to), kGraphTrue);
        EXPECT_EQ(from, row.from);
        EXPECT_EQ(to, row.to);
    }
    EXPECT_EQ(lib.SetBandPowerText(0, "-35.123dBm"), kGraphTrue);
}

// Each level-axis change is its own undo step, undone newest first: the first Undo restores the
// bottom (-100), the second the top (0). The x move to 5000..6000 is never restored, and a third
// Undo finds nothing.
TEST_F(DataTest, UndoBringsBackTheLevelAxisButNeverTheTuning) {
    CreateTestGraph(0);
    EXPECT_EQ(lib.Undo(0), kGraphFalse) << "nothing to undo";
    GraphDataInfo_t data;
    lib.GetDataInfo(0, &data);
    data.dYTop = -20.0;
    lib.SetDataInfo(0, &data);
    data.dYBottom = -90.0;
    lib.SetDataInfo(0, &data);
    // Retuning moves the x axis; it is the receiver's state, not a view to undo.
    data.dXStart = 5000.0;
    data.dXEnd = 6000.0;
    lib.SetDataInfo(0, &data);

    ASSERT_EQ(lib.Undo(0), kGraphTrue);
    lib.GetDataInfo(0, &data);
    EXPECT_EQ(Field(data.dYBottom), -100.0);
    EXPECT_EQ(Field(data.dYTop), -20.0);
    EXPECT_EQ(Field(data.dXStart), 5000.0);
    ASSERT_EQ(lib.Undo(0), kGraphTrue);
    lib.GetDataInfo(0, &data);
    EXPECT_EQ(Field(data.dYTop), 0.0);
    EXPECT_EQ(lib.Undo(0), kGraphFalse);

    // The shown window undoes too.
    GraphDesignInfo_t look;
    // A change of the shown window from 0..100 to 20..60 is also undone.
    lib.GetDesignInfo(0, &look);
    look.nFirstPoint = 20;
    look.nLastPoint = 60;
    lib.SetDesignInfo(0, &look);
    ASSERT_EQ(lib.Undo(0), kGraphTrue);
    lib.GetDesignInfo(0, &look);
    EXPECT_EQ(look.nFirstPoint, 0);
    EXPECT_EQ(look.nLastPoint, 100);
}

// The top is changed to -20 while the host is shown. Further changes are made while it is hidden:
// top -40, gap 5, window 20..60. One Undo then restores top 0, gap 10 and window 0..100 together,
// and no further step is left.
TEST_F(DataTest, ChangesMadeWhileHiddenLeaveNothingToUndo) {
    CreateTestGraph(0);
    GraphDataInfo_t data;
    lib.GetDataInfo(0, &data);
    data.dYTop = -20.0;
    lib.SetDataInfo(0, &data);  // on screen: remembered
    // The window closes; its owner puts the level axis and the window back meanwhile.
    host->hide();
    data.dYTop = -40.0;
    data.dYGap = 5.0;
    lib.SetDataInfo(0, &data);
    GraphDesignInfo_t look;
    lib.GetDesignInfo(0, &look);
    look.nFirstPoint = 20;
    look.nLastPoint = 60;
    lib.SetDesignInfo(0, &look);
    host->show();

    // Undo skips what nobody saw and goes back to the view before the first change.
    ASSERT_EQ(lib.Undo(0), kGraphTrue);
    lib.GetDataInfo(0, &data);
    lib.GetDesignInfo(0, &look);
    EXPECT_EQ(Field(data.dYTop), 0.0);
    EXPECT_EQ(Field(data.dYGap), 10.0);
    EXPECT_EQ(look.nFirstPoint, 0);
    EXPECT_EQ(look.nLastPoint, 100);
    EXPECT_EQ(lib.Undo(0), kGraphFalse);
}

// -1 in both hold fields switches the holds on. Frames at -50, -20 and -80 leave the max hold at
// -20 and the min hold at -80.
TEST_F(DataTest, HoldFlagsStartAndStopTheHoldTraces) {
    CreateTestGraph(0);
    GraphDataInfo_t data;
    lib.GetDataInfo(0, &data);
    data.nMaxHold = -1;
    data.nMinHold = -1;
    lib.SetDataInfo(0, &data);
    for (double level : {-50.0, -20.0, -80.0}) {
        std::vector<double> frame(kTestPoints, level);
        ASSERT_EQ(lib.SetData(0, 0, frame.data(), kTestPoints, kTestPoints * 8, 0), kGraphTrue);
    }
    // The holds are drawn: the max-hold colour at -20 dB and the min-hold colour at -80 dB.
    const QImage image = Grab(0);
    // The row helper maps dB to a pixel row across the 249-pixel plot height: -20 gives 20 + 49 =
    // 69, and -80 gives 20 + 199 = 219. Each check looks at a strip 300 by 5 pixels around that
    // row.
    const auto row = [](double db) { return kPlotTop + static_cast<int>((0.0 - db) / 100.0 * (kPlotBottom - kPlotTop)); };
    EXPECT_GT(CountColor(image, QRect(kPlotLeft + 5, row(-20) - 2, 300, 5), qRgb(255, 0, 255)), 100);
    EXPECT_GT(CountColor(image, QRect(kPlotLeft + 5, row(-80) - 2, 300, 5), qRgb(0, 255, 255)), 100);
    // Clearing the holds leaves only the trace.
    ASSERT_EQ(lib.MinMaxHoldInit(0, 0), kGraphTrue);
    const QImage cleared = Grab(0);
    EXPECT_EQ(CountColor(cleared, QRect(kPlotLeft + 5, row(-20) - 2, 300, 5), qRgb(255, 0, 255)), 0);
}

}  // namespace
