// The level grid step and the choice of which axis lines carry a label.

#include <gtest/gtest.h>

#include <vector>

#include "AxisGrid.h"

namespace {

using dravin::AxisGrid;

constexpr double kLabelHeight = 15.0;
constexpr double kLabelWidth = 34.0;
constexpr double kGap = 4.0;
constexpr double kTextPad = 2.0;
const QRectF kCanvas(0, 0, 480, 1000);
constexpr double kBottom = 800;

// Level labels of lines 0..count-1 from the bottom (y kBottom) up, `spacing` pixels apart.
struct Axis {
    std::vector<QRectF> labels;
    std::vector<long long> numbers;
};

Axis LevelAxis(int count, double spacing) {
    Axis a;
    for (int i = 0; i < count; ++i) {
        const double y = kBottom - i * spacing;
        a.labels.emplace_back(20.0, y - kLabelHeight / 2, kLabelWidth, kLabelHeight);
        a.numbers.push_back(i);
    }
    return a;
}

// A readout text standing at height y, as the layout lays it (with its pad).
QRectF Readout(double y) {
    return QRectF(20.0, y - kLabelHeight / 2, kLabelWidth, kLabelHeight).adjusted(-kTextPad, -kTextPad, kTextPad, kTextPad);
}

std::vector<int> Shown(const std::vector<bool>& shown) {
    std::vector<int> lines;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i]) lines.push_back(static_cast<int>(i));
    }
    return lines;
}

TEST(AxisGridTest, LabelsEveryKthLineWithOneKForTheWholeAxis) {
    const struct {
        const char* what;
        int lines;
        double spacing;
        std::vector<double> readouts;  // line positions (in lines from the bottom) of texts
        std::vector<int> expected;
    } cases[] = {
        {"room for all", 11, 21.0, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"every second line", 11, 12.0, {}, {0, 2, 4, 6, 8, 10}},
        {"every third line", 11, 8.0, {}, {0, 3, 6, 9}},
        {"readouts on 0, 5 and 10 stand in for their labels", 11, 20.0, {0, 5, 10}, {1, 2, 3, 4, 6, 7, 8, 9}},
        // Every second line would leave the centre readout between two labels.
        {"readouts force a k that divides their lines", 11, 13.0, {0, 5, 10}, {}},
        {"a readout between two lines with room on both sides", 8, 40.0, {0, 3.5, 7}, {1, 2, 3, 4, 5, 6}},
        {"a readout between two lines too close to it", 8, 30.0, {0, 3.5, 7}, {}},
    };
    for (const auto& c : cases) {
        const Axis a = LevelAxis(c.lines, c.spacing);
        std::vector<QRectF> texts;
        for (double line : c.readouts) texts.push_back(Readout(kBottom - line * c.spacing));
        EXPECT_EQ(Shown(AxisGrid::ThinLabels(a.labels, a.numbers, true, kGap, texts, kCanvas)), c.expected) << c.what;
    }
}

TEST(AxisGridTest, OnlyEndLabelsMayBeLeftOut) {
    // The top label pokes out of the canvas: it goes, the others keep their spacing.
    Axis a = LevelAxis(11, 80.0);
    EXPECT_EQ(Shown(AxisGrid::ThinLabels(a.labels, a.numbers, true, kGap, {}, kCanvas)),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A text over a middle label moves the choice to a k that misses it.
    a = LevelAxis(11, 30.0);
    const std::vector<QRectF> texts{QRectF(0, kBottom - 1 * 30.0 - 12, 60, 8)};  // off the line, over its label
    const auto shown = Shown(AxisGrid::ThinLabels(a.labels, a.numbers, true, kGap, texts, kCanvas));
    EXPECT_EQ(shown, (std::vector<int>{0, 2, 4, 6, 8, 10}));
}

TEST(AxisGridTest, SideBySideLabelsOfDifferentWidthsKeepTheirGap) {
    // Clock labels 60 px apart whose width grows past the spacing: every second one.
    std::vector<QRectF> labels;
    std::vector<long long> numbers;
    for (int i = 0; i < 9; ++i) {
        const double w = i < 6 ? 30.0 : 56.0;
        labels.emplace_back(60.0 + i * 60.0 - w / 2, 240, w, kLabelHeight);
        numbers.push_back(i + 3);  // lines on multiples of the step, not from zero
    }
    EXPECT_EQ(Shown(AxisGrid::ThinLabels(labels, numbers, false, 8.0, {}, QRectF(0, 0, 700, 270))),
              (std::vector<int>{1, 3, 5, 7}));
}

TEST(AxisGridTest, LevelStepFollowsTheShownSpan) {
    EXPECT_EQ(AxisGrid::LevelStep(100, 10, 199), 10);     // the caller's gap
    EXPECT_EQ(AxisGrid::LevelStep(6.8, 10, 199), 0.5);    // a zoom far inside one gap
    EXPECT_EQ(AxisGrid::LevelStep(100, 0.5, 199), 10);    // a gap far too fine
    EXPECT_EQ(AxisGrid::LevelStep(100, 10, 30), 20);      // lines 3 px apart: every second
    EXPECT_EQ(AxisGrid::ZoomGap(60, 10), 10);             // enough divisions left
    EXPECT_EQ(AxisGrid::ZoomGap(40, 10), 5);
    EXPECT_EQ(AxisGrid::ZoomGap(6.8, 10), 0.5);
}

}  // namespace
