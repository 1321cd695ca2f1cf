/*
 * Turns a layer's values into pixel shapes and draws them with QPainter. Each Shape call decides
 * whether a trace is dense, meaning at least kColumnThreshold visible points per plot pixel. A
 * dense trace fills a ColumnSpan with a min/max pair per pixel column through IndexedColumns or
 * TimedColumns; a sparse one becomes polyline runs split at gaps. ShapeMask reuses ShapeIndexed
 * and turns a dense result back into a line, Tops reads either form to find each column's topmost
 * row for shading, and DrawRuns strokes the runs. All members are static and keep nothing between
 * calls, so each Shape call rebuilds the TraceShape it is given.
 */
#include "TraceDrawer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace dravin {

namespace {

// Marks an empty column in ColumnSpan; every emptiness test is an isnan check.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kThinPen = 1.5;  // up to this width lines are drawn 1 px, unsmoothed

// The first value in an empty column sets both ends; later ones only extend them, so -40 then -60
// gives lo -60 and hi -40. col must lie in 0..Width()-1, which callers ensure by clamping or
// skipping.
void Widen(ColumnSpan& c, int col, float v) {
    float& lo = c.lo[static_cast<std::size_t>(col)];
    float& hi = c.hi[static_cast<std::size_t>(col)];
    if (std::isnan(lo)) {
        lo = v;
        hi = v;
    } else {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

// At least one column even for a plot narrower than a pixel, so width - 1 is always a valid index.
int PlotWidth(const GraphView& v) { return std::max(1, static_cast<int>(std::floor(v.plot.width()))); }

// Sparse traces sit on whole pixels: a flat line stays one crisp row.
QPointF Pixel(double x, double y) { return {std::round(x), std::round(y)}; }

// Starts a new run only if the current one holds points, so a row of NaNs leaves one break, not
// many empty polygons. runs must not be empty, because back() is read.
void Break(std::vector<QPolygonF>& runs) {
    if (!runs.back().isEmpty()) runs.emplace_back();
}

}  // namespace

void ColumnSpan::Reset(int leftPx, int width) {
    left = leftPx;
    lo.assign(static_cast<std::size_t>(width), kNaN);
    hi.assign(static_cast<std::size_t>(width), kNaN);
}

// A NaN pixel row is passed through so the caller leaves a gap. The std::max keeps clamp's upper
// bound at or above its lower one when the plot is under 2 px tall.
double TraceDrawer::PinnedY(const GraphView& v, double value) {
    const double y = v.PxY(value);
    if (std::isnan(y)) return y;
    // One pixel inside the frame, so a pinned trace stays visible along the edge.
    return std::clamp(y, v.plot.top() + 1.0, std::max(v.plot.top() + 1.0, v.plot.bottom() - 1.0));
}

void TraceDrawer::IndexedColumns(const std::vector<float>& y, const GraphView& v, ColumnSpan& out) {
    const int width = PlotWidth(v);
    const int left = static_cast<int>(std::floor(v.plot.left()));
    out.Reset(left, width);
    // v.last may point past the data; only present samples are read.
    const int last = std::min(v.last, static_cast<int>(y.size()) - 1);
    if (last < v.first) return;
    // px(i) = a + b * i, relative to the plot's left edge.
    const double scale = v.plot.width() / (v.xHi - v.xLo);
    const double a = (v.x0 - v.xLo) * scale + (v.plot.left() - left);
    const double b = v.xStep * scale;
    for (int i = v.first; i <= last; ++i) {
        const float value = y[static_cast<std::size_t>(i)];
        if (std::isnan(value)) continue;
        // Samples beyond either edge are clamped into the edge columns instead of dropped, unlike
        // TimedColumns.
        const int col = std::clamp(static_cast<int>(a + b * i), 0, width - 1);
        Widen(out, col, value);
    }
}

void TraceDrawer::TimedColumns(const GraphLayer& layer, const GraphView& v, ColumnSpan& out) {
    const int width = PlotWidth(v);
    const int left = static_cast<int>(std::floor(v.plot.left()));
    out.Reset(left, width);
    const std::vector<float>& y = layer.Y();
    const std::vector<int32_t>& t = layer.T();
    const double scale = v.plot.width() / (v.xHi - v.xLo);
    for (std::size_t i = 0; i < y.size() && i < t.size(); ++i) {
        if (std::isnan(y[i])) continue;
        const double px = (t[i] - v.xLo) * scale + (v.plot.left() - left);
        // Timestamps outside the plot are skipped; only pairs up to the shorter of y and t are
        // read.
        if (px < 0.0 || px >= width) continue;
        Widen(out, static_cast<int>(px), y[i]);
    }
}

void TraceDrawer::ShapeIndexed(const std::vector<float>& y, const GraphView& v, TraceShape& out) {
    out.runs.clear();
    const int size = static_cast<int>(y.size());
    const int last = std::min(v.last, size - 1);
    // Density is the count of visible indices per plot pixel: 30,000 points over 600 px gives 50
    // (dense), while 800 over 600 px gives 1.33 (sparse).
    out.dense = last >= v.first && (last - v.first + 1) / std::max(1.0, v.plot.width()) >= kColumnThreshold;
    if (out.dense) {
        IndexedColumns(y, v, out.columns);
        return;
    }
    // One empty run gives Break and back() a target, and is what an empty view returns.
    out.runs.emplace_back();
    if (last < v.first) return;
    // A line through each point, reaching one point past either edge.
    for (int i = std::max(0, v.first - 1); i <= std::min(size - 1, last + 1); ++i) {
        const float value = y[static_cast<std::size_t>(i)];
        if (std::isnan(value)) {
            Break(out.runs);
            continue;
        }
        out.runs.back() << Pixel(v.PxPoint(i), PinnedY(v, value));
    }
}

void TraceDrawer::ShapeTimed(const GraphLayer& layer, const GraphView& v, TraceShape& out) {
    out.runs.clear();
    const std::vector<float>& y = layer.Y();
    const std::vector<int32_t>& t = layer.T();
    const std::size_t n = std::min(y.size(), t.size());
    std::size_t visible = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Only timestamps inside [xLo, xHi] count toward density.
        if (t[i] >= v.xLo && t[i] <= v.xHi) ++visible;
    }
    out.dense = visible / std::max(1.0, v.plot.width()) >= kColumnThreshold;
    if (out.dense) {
        TimedColumns(layer, v, out.columns);
        return;
    }
    out.runs.emplace_back();
    for (std::size_t i = 0; i < n; ++i) {
        // Keep the points next to the window so the line runs to its edge.
        const bool near = (t[i] >= v.xLo && t[i] <= v.xHi) || (i + 1 < n && t[i + 1] >= v.xLo && t[i] < v.xLo) ||
                          (i > 0 && t[i - 1] <= v.xHi && t[i] > v.xHi);
        if (!near || std::isnan(y[i])) {
            Break(out.runs);
            continue;
        }
        out.runs.back() << Pixel(v.PxX(t[i]), PinnedY(v, y[i]));
    }
}

void TraceDrawer::ShapeMask(const std::vector<float>& mask, const GraphView& v, TraceShape& out) {
    // Works on a copy in which every infinite limit, either sign, becomes NaN and so a gap.
    std::vector<float> finite(mask);
    for (float& m : finite) {
        if (!std::isfinite(m)) m = kNaN;  // no limit here
    }
    ShapeIndexed(finite, v, out);
    if (!out.dense) return;
    // Drawn as a line through each column's lowest limit.
    out.dense = false;
    out.runs.assign(1, QPolygonF());
    const ColumnSpan& c = out.columns;
    for (int col = 0; col < c.Width(); ++col) {
        const float lo = c.lo[static_cast<std::size_t>(col)];
        if (std::isnan(lo)) {
            Break(out.runs);
            continue;
        }
        out.runs.back() << Pixel(c.left + col, PinnedY(v, lo));
    }
}

void TraceDrawer::Tops(const TraceShape& shape, const GraphView& v, std::vector<int>& out) {
    const int width = PlotWidth(v);
    const int left = static_cast<int>(std::floor(v.plot.left()));
    // One entry per plot column; -1 means the trace has no row there.
    out.assign(static_cast<std::size_t>(width), -1);
    if (shape.dense) {
        const ColumnSpan& c = shape.columns;
        for (int col = 0; col < c.Width() && col < width; ++col) {
            // Dense columns use their hi value.
            const double y = PinnedY(v, c.hi[static_cast<std::size_t>(col)]);
            if (!std::isnan(y)) out[static_cast<std::size_t>(col)] = static_cast<int>(y);
        }
        return;
    }
    // Between two points of a run the line's row is interpolated.
    for (const QPolygonF& run : shape.runs) {
        for (qsizetype k = 0; k + 1 < run.size(); ++k) {
            const QPointF a = run[k];
            const QPointF b = run[k + 1];
            // Each segment covers the whole-pixel columns between its endpoints, clipped to the
            // plot. For a=(100,40), b=(104,20) and left 50, columns 50..54 are filled, and x 102
            // gives t 0.5 and row 30.
            const int from = std::max(0, static_cast<int>(std::ceil(std::min(a.x(), b.x()))) - left);
            const int to = std::min(width - 1, static_cast<int>(std::floor(std::max(a.x(), b.x()))) - left);
            for (int col = from; col <= to; ++col) {
                const double x = col + left;
                // A vertical segment takes a's row, avoiding a division by zero.
                const double t = b.x() == a.x() ? 0.0 : (x - a.x()) / (b.x() - a.x());
                const double y = std::round(a.y() + (b.y() - a.y()) * t);
                if (!std::isfinite(y)) continue;
                const int row = static_cast<int>(y);
                int& top = out[static_cast<std::size_t>(col)];
                // Where segments or runs overlap, the smallest row, the highest on screen, is
                // kept.
                top = top < 0 ? row : std::min(top, row);
            }
        }
    }
}

void TraceDrawer::DrawRuns(QPainter& p, const std::vector<QPolygonF>& runs, const QPen& pen) {
    QPen linePen = pen;
    const bool thin = linePen.widthF() <= kThinPen;
    // Width 0 is Qt's cosmetic one-pixel pen.
    if (thin) linePen.setWidth(0);
    // Thin lines unsmoothed (smoothing leaves half-bright dots where segments meet).
    p.setRenderHint(QPainter::Antialiasing, !thin);
    p.setPen(linePen);
    p.setBrush(Qt::NoBrush);
    for (const QPolygonF& run : runs) {
        // A one-point run has no segment, so it is drawn as a point.
        if (run.size() == 1) p.drawPoint(run.first());
        else if (run.size() > 1) p.drawPolyline(run);
    }
    // Antialiasing is left off afterwards whatever it was before; the pen and brush stay set.
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Draws an x/y path. Both coordinates go through PxX/PxY without pinning, and any non-finite pair
// breaks the line.
void TraceDrawer::DrawTrack(QPainter& p, const GraphLayer& layer, const GraphView& v, const QPen& pen) {
    const std::vector<float>& x = layer.X();
    const std::vector<float>& y = layer.Y();
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<QPolygonF> runs(1);
    // Far-off start value; the duplicate test below only runs once the current run holds a point,
    // so each run's first point is always kept.
    QPointF prev(-1e9, -1e9);
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            Break(runs);
            continue;
        }
        const QPointF pt(v.PxX(x[i]), v.PxY(y[i]));
        // Points landing on the same pixel add nothing but work.
        if (!runs.back().isEmpty() && std::fabs(pt.x() - prev.x()) < 0.5 && std::fabs(pt.y() - prev.y()) < 0.5) continue;
        runs.back() << pt;
        prev = pt;
    }
    // save/restore keeps the clip and pen changes from reaching the caller.
    p.save();
    p.setClipRect(v.plot);
    if (pen.widthF() <= kThinPen) {
        DrawRuns(p, runs, pen);
    } else {
        // A wide smoothed polyline is stroked as one outline, which Qt fills slowly for
        // thousands of points; separate segments cost a fraction. The caller passes an
        // opaque colour, so the segments' overlaps do not show.
        std::vector<QLineF> segments;
        for (const QPolygonF& run : runs) {
            // Segments are built only inside each run, so gaps stay open.
            for (qsizetype k = 0; k + 1 < run.size(); ++k) segments.emplace_back(run[k], run[k + 1]);
        }
        QPen flat = pen;
        // Flat caps keep segment ends from sticking out past the joints.
        flat.setCapStyle(Qt::FlatCap);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(flat);
        p.drawLines(segments.data(), static_cast<int>(segments.size()));
    }
    p.restore();
}

}  // namespace dravin
