#include "TraceDrawer.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace dravin {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kThinPen = 1.5;  // up to this width lines are drawn 1 px, unsmoothed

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

int PlotWidth(const GraphView& v) { return std::max(1, static_cast<int>(std::floor(v.plot.width()))); }

bool IsThin(const QPen& pen) { return pen.widthF() <= kThinPen; }

// Thin lines are drawn unsmoothed on whole pixels: a flat trace stays one crisp row
// (smoothing would leave half-bright dots where segments meet).
QPointF Snap(double x, double y, const QPen& pen) {
    if (!IsThin(pen)) return {x, y};
    return {std::round(x), std::round(y)};
}

}  // namespace

void ColumnSpan::Reset(int leftPx, int width) {
    left = leftPx;
    lo.assign(static_cast<std::size_t>(width), kNaN);
    hi.assign(static_cast<std::size_t>(width), kNaN);
}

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
    const int last = std::min(v.last, static_cast<int>(y.size()) - 1);
    if (last < v.first) return;
    // px(i) = a + b * i, relative to the plot's left edge.
    const double scale = v.plot.width() / (v.xHi - v.xLo);
    const double a = (v.x0 - v.xLo) * scale + (v.plot.left() - left);
    const double b = v.xStep * scale;
    for (int i = v.first; i <= last; ++i) {
        const float value = y[static_cast<std::size_t>(i)];
        if (std::isnan(value)) continue;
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
        if (px < 0.0 || px >= width) continue;
        Widen(out, static_cast<int>(px), y[i]);
    }
}

void TraceDrawer::DrawColumns(QPainter& p, const ColumnSpan& c, const GraphView& v, const QPen& pen,
                              const QBrush* fill) {
    std::vector<QLine> lines;
    lines.reserve(c.lo.size());
    QPolygon area;
    if (fill != nullptr) area.reserve(static_cast<qsizetype>(c.lo.size()) + 2);
    bool havePrev = false;
    int prevTop = 0;
    int prevBottom = 0;
    for (int col = 0; col < c.Width(); ++col) {
        const float lo = c.lo[static_cast<std::size_t>(col)];
        if (std::isnan(lo)) {
            havePrev = false;
            continue;
        }
        const int rawTop = static_cast<int>(PinnedY(v, c.hi[static_cast<std::size_t>(col)]));
        const int rawBottom = static_cast<int>(PinnedY(v, lo));
        int top = rawTop;
        int bottom = rawBottom;
        // Join the neighbouring column so a steep edge stays one unbroken line.
        if (havePrev) {
            if (top > prevBottom) top = prevBottom;
            if (bottom < prevTop) bottom = prevTop;
        }
        const int x = c.left + col;
        lines.emplace_back(x, top, x, bottom);
        if (fill != nullptr) area << QPoint(x, rawTop);
        havePrev = true;
        prevTop = rawTop;
        prevBottom = rawBottom;
    }
    if (lines.empty()) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    if (fill != nullptr && area.size() > 1) {
        const int base = static_cast<int>(std::floor(v.plot.bottom()));
        area << QPoint(area.last().x(), base) << QPoint(area.first().x(), base);
        p.setPen(Qt::NoPen);
        p.setBrush(*fill);
        p.drawPolygon(area);
        p.setBrush(Qt::NoBrush);
    }
    QPen linePen = pen;
    if (IsThin(linePen)) linePen.setWidth(0);
    p.setPen(linePen);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void TraceDrawer::DrawPolyline(QPainter& p, const std::vector<QPolygonF>& runs, const GraphView& v,
                               const QPen& pen, const QBrush* fill) {
    p.setRenderHint(QPainter::Antialiasing, !IsThin(pen));
    if (fill != nullptr) {
        p.setPen(Qt::NoPen);
        p.setBrush(*fill);
        for (const QPolygonF& run : runs) {
            if (run.size() < 2) continue;
            QPolygonF area = run;
            area << QPointF(run.last().x(), v.plot.bottom()) << QPointF(run.first().x(), v.plot.bottom());
            p.drawPolygon(area);
        }
        p.setBrush(Qt::NoBrush);
    }
    QPen linePen = pen;
    if (IsThin(linePen)) linePen.setWidth(0);
    p.setPen(linePen);
    for (const QPolygonF& run : runs) {
        if (run.size() == 1) p.drawPoint(run.first());
        else p.drawPolyline(run);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

void TraceDrawer::DrawIndexed(QPainter& p, const std::vector<float>& y, const GraphView& v,
                              const QPen& pen, const QBrush* fill, ColumnSpan& scratch) {
    const int size = static_cast<int>(y.size());
    const int last = std::min(v.last, size - 1);
    if (last < v.first) return;
    const double perColumn = (last - v.first + 1) / std::max(1.0, v.plot.width());
    if (perColumn >= kColumnThreshold) {
        IndexedColumns(y, v, scratch);
        DrawColumns(p, scratch, v, pen, fill);
        return;
    }
    // Few points: a line through each, reaching one point past either edge.
    std::vector<QPolygonF> runs(1);
    for (int i = std::max(0, v.first - 1); i <= std::min(size - 1, last + 1); ++i) {
        const float value = y[static_cast<std::size_t>(i)];
        if (std::isnan(value)) {
            if (!runs.back().isEmpty()) runs.emplace_back();
            continue;
        }
        runs.back() << Snap(v.PxPoint(i), PinnedY(v, value), pen);
    }
    p.save();
    p.setClipRect(v.plot);
    DrawPolyline(p, runs, v, pen, fill);
    p.restore();
}

void TraceDrawer::DrawTimed(QPainter& p, const GraphLayer& layer, const GraphView& v, const QPen& pen,
                            const QBrush* fill, ColumnSpan& scratch) {
    const std::vector<float>& y = layer.Y();
    const std::vector<int32_t>& t = layer.T();
    const std::size_t n = std::min(y.size(), t.size());
    std::size_t visible = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (t[i] >= v.xLo && t[i] <= v.xHi) ++visible;
    }
    if (visible / std::max(1.0, v.plot.width()) >= kColumnThreshold) {
        TimedColumns(layer, v, scratch);
        DrawColumns(p, scratch, v, pen, fill);
        return;
    }
    std::vector<QPolygonF> runs(1);
    for (std::size_t i = 0; i < n; ++i) {
        // Keep the points next to the window so the line runs to its edge.
        const bool near = (t[i] >= v.xLo && t[i] <= v.xHi) || (i + 1 < n && t[i + 1] >= v.xLo && t[i] < v.xLo) ||
                          (i > 0 && t[i - 1] <= v.xHi && t[i] > v.xHi);
        if (!near || std::isnan(y[i])) {
            if (!runs.back().isEmpty()) runs.emplace_back();
            continue;
        }
        runs.back() << Snap(v.PxX(t[i]), PinnedY(v, y[i]), pen);
    }
    p.save();
    p.setClipRect(v.plot);
    DrawPolyline(p, runs, v, pen, fill);
    p.restore();
}

void TraceDrawer::DrawTrack(QPainter& p, const GraphLayer& layer, const GraphView& v, const QPen& pen) {
    const std::vector<float>& x = layer.X();
    const std::vector<float>& y = layer.Y();
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<QPolygonF> runs(1);
    QPointF prev(-1e9, -1e9);
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            if (!runs.back().isEmpty()) runs.emplace_back();
            continue;
        }
        const QPointF pt(v.PxX(x[i]), v.PxY(y[i]));
        // Points landing on the same pixel add nothing but work.
        if (!runs.back().isEmpty() && std::fabs(pt.x() - prev.x()) < 0.5 && std::fabs(pt.y() - prev.y()) < 0.5) continue;
        runs.back() << pt;
        prev = pt;
    }
    p.save();
    p.setClipRect(v.plot);
    QPen round = pen;
    round.setCapStyle(Qt::RoundCap);
    round.setJoinStyle(Qt::RoundJoin);
    DrawPolyline(p, runs, v, round, nullptr);
    p.restore();
}

void TraceDrawer::DrawMask(QPainter& p, const std::vector<float>& mask, const GraphView& v,
                           const QPen& pen, ColumnSpan& scratch) {
    std::vector<float> finite(mask);
    for (float& m : finite) {
        if (!std::isfinite(m)) m = kNaN;  // no limit here
    }
    std::vector<QPolygonF> runs(1);
    const int last = std::min(v.last, static_cast<int>(finite.size()) - 1);
    if (last < v.first) return;
    if ((last - v.first + 1) / std::max(1.0, v.plot.width()) >= kColumnThreshold) {
        IndexedColumns(finite, v, scratch);
        for (int col = 0; col < scratch.Width(); ++col) {
            const float lo = scratch.lo[static_cast<std::size_t>(col)];
            if (std::isnan(lo)) {
                if (!runs.back().isEmpty()) runs.emplace_back();
                continue;
            }
            runs.back() << Snap(scratch.left + col, PinnedY(v, lo), pen);
        }
    } else {
        for (int i = v.first; i <= last; ++i) {
            const float m = finite[static_cast<std::size_t>(i)];
            if (std::isnan(m)) {
                if (!runs.back().isEmpty()) runs.emplace_back();
                continue;
            }
            runs.back() << Snap(v.PxPoint(i), PinnedY(v, m), pen);
        }
    }
    p.save();
    p.setClipRect(v.plot);
    DrawPolyline(p, runs, v, pen, nullptr);
    p.restore();
}

}  // namespace dravin
