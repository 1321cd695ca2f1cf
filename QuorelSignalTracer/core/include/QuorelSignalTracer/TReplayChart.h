// The replay window's arithmetic, kept free of widgets so it can be checked on its
// own: replay speed to timer interval, the strip chart's ranges, grid and per-column
// minimum and maximum, and the record a drag on the chart asks for.
#pragma once

#include <optional>
#include <vector>

#include "QuorelSignalTracer/TQPJFile_Data.h"

namespace qst {

constexpr double kMinPlaySpeed = 0.1;
constexpr double kMaxPlaySpeed = 20.0;
constexpr double kPlaySpeedStep = 0.1;
constexpr double kDefaultPlaySpeed = 1.0;
constexpr int kPlaySpeedDecimals = 1;

// The speed limited to 0.1 .. 20.
double LimitPlaySpeed(double Speed);
// round(1000 / speed) ms, halves to even (speed 16 gives 62).
int PlayIntervalMs(double Speed);

// The chart's plot rectangle inside the paint box: 60 pixels left and right, 40 above
// and 20 below.
constexpr int kChartMarginLeft = 60;
constexpr int kChartMarginTop = 40;
constexpr int kChartMarginRight = 60;
constexpr int kChartMarginBottom = 20;
// Dragging needs a chart wider than both side margins.
constexpr int kChartMinDragWidth = kChartMarginLeft + kChartMarginRight;

struct TChartRanges {
    double XMin = 0;
    double XMax = 0;
    double PowerMin = 0;
    double PowerMax = 0;
    double SpeedMin = 0;
    double SpeedMax = 0;
};

// Index range 0 .. count - 1; power and speed (records without a fix included)
// minimum rounded down and maximum up to multiples of 10. No records: all zero.
TChartRanges ComputeChartRanges(const std::vector<TQPJFile_Data>& Records);

// Grid intervals for a plot of this height: one per 20 pixels, at most 100.
int GridIntervals(int PlotHeight);

// The record a left-button drag at MouseX asks for (0 .. Maximum), or nothing: no
// records, another button, or a chart no wider than its margins.
std::optional<int> DragToRecord(int MouseX, int ChartWidth, int Maximum, int Count, bool LeftButton);

// One pixel column of the traces: power minimum and maximum of its records, speed
// minimum and maximum of those with a fix.
struct TChartColumn {
    double PowerMin = 0;
    double PowerMax = 0;
    double SpeedMin = 0;
    double SpeedMax = 0;
    bool HasFix = false;
};

// Columns m = 1 .. PlotWidth - 1 (index m - 1): column m covers the records from the
// previous column's last one (0 for the first) to min(round(m x d), count - 1), with
// d = (XMax - XMin) / PlotWidth records per pixel. Computed once per load and width,
// so a repaint costs the width, not the record count.
std::vector<TChartColumn> ComputeChartColumns(const std::vector<TQPJFile_Data>& Records, const TChartRanges& Ranges,
                                              int PlotWidth);

}  // namespace qst
