/*
 * Helpers for the replay chart. They clamp the play speed and turn it into a timer interval, find
 * axis ranges, map a mouse drag to a record index, and reduce records to one min and max column
 * per pixel. They keep no state and work only from their arguments and constants.
 */
#include "QuorelSignalTracer/TReplayChart.h"

#include <algorithm>
#include <cmath>

namespace qst {

namespace {

constexpr double kRangeStart = 2147483647.0;
constexpr double kRangeStep = 10.0;
constexpr double kMsPerSecond = 1000.0;
constexpr int kGridPixels = 20;
constexpr int kMaxGridIntervals = 100;

}  // namespace

double LimitPlaySpeed(double Speed) {
    // NaN or infinity gives the default speed instead of a clamped value.
    if (!std::isfinite(Speed)) return kDefaultPlaySpeed;
    return std::clamp(Speed, kMinPlaySpeed, kMaxPlaySpeed);
}

// The interval is 1000 divided by the clamped speed and rounded, so a speed of 2 within the limits
// gives 500 ms.
int PlayIntervalMs(double Speed) {
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(kMsPerSecond / LimitPlaySpeed(Speed)));
}

TChartRanges ComputeChartRanges(const std::vector<TQPJFile_Data>& Records) {
    TChartRanges r;
    // With no records, every range keeps its default value.
    if (Records.empty()) return r;
    r.XMin = 0;
    // X runs over record indices, from 0 to count - 1.
    r.XMax = static_cast<double>(Records.size()) - 1;
    r.PowerMin = r.SpeedMin = kRangeStart;
    r.PowerMax = r.SpeedMax = -kRangeStart;
    for (const TQPJFile_Data& d : Records) {
        r.PowerMin = std::min(r.PowerMin, d.fdPower);
        r.PowerMax = std::max(r.PowerMax, d.fdPower);
        r.SpeedMin = std::min(r.SpeedMin, d.fdSpeedKMH);
        r.SpeedMax = std::max(r.SpeedMax, d.fdSpeedKMH);
    }
    // Bounds widen outward to multiples of 10, so power from -73.4 to -41.2 becomes -80 to -40.
    r.PowerMin = std::floor(r.PowerMin / kRangeStep) * kRangeStep;
    r.PowerMax = std::ceil(r.PowerMax / kRangeStep) * kRangeStep;
    r.SpeedMin = std::floor(r.SpeedMin / kRangeStep) * kRangeStep;
    r.SpeedMax = std::ceil(r.SpeedMax / kRangeStep) * kRangeStep;
    return r;
}

// One grid interval per 20 pixels, at most 100; a 250-pixel plot gives 12.
int GridIntervals(int PlotHeight) { return std::clamp(PlotHeight / kGridPixels, 0, kMaxGridIntervals); }

std::optional<int> DragToRecord(int MouseX, int ChartWidth, int Maximum, int Count, bool LeftButton) {
    // No index is returned without records, without the left button, or on a chart too narrow to
    // scale.
    if (Count < 1 || !LeftButton || ChartWidth <= kChartMinDragWidth) return std::nullopt;
    // The offset from the left margin is scaled so that the width less kChartMinDragWidth spans 0
    // to Maximum. Using long long keeps the product from overflowing int.
    const long long x = static_cast<long long>(MouseX - kChartMarginLeft) * Maximum / (ChartWidth - kChartMinDragWidth);
    return static_cast<int>(std::clamp<long long>(x, 0, Maximum));
}

std::vector<TChartColumn> ComputeChartColumns(const std::vector<TQPJFile_Data>& Records, const TChartRanges& Ranges,
                                              int PlotWidth) {
    std::vector<TChartColumn> columns;
    // Columns cover pixels 1 to PlotWidth - 1, so a width below 2 leaves none.
    if (Records.empty() || PlotWidth < 2) return columns;
    // Column m ends at the record nearest m x d. With 11 records and width 5, d is 2, so column 1
    // spans records 0 to 2 and column 2 spans 2 to 4.
    const double d = (Ranges.XMax - Ranges.XMin) / PlotWidth;
    const long long last = static_cast<long long>(Records.size()) - 1;
    columns.resize(static_cast<std::size_t>(PlotWidth - 1));
    long long from = 0;
    for (int m = 1; m < PlotWidth; ++m) {
        const long long n = std::clamp<long long>(static_cast<long long>(std::nearbyint(m * d)), 0, last);
        TChartColumn& c = columns[static_cast<std::size_t>(m - 1)];
        c.PowerMin = c.PowerMax = Records[static_cast<std::size_t>(from)].fdPower;
        for (long long i = from; i <= n; ++i) {
            const TQPJFile_Data& r = Records[static_cast<std::size_t>(i)];
            c.PowerMin = std::min(c.PowerMin, r.fdPower);
            c.PowerMax = std::max(c.PowerMax, r.fdPower);
            // Speed comes only from records with a fix, and HasFix stays false when no record in
            // the span has one.
            if (!r.fdAvailable) continue;
            if (!c.HasFix) {
                c.SpeedMin = c.SpeedMax = r.fdSpeedKMH;
                c.HasFix = true;
            } else {
                c.SpeedMin = std::min(c.SpeedMin, r.fdSpeedKMH);
                c.SpeedMax = std::max(c.SpeedMax, r.fdSpeedKMH);
            }
        }
        // Each column begins at the previous column's last record, so neighbouring columns share
        // that record.
        from = n;
    }
    return columns;
}

}  // namespace qst
