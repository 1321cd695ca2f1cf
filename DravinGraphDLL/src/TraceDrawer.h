#pragma once

#include <QBrush>
#include <QLine>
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

// Draws traces. A trace with more points than pixel columns is reduced to one min/max
// pair per column and drawn as one vertical line per column, joined to its neighbour, so
// a 30,000-point spectrum costs one pass over the points and ~1,600 short lines, and no
// peak between two pixels is lost. Sparse traces are drawn as smooth polylines.
// Values beyond the level axis are pinned to the plot's edge; NaN leaves a gap.
class TraceDrawer {
public:
    // Points per column from which a trace is drawn by columns.
    static constexpr double kColumnThreshold = 1.5;

    static void IndexedColumns(const std::vector<float>& y, const GraphView& v, ColumnSpan& out);
    static void TimedColumns(const GraphLayer& layer, const GraphView& v, ColumnSpan& out);

    static void DrawIndexed(QPainter& p, const std::vector<float>& y, const GraphView& v,
                            const QPen& pen, const QBrush* fill, ColumnSpan& scratch);
    static void DrawTimed(QPainter& p, const GraphLayer& layer, const GraphView& v, const QPen& pen,
                          const QBrush* fill, ColumnSpan& scratch);
    static void DrawTrack(QPainter& p, const GraphLayer& layer, const GraphView& v, const QPen& pen);
    // A limit line: per column its lowest finite value; +inf entries (no limit) are gaps.
    static void DrawMask(QPainter& p, const std::vector<float>& mask, const GraphView& v,
                         const QPen& pen, ColumnSpan& scratch);
    static void DrawColumns(QPainter& p, const ColumnSpan& c, const GraphView& v, const QPen& pen,
                            const QBrush* fill);

private:
    static double PinnedY(const GraphView& v, double value);
    static void DrawPolyline(QPainter& p, const std::vector<QPolygonF>& runs, const GraphView& v,
                             const QPen& pen, const QBrush* fill);
};

}  // namespace dravin
