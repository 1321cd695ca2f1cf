/*
 * Turns mouse updates forwarded from the host into changes on a GraphInstance: hover focus,
 * checked texts, marks, band area, zoom, level shifts and waterfall contrast. GraphLayout supplies
 * the hit tests and the mapping between pixels and values. Update is the one entry point. It
 * refreshes focus, applies the wheel, and then runs a press, a drag step or a release. Press
 * decides the drag kind from the graph's mode and arms it, Drag acts once the pointer passes the
 * threshold, and Release commits a zoom and clears the drag state. View changes go through
 * ChangeView, so they can be undone.
 */
#include "GraphInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "AxisGrid.h"
#include "GraphInstance.h"
#include "GraphLayout.h"

namespace dravin {

namespace {

// The indexed styles place values by index on the x grid, while Power and Track place them by time
// or by x/y.
bool IsIndexed(const GraphInstance& g) {
    return g.Design().style == GraphStyle::Spectrum || g.Design().style == GraphStyle::Samples;
}

// Which level limit a text stands for, by what it shows.
enum class LevelEdit { None, Bottom, Top, Both };

// The order of the tests matters: a text showing {y_center} moves both limits even if it also
// shows {y_min}. No focus (nullptr) and literal texts give None.
LevelEdit LevelEditOf(const TextItem* item) {
    if (item == nullptr || !item->IsBound()) return LevelEdit::None;
    if (item->text.find("{y_center}") != std::string::npos) return LevelEdit::Both;
    if (item->text.find("{y_min}") != std::string::npos) return LevelEdit::Bottom;
    if (item->text.find("{y_max}") != std::string::npos) return LevelEdit::Top;
    return LevelEdit::None;
}

// A zoomed level axis gets a grid step that suits its span and widens to whole steps,
// so its limits sit on grid lines and the per-division text and the wheel step agree.
void SnapLevels(ViewState& next) {
    const double gap = AxisGrid::ZoomGap(next.yTop - next.yBottom, next.yGap);
    // A gap that is not usable leaves the limits as dragged.
    if (!std::isfinite(gap) || gap <= 0.0) return;
    // The nearest lines, as the drag was drawn to a pixel; a box thinner than a step
    // takes the lines around it.
    double bottom = std::round(next.yBottom / gap) * gap;
    double top = std::round(next.yTop / gap) * gap;
    // Example with gap 10: a bottom of -44 and a top of -42 both round to -40, so floor and ceil
    // give -50 to -40 instead.
    if (!(bottom < top)) {
        bottom = std::floor(next.yBottom / gap) * gap;
        top = std::ceil(next.yTop / gap) * gap;
    }
    // A tiny gap can overflow the division, so the result is checked before it is stored.
    if (!std::isfinite(bottom) || !std::isfinite(top) || !(bottom < top)) return;
    next.yBottom = bottom;
    next.yTop = top;
    next.yGap = gap;
}

}  // namespace

// Clears focus and drag state. bandAnchor_ and the zoom corners are left as they were and are set
// again on the next press.
void GraphInput::Reset() {
    focused_ = -1;
    armed_ = false;
    active_ = false;
    kind_ = DragKind::None;
    dragMark_ = -1;
}

void GraphInput::Update(GraphInstance& g, const GraphLayout& layout, QPoint p, int wheel, bool down,
                        bool left, bool moved) {
    // The focus follows the pointer, but holds still while something is dragged.
    if (!active_) focused_ = layout.HitText(p);
    // Example: a wheel value of 25 counts as 10 steps.
    if (wheel != 0) Wheel(g, layout, std::clamp(wheel, -kMaxWheelSteps, kMaxWheelSteps));
    // A press ends the update, so the same call is never also taken as a drag or a release.
    if (down) {
        Press(g, layout, p);
        return;
    }
    // Moves with the button held act only after a press inside the plot armed a drag. Other moves
    // are ignored.
    if (left && moved) {
        if (armed_) Drag(g, layout, p);
        return;
    }
    // Any update with the button up releases, hovers included. With nothing armed this only resets
    // the drag state.
    if (!left) Release(g, layout);
}

void GraphInput::Wheel(GraphInstance& g, const GraphLayout& layout, int steps) {
    const GraphDataInfo_t& data = g.DataInfo();
    // Over a level text the wheel moves limits by whole grid steps. Example with gap 10: two steps
    // down on a {y_min} text take the bottom from -120 to -140, while on a {y_center} text both
    // limits shift, which pans the axis.
    const LevelEdit edit = LevelEditOf(g.Text(focused_));
    if (edit != LevelEdit::None) {
        const double gap = data.dYGap;
        if (!std::isfinite(gap) || gap <= 0.0) return;
        ViewState next = g.CurrentView();
        const double delta = steps * gap;
        if (edit == LevelEdit::Bottom || edit == LevelEdit::Both) next.yBottom += delta;
        if (edit == LevelEdit::Top || edit == LevelEdit::Both) next.yTop += delta;
        if (!(next.yBottom < next.yTop)) return;  // a limit never passes the other
        g.ChangeView(next);
        return;
    }
    // Outside a level text the wheel acts only in 3-D mode with a waterfall shown. Everywhere else
    // it does nothing.
    if (g.Mode() == kMode3D && !layout.waterfall.isEmpty()) {
        // Over the waterfall the wheel sets its contrast: the bottom of the colour scale.
        WaterfallHistory& w = g.Waterfall();
        const double gap = layout.values.yGap;
        // Example: a span of 100 with gap 10 allows floor steps 0 to 9.
        const int maxSteps = std::max(0, static_cast<int>((layout.view.yHi - layout.view.yLo) / gap) - 1);
        w.floorSteps = std::clamp(w.floorSteps + steps, 0, maxSteps);
    }
}

void GraphInput::Press(GraphInstance& g, const GraphLayout& layout, QPoint p) {
    // Stale drag state is cleared first, so a press never continues an earlier drag.
    armed_ = false;
    active_ = false;
    kind_ = DragKind::None;
    dragMark_ = -1;
    // A focused text takes the press. A checkable one toggles, and any other text just swallows
    // it.
    if (focused_ >= 0) {
        TextItem* item = g.Text(focused_);
        if (item != nullptr && item->checkable) item->checked = !item->checked;
        return;  // a press on a text never reaches the plot
    }
    // A press outside the plot arms nothing.
    if (!layout.InPlot(p)) return;
    start_ = p;
    end_ = p;
    switch (g.Mode()) {
    case kModeZoom:
        kind_ = DragKind::Zoom;
        break;
    case kModeMarker: {
        // The mark is chosen in this order: one within grab range of the pointer, then the first
        // visible unplaced mark, then the visible mark nearest to the pointer.
        const int point = NearestPoint(g, layout, p);
        if (point < 0) return;
        int mark = NearestMark(g, layout, p);
        if (mark < 0) {
            for (int i = 0; i < g.MarkCount() && mark < 0; ++i) {
                if (!g.Mark(i).placed && g.Mark(i).visible) mark = i;
            }
        }
        if (mark < 0) {
            // All placed: the click moves the closest one.
            double best = std::numeric_limits<double>::max();
            for (int i = 0; i < g.MarkCount(); ++i) {
                if (!g.Mark(i).visible) continue;
                const double d = std::fabs(layout.view.PxPoint(g.Mark(i).point) - p.x());
                if (d < best) {
                    best = d;
                    mark = i;
                }
            }
        }
        if (mark < 0) return;  // no mark to place (none counted, or all hidden)
        g.PlaceMark(mark, point);
        // Remembered so that later moves drag the same mark.
        dragMark_ = mark;
        kind_ = DragKind::Mark;
        break;
    }
    case kModeBandPower:
        if (!IsIndexed(g)) return;
        // The pressed point is the fixed end of the band, and the drag sets the other end.
        bandAnchor_ = NearestPoint(g, layout, p);
        if (bandAnchor_ < 0) return;
        kind_ = DragKind::Band;
        break;
    // Any other mode arms no drag.
    default:
        return;
    }
    // Reached only by the modes that break out of the switch with a drag kind set.
    armed_ = true;
}

void GraphInput::Drag(GraphInstance& g, const GraphLayout& layout, QPoint p) {
    if (!active_) {
        // Example: a move of (3, 2) has length 5 and starts the drag, while (2, 2) has length 4
        // and does not. Once active, the drag stays active even if the pointer comes back.
        if ((p - start_).manhattanLength() <= kDragThreshold) return;
        active_ = true;
    }
    // Keeps ZoomRect following the pointer.
    end_ = p;
    switch (kind_) {
    case DragKind::Mark: {
        const int point = NearestPoint(g, layout, p);
        if (point >= 0 && dragMark_ >= 0) g.PlaceMark(dragMark_, point);
        break;
    }
    case DragKind::Band: {
        const int point = NearestPoint(g, layout, p);
        // The ends are ordered, so a drag to the left of the anchor gives the same band as one to
        // the right.
        if (point >= 0) g.SetBandArea(std::min(bandAnchor_, point), std::max(bandAnchor_, point));
        break;
    }
    case DragKind::Zoom:
    // A zoom only tracks its rectangle here and is applied on release.
    case DragKind::None:
        break;
    }
}

void GraphInput::Release(GraphInstance& g, const GraphLayout& layout) {
    if (armed_ && active_ && kind_ == DragKind::Zoom) {
        const GraphView& v = layout.view;
        // Clipping to the plot means a drag past an edge zooms only up to that edge.
        const QRectF r = QRectF(ZoomRect()).intersected(v.plot);
        ViewState next = g.CurrentView();
        bool changed = false;
        // Each axis is judged on its own, so a flat wide box zooms x only.
        if (r.width() > kDragThreshold) {
            if (g.Design().style == GraphStyle::Track) {
                next.xStart = v.XAt(r.left());
                next.xEnd = v.XAt(r.right());
                changed = true;
            } else {
                const int a = v.PointAt(r.left());
                const int b = v.PointAt(r.right());
                // Example: a box covering points 100 to 102 spans 2 points, fewer than 4, so the x
                // zoom is skipped.
                if (b - a >= kMinZoomPoints) {
                    next.first = a;
                    next.last = b;
                    changed = true;
                }
            }
        }
        if (r.height() > kDragThreshold) {
            next.yTop = v.YAt(r.top());
            next.yBottom = v.YAt(r.bottom());
            // Track levels are kept exactly as dragged. The other styles snap to grid lines.
            if (g.Design().style != GraphStyle::Track) SnapLevels(next);
            changed = true;
        }
        // ChangeView records the old view for undo.
        if (changed) g.ChangeView(next);
    }
    // Cleared in every case, so any button-up ends the drag.
    armed_ = false;
    active_ = false;
    kind_ = DragKind::None;
    dragMark_ = -1;
}

int GraphInput::NearestMark(const GraphInstance& g, const GraphLayout& layout, QPoint p) const {
    // Timed styles have no grabbable marks, so Press falls back to its other choices.
    if (!IsIndexed(g)) return -1;
    int best = -1;
    // Starting at the grab distance limits the search to marks within 8 pixels. Using <= hands a
    // tie to the later mark.
    double bestDist = kMarkGrabPixels;
    for (int i = 0; i < g.MarkCount(); ++i) {
        const GraphMark& m = g.Mark(i);
        if (!m.placed || !m.visible) continue;
        const double d = std::fabs(layout.view.PxPoint(m.point) - p.x());
        if (d <= bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

int GraphInput::NearestPoint(const GraphInstance& g, const GraphLayout& layout, QPoint p) const {
    const GraphLayer& layer = g.Layer(0);
    const GraphView& v = layout.view;
    if (IsIndexed(g)) {
        if (layer.Empty()) return -1;
        // Clamped to the last stored point, because the pixel may map past the data that has
        // arrived.
        return std::min(v.PointAt(p.x()), layer.Size() - 1);
    }
    int best = -1;
    double bestDist = std::numeric_limits<double>::max();
    // Power points are matched by time alone, along x.
    if (g.Design().style == GraphStyle::Power) {
        const double x = v.XAt(p.x());
        for (int i = 0; i < layer.Size(); ++i) {
            const double d = std::fabs(layer.T()[static_cast<std::size_t>(i)] - x);
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        return best;
    }
    // Track points are matched by squared pixel distance, which orders them the same as the true
    // distance without a square root. An empty layer gives -1.
    for (int i = 0; i < layer.Size(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double dx = v.PxX(layer.X()[k]) - p.x();
        const double dy = v.PxY(layer.Y()[k]) - p.y();
        const double d = dx * dx + dy * dy;
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

}  // namespace dravin
