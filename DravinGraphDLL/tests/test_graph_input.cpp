// The mouse as the host panels forward it with InputUpdate (graph, x, y, wheel notches,
// button-down, left button held, moved).

#include <cmath>
#include <vector>

#include "GraphTestSupport.h"

namespace {

using dravin::kGraphFalse;
using dravin::kGraphTrue;

class InputTest : public GraphFixture {
protected:
    // The design file is named after the style, so graphs of different styles do not share a file.
    void CreateTestGraph(int g, const std::string& style = "spectrum") {
        Create(g);
        ASSERT_EQ(lib.LoadInfoFromFile(g, WriteDesign(style + ".dgd", TestDesignText(style)).c_str()), kGraphTrue);
    }
    void SetRamp() {
        std::vector<double> v(kTestPoints);
        // Point i gets -0.5 * i dB: point 0 is 0 dB, point 90 is -45 dB and point 100 is -50 dB.
        for (int i = 0; i < kTestPoints; ++i) v[static_cast<std::size_t>(i)] = -i * 0.5;
        ASSERT_EQ(lib.SetData(0, 0, v.data(), kTestPoints, kTestPoints * 8, 0), kGraphTrue);
    }
    // Rounds, unlike the drawing tests' Column, which truncates.
    static int Column(int point) { return static_cast<int>(std::lround(kPlotLeft + point / 100.0 * (kPlotRight - kPlotLeft))); }
    static int Row(double db) { return static_cast<int>(std::lround(kPlotBottom - (db + 100.0) / 100.0 * (kPlotBottom - kPlotTop))); }

    // The panels' three mouse messages.
    void Press(int g, int x, int y) { lib.InputUpdate(g, x, y, 0, 1, 1, 0); }
    // The default moved = 1 is what makes a held-button move count as a drag. The power test
    // passes 0.
    void Move(int g, int x, int y, bool left, int moved = 1) { lib.InputUpdate(g, x, y, 0, 0, left ? 1 : 0, moved); }
    void Release(int g, int x, int y) { lib.InputUpdate(g, x, y, 0, 0, 0, 0); }
    void Click(int g, int x, int y) {
        Press(g, x, y);
        Release(g, x, y);
    }
    // Turns the mark's x in Hz back into a point index with x = 1000 + 10 * point, so 1200 Hz
    // gives 20. It returns -1 when GetMarkData fails, as it does for a mark not yet placed.
    int MarkPoint(int g, int mark) {
        float hz = NAN;
        if (lib.GetMarkData(g, 0, mark, dravin::kMarkX, &hz) != kGraphTrue) return -1;
        return static_cast<int>(std::lround((hz - 1000.0f) / 10.0f));
    }
    GraphDataInfo_t Data(int g) {
        GraphDataInfo_t d;
        lib.GetDataInfo(g, &d);
        return d;
    }
};

TEST_F(InputTest, HoverFocusesTheTextUnderThePointer) {
    CreateTestGraph(0);
    // Ids 3, 2 and 7 sit at the top, bottom and middle of the left axis, and 10 and 9 above the
    // plot. The plot interior, the window corner and a point outside the window focus nothing
    // (-1).
    const struct {
        int x, y, id;
    } rows[] = {{40, kPlotTop, 3},      {40, kPlotBottom, 2}, {40, (kPlotTop + kPlotBottom) / 2, 7},
                {120, kPlotTop - 10, 10}, {380, kPlotTop - 10, 9}, {(kPlotLeft + kPlotRight) / 2, kPlotTop - 10, -1},
                {200, 150, -1},           {1, 1, -1},            {-50, 5000, -1}};
    for (const auto& row : rows) {
        // Each call is a pure hover. It returns kGraphTrue even at (-50, 5000).
        ASSERT_EQ(lib.InputUpdate(0, row.x, row.y, 0, 0, 0, 1), kGraphTrue);
        EXPECT_EQ(lib.GetFocusedTextIndex(0), row.id) << row.x << "," << row.y;
    }
    // A hidden text cannot be focused; shown, it can.
    ASSERT_EQ(lib.SetCustomTextVisible(0, 15, -1), kGraphTrue);
    Move(0, (kPlotLeft + kPlotRight) / 2, kPlotTop - 10, false);
    EXPECT_EQ(lib.GetFocusedTextIndex(0), 15);
}

TEST_F(InputTest, PressOnACheckableTextTogglesIt) {
    CreateTestGraph(0);
    // The initial 1 is overwritten by every GetCustomTextChecked call. -1 means checked and 0
    // unchecked.
    int32_t checked = 1;
    const struct {
        int x, y;
        int32_t expected;
    } presses[] = {{120, kPlotTop - 10, -1}, {120, kPlotTop - 10, 0}, {200, 150, 0}, {40, kPlotTop, 0}, {120, kPlotTop - 10, -1}};
    for (const auto& p : presses) {
        Press(0, p.x, p.y);
        Release(0, p.x, p.y);
        ASSERT_EQ(lib.GetCustomTextChecked(0, 10, &checked), kGraphTrue);
        EXPECT_EQ(checked, p.expected) << p.x << "," << p.y;
    }
    Move(0, 120, kPlotTop - 10, false);  // hovering does not toggle
    lib.GetCustomTextChecked(0, 10, &checked);
    EXPECT_EQ(checked, -1);
}

TEST_F(InputTest, RefreshPokeChangesNothing) {
    // The application presses at (1, 1) without a release to refresh the graph.
    CreateTestGraph(0);
    SetRamp();
    int32_t before = 0;
    lib.GetCustomTextChecked(0, 10, &before);
    // The same poke is tried in each of four modes.
    for (int mode : {dravin::kMode2D, dravin::kModeZoom, dravin::kModeMarker, dravin::kModeBandPower}) {
        ASSERT_EQ(lib.SetMode(0, mode), kGraphTrue);
        // Button down, left held, not moved, and never released.
        ASSERT_EQ(lib.InputUpdate(0, 1, 1, 0, 1, 1, 0), kGraphTrue);
        EXPECT_EQ(lib.GetFocusedTextIndex(0), -1);
        // A later drag across the plot with the button held finds nothing armed.
        Move(0, 100, 100, true);
        Move(0, 300, 200, true);
        Release(0, 300, 200);
    }
    int32_t after = 0;
    lib.GetCustomTextChecked(0, 10, &after);
    EXPECT_EQ(after, before);
    // Undo, GetMarkData and GetBandPowerArea each return kGraphFalse, so the drag neither zoomed,
    // marked nor set an area.
    EXPECT_EQ(lib.Undo(0), kGraphFalse) << "no zoom happened";
    float v = 0;
    EXPECT_EQ(lib.GetMarkData(0, 0, 0, dravin::kMarkLevel, &v), kGraphFalse) << "no mark placed";
    int32_t from = 0;
    int32_t to = 0;
    EXPECT_EQ(lib.GetBandPowerArea(0, &from, &to), kGraphFalse) << "no band area";
}

TEST_F(InputTest, MarkerClicksPlaceMarksInTurnAndDragMovesThem) {
    CreateTestGraph(0);
    SetRamp();
    ASSERT_EQ(lib.SetMode(0, dravin::kModeMarker), kGraphTrue);
    ASSERT_EQ(lib.SetMarkCount(0, 2), kGraphTrue);
    const int y = Row(-50);
    Click(0, Column(20), y);
    EXPECT_EQ(MarkPoint(0, 0), 20);
    EXPECT_EQ(MarkPoint(0, 1), -1);
    Click(0, Column(70), y);
    EXPECT_EQ(MarkPoint(0, 1), 70);
    // Point 60 is 10 from mark 1 and 40 from mark 0, so mark 1 moves.
    Click(0, Column(60), y);  // all placed: the closest one moves
    EXPECT_EQ(MarkPoint(0, 0), 20);
    EXPECT_EQ(MarkPoint(0, 1), 60);
    // Grab mark 1 and drag it.
    Press(0, Column(60) + 2, y);
    Move(0, Column(75), y, true);
    Move(0, Column(90), y, true);
    Release(0, Column(90), y);
    EXPECT_EQ(MarkPoint(0, 1), 90);
    float level = 0;
    ASSERT_EQ(lib.GetMarkData(0, 0, 1, dravin::kMarkLevel, &level), kGraphTrue);
    // -45 dB is the ramp's level at point 90.
    EXPECT_FLOAT_EQ(level, -45.0f);
}

TEST_F(InputTest, ZoomDragSetsTheWindowAndUndoRestoresIt) {
    CreateTestGraph(0);
    SetRamp();
    ASSERT_EQ(lib.SetMode(0, dravin::kModeZoom), kGraphTrue);
    // A wide, flat drag zooms x only.
    Press(0, Column(20), 100);
    Move(0, Column(30), 101, true);
    Move(0, Column(40), 101, true);
    Release(0, Column(40), 101);
    GraphDesignInfo_t look;
    lib.GetDesignInfo(0, &look);
    EXPECT_EQ(look.nFirstPoint, 20);
    EXPECT_EQ(look.nLastPoint, 40);
    EXPECT_EQ(Field(Data(0).dYTop), 0.0);
    // A rectangle zooms the level axis too (points now 20..40 across the plot).
    Press(0, kPlotLeft + 10, Row(-20));
    Move(0, kPlotRight - 10, Row(-60), true);
    Release(0, kPlotRight - 10, Row(-60));
    EXPECT_NEAR(Data(0).dYTop, -20.0, 0.5);
    EXPECT_NEAR(Data(0).dYBottom, -60.0, 0.5);
    // Each Undo takes back one zoom, newest first: the level span, then the 20..40 window.
    ASSERT_EQ(lib.Undo(0), kGraphTrue);
    EXPECT_EQ(Field(Data(0).dYTop), 0.0);
    ASSERT_EQ(lib.Undo(0), kGraphTrue);
    lib.GetDesignInfo(0, &look);
    EXPECT_EQ(look.nFirstPoint, 0);
    EXPECT_EQ(look.nLastPoint, 100);
    // A drag shorter than the threshold is a click, not a zoom.
    Press(0, 200, 150);
    Move(0, 202, 151, true);
    Release(0, 202, 151);
    EXPECT_EQ(lib.Undo(0), kGraphFalse);
}

TEST_F(InputTest, WheelOnALevelTextStepsItByTheGap) {
    CreateTestGraph(1, "power");
    const struct {
        int x, y, notches;
        double bottom, top;
    } rows[] = {{40, kPlotBottom, 1, -90, 0},                  // Y Min up one gap
                {40, kPlotTop, -1, -90, -10},                  // Y Max down one gap
                {40, (kPlotTop + kPlotBottom) / 2, 2, -70, 10},  // Y Center pans
                {200, 150, 1, -70, 10},                        // no text: nothing
                {40, kPlotBottom, 9, -70, 10}};                // would pass the top: refused
    for (const auto& row : rows) {
        // A hover with moved = 0 first focuses the text. The next call carries only the wheel
        // notches.
        Move(1, row.x, row.y, false, 0);
        lib.InputUpdate(1, row.x, row.y, row.notches, 0, 0, 0);
        EXPECT_EQ(Field(Data(1).dYBottom), row.bottom) << row.y;
        EXPECT_EQ(Field(Data(1).dYTop), row.top) << row.y;
    }
    // Undo takes back the last accepted step, the pan, so the bottom returns to -90.
    ASSERT_EQ(lib.Undo(1), kGraphTrue);
    EXPECT_EQ(Field(Data(1).dYBottom), -90.0);
}

TEST_F(InputTest, PowerClickPlacesTheMarkAtThatTime) {
    CreateTestGraph(1, "power");
    GraphDataInfo_t d = Data(1);
    d.nPointCount = 11;
    d.dXStart = 0;
    d.dXEnd = 11000;
    lib.SetDataInfo(1, &d);
    GraphDesignInfo_t look;
    lib.GetDesignInfo(1, &look);
    look.nFirstPoint = 0;
    look.nLastPoint = 10;
    lib.SetDesignInfo(1, &look);
    // Eleven power points, one per second, are pushed one at a time.
    for (int s = 0; s <= 10; ++s) {
        const dravin::PowerPoint p{-40.0f, s * 1000};
        lib.SetData(1, 0, &p, 1, sizeof p, 1);
    }
    ASSERT_EQ(lib.SetMode(1, dravin::kModeMarker), kGraphTrue);
    // Maps milliseconds across the plot at 10,000 ms over its width, matching the window of points
    // 0..10.
    const auto px = [](int ms) { return static_cast<int>(std::lround(kPlotLeft + ms / 10000.0 * (kPlotRight - kPlotLeft))); };
    // The power panel reports moves with the last argument 0: they never drag.
    Press(1, px(4000) + 3, 150);
    Move(1, px(8000), 150, true, 0);
    Release(1, px(8000), 150);
    float ms = 0;
    ASSERT_EQ(lib.GetMarkData(1, 0, 0, dravin::kMarkTimeMs, &ms), kGraphTrue);
    EXPECT_EQ(ms, 4000.0f);
    // Hidden (capture mode), the play-position mark ignores clicks.
    ASSERT_EQ(lib.SetMarkVisible(1, 1, 0), kGraphTrue);
    Click(1, px(9000), 150);
    lib.GetMarkData(1, 0, 0, dravin::kMarkTimeMs, &ms);
    EXPECT_EQ(ms, 4000.0f);
}

TEST_F(InputTest, BandPowerDragSetsTheArea) {
    CreateTestGraph(0);
    SetRamp();
    ASSERT_EQ(lib.SetMode(0, dravin::kModeBandPower), kGraphTrue);
    // The drag runs right to left, from point 50 to 30. The area still comes back as from 30 to
    // 50.
    Press(0, Column(50), 150);
    Move(0, Column(40), 150, true);
    Move(0, Column(30), 150, true);
    Release(0, Column(30), 150);
    int32_t from = 0;
    int32_t to = 0;
    ASSERT_EQ(lib.GetBandPowerArea(0, &from, &to), kGraphTrue);
    EXPECT_EQ(from, 30);
    EXPECT_EQ(to, 50);
}

TEST_F(InputTest, GpsClickTakesTheNearestTrackPoint) {
    CreateTestGraph(2, "track");
    GraphDataInfo_t d = Data(2);
    d.dXStart = 0.0;
    d.dXEnd = 1.0;
    d.dYBottom = 0.0;
    d.dYTop = 1.0;
    lib.SetDataInfo(2, &d);
    // The middle point is nearest the centre. The other two are at least 0.3 away on some axis.
    const dravin::GpsPoint track[] = {{0.2f, 0.2f, 1000}, {0.5f, 0.5f, 2000}, {0.8f, 0.3f, 3000}};
    ASSERT_EQ(lib.SetData(2, 0, track, 3, sizeof track, 0), kGraphTrue);
    ASSERT_EQ(lib.SetMode(2, dravin::kModeMarker), kGraphTrue);
    // The centre of the plot is (0.5, 0.5) whatever the widening for equal scales.
    Click(2, (kPlotLeft + kPlotRight) / 2 + 2, (kPlotTop + kPlotBottom) / 2 - 2);
    float ms = 0;
    ASSERT_EQ(lib.GetMarkData(2, 0, 0, dravin::kMarkTimeMs, &ms), kGraphTrue);
    EXPECT_EQ(ms, 2000.0f);
}

}  // namespace
