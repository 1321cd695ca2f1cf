#pragma once

#include <QRectF>
#include <vector>

namespace dravin {

// The level grid step and the thinning of axis labels.
class AxisGrid {
public:
    static constexpr double kMinLevelDivisions = 2.0;  // fewer: the gap does not suit the span
    static constexpr double kMaxLevelLines = 60.0;
    static constexpr int kLevelDivisions = 10;        // a fresh step divides the span about this often
    static constexpr double kZoomMinDivisions = 5.0;  // a zoom keeps the gap if it still gives this many
    static constexpr double kMinGridPixels = 4.0;     // closer lines are no longer a grid
    static constexpr double kCoincide = 2.0;          // pixels: a text standing in for a label

    // The step of the level grid actually drawn: the caller's gap while it suits the
    // span, else a round step for it; doubled while lines would crowd the plot.
    static double LevelStep(double span, double gap, double plotPixels);
    // The gap a zoom onto `span` leaves in the data record.
    static double ZoomGap(double span, double gap);

    // Which labels of one axis to draw. `labels` are their boxes in axis order and
    // `numbers` their lines' numbers on the grid; every k-th line is labelled, with one
    // k for the whole axis: the smallest k (and the first phase) that leaves no two
    // labels, nor a label and a text, closer than `gap`. A text that sits on a line
    // stands in for that line's label, so its line must be one of the labelled ones; a
    // label off the canvas or on a text may be left out only at either end, so the
    // labels shown stay evenly spaced.
    static std::vector<bool> ThinLabels(const std::vector<QRectF>& labels, const std::vector<long long>& numbers,
                                        bool vertical, double gap, const std::vector<QRectF>& texts,
                                        const QRectF& canvas);
};

}  // namespace dravin
