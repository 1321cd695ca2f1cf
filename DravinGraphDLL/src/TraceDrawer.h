#pragma once

#include <QPen>
#include <QPolygonF>
#include <vector>

#include "GraphLayer.h"
#include "GraphView.h"

class QPainter;

namespace dravin {

// The lowest and highest value falling into each pixel column of the plot (NaN where
// none does).
struct ColumnSpan {
    int left = 0;
    std::vector<float> lo;
    std::vector<float> hi;
    void Reset(int leftPx, int width);
    int Width() const { return static_cast<int>(lo.size()); }
};

// How one trace is drawn. A trace with more points than pixel columns is reduced to one
// min/max pair per column (dense: drawn column by column, straight into the frame), so a
// 30,000-point spectrum costs one pass over its points and no peak between two pixels is
// lost. A sparse trace is a polyline through its points, in pixels.
struct TraceShape {
    bool dense = false;
    ColumnSpan columns;
    std::vector<QPolygonF> runs;  // broken where a value is NaN
};

// Builds trace shapes and draws the sparse ones. Values beyond the level axis are pinned
// one pixel inside the plot's edge; NaN leaves a gap.
class TraceDrawer {
public:
    // Points per column from which a trace is reduced to columns.
    static constexpr double kColumnThreshold = 1.5;

    static void ShapeIndexed(const std::vector<float>& y, const GraphView& v, TraceShape& out);
    static void ShapeTimed(const GraphLayer& layer, const GraphView& v, TraceShape& out);
    // A limit line: +inf entries (no limit) are gaps; dense masks keep each column's
    // lowest limit.
    static void ShapeMask(const std::vector<float>& mask, const GraphView& v, TraceShape& out);

    static void IndexedColumns(const std::vector<float>& y, const GraphView& v, ColumnSpan& out);
    static void TimedColumns(const GraphLayer& layer, const GraphView& v, ColumnSpan& out);

    // The topmost trace row of each plot column (-1 where the trace has none), for the
    // shade under it.
    static void Tops(const TraceShape& shape, const GraphView& v, std::vector<int>& out);

    static void DrawRuns(QPainter& p, const std::vector<QPolygonF>& runs, const QPen& pen);
    static void DrawTrack(QPainter& p, const GraphLayer& layer, const GraphView& v, const QPen& pen);
    static double PinnedY(const GraphView& v, double value);
};

}  // namespace dravin
