#include "GraphView.h"

#include <algorithm>
#include <cmath>

#include "GraphLayer.h"

namespace dravin {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kMinCosLatitude = 0.05;  // keeps the widening finite near the poles
constexpr double kFallbackSpan = 1.0;

bool Finite(double v) { return std::isfinite(v); }

// A usable ascending range, whatever the caller wrote.
void SaneRange(double& lo, double& hi) {
    if (!Finite(lo) || !Finite(hi) || !Finite(hi - lo)) {
        lo = 0.0;
        hi = kFallbackSpan;
    }
    if (hi < lo) std::swap(lo, hi);
    if (hi - lo <= 0.0) {
        const double pad = std::max(std::fabs(lo) * 1e-6, 1e-9);
        lo -= pad;
        hi += pad;
    }
}

}  // namespace

GraphView GraphView::Make(const GraphDesign& design, const GraphDataInfo_t& data,
                          const GraphDesignInfo_t& look, int layer0Size, const QRectF& plot) {
    GraphView v;
    v.plot = plot;
    v.yLo = data.dYBottom;
    v.yHi = data.dYTop;
    SaneRange(v.yLo, v.yHi);

    if (design.style == GraphStyle::Track) {
        v.xLo = data.dXStart;
        v.xHi = data.dXEnd;
        SaneRange(v.xLo, v.xHi);
        const double w = plot.width();
        const double h = plot.height();
        if (w > 0 && h > 0) {
            const double cosLat =
                std::max(kMinCosLatitude, std::cos((v.yLo + v.yHi) / 2.0 * kDegToRad));
            const double xSpan = v.xHi - v.xLo;
            const double ySpan = v.yHi - v.yLo;
            const double scale = std::min(w / (xSpan * cosLat), h / ySpan);  // px per lat degree
            const double xWide = w / (scale * cosLat);
            const double yWide = h / scale;
            const double xc = (v.xLo + v.xHi) / 2.0;
            const double yc = (v.yLo + v.yHi) / 2.0;
            v.xLo = xc - xWide / 2.0;
            v.xHi = xc + xWide / 2.0;
            v.yLo = yc - yWide / 2.0;
            v.yHi = yc + yWide / 2.0;
        }
        return v;
    }

    v.count = data.nPointCount > 0 ? data.nPointCount : std::max(layer0Size, 1);
    double xs = data.dXStart;
    double xe = data.dXEnd;
    if (!Finite(xs) || !Finite(xe)) {
        xs = 0.0;
        xe = v.count;
    }
    if (!Finite(xe - xs)) {
        xs = 0.0;
        xe = v.count;
    }
    v.x0 = xs;
    // Traces span x start..x end with their first and last point, so the axis reads as
    // the caller set it; a power graph has one point per time slot of (end - start) / count.
    const int intervals = design.style == GraphStyle::Power ? v.count : std::max(1, v.count - 1);
    v.xStep = (xe - xs) / intervals;
    if (v.xStep == 0.0) v.xStep = 1.0;
    // A power strip may run past its point count: its window steps on with the newest point.
    const int limit = design.style == GraphStyle::Power ? GraphLayer::kMaxPoints : v.count - 1;
    v.first = std::clamp(look.nFirstPoint, 0, limit);
    v.last = std::clamp(look.nLastPoint, v.first, limit);
    if (v.last == v.first && v.count > 1) {
        if (v.last < v.count - 1) ++v.last;
        else --v.first;
    }
    v.xLo = v.XOfPoint(v.first);
    v.xHi = v.XOfPoint(v.last);
    if (v.xHi < v.xLo) std::swap(v.xLo, v.xHi);
    SaneRange(v.xLo, v.xHi);
    return v;
}

double GraphView::PxX(double x) const { return plot.left() + (x - xLo) / (xHi - xLo) * plot.width(); }

double GraphView::PxY(double y) const { return plot.bottom() - (y - yLo) / (yHi - yLo) * plot.height(); }

double GraphView::XAt(double px) const { return xLo + (px - plot.left()) / plot.width() * (xHi - xLo); }

double GraphView::YAt(double py) const { return yLo + (plot.bottom() - py) / plot.height() * (yHi - yLo); }

int GraphView::PointAt(double px) const {
    const double i = (XAt(px) - x0) / xStep;
    if (!Finite(i)) return first;
    const double lo = std::min(first, last);
    const double hi = std::max(first, last);
    return static_cast<int>(std::lround(std::clamp(i, lo, hi)));
}

bool GraphView::Contains(double x, double y) const {
    return x >= xLo && x <= xHi && y >= yLo && y <= yHi;
}

}  // namespace dravin
