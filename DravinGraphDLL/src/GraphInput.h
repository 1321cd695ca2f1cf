#pragma once

#include <QPoint>
#include <QRect>

namespace dravin {

class GraphInstance;
class GraphLayout;

// The mouse as the host forwards it: hover focus on text items, checking a checkable
// text, marks, drag zoom, the band-power area and the wheel.
//
// A drag starts only when a press inside the plot is followed by moves (moved = 1) with
// the left button held beyond kDragThreshold; any update with the button up ends it.
// So the application's refresh poke (a press at (1, 1) with no release) neither starts
// a drag nor toggles anything: nothing interactive sits in the corner.
class GraphInput {
public:
    static constexpr int kDragThreshold = 4;
    static constexpr int kMarkGrabPixels = 8;
    static constexpr int kMinZoomPoints = 4;
    static constexpr int kMaxWheelSteps = 10;

    enum class DragKind { None, Zoom, Mark, Band };

    void Update(GraphInstance& g, const GraphLayout& layout, QPoint p, int wheel, bool down,
                bool left, bool moved);
    void Reset();

    int Focused() const { return focused_; }
    bool Dragging() const { return active_; }
    DragKind Kind() const { return kind_; }
    // The rectangle the zoom drag covers, in canvas pixels.
    QRect ZoomRect() const { return QRect(start_, end_).normalized(); }

private:
    void Wheel(GraphInstance& g, const GraphLayout& layout, int steps);
    void Press(GraphInstance& g, const GraphLayout& layout, QPoint p);
    void Drag(GraphInstance& g, const GraphLayout& layout, QPoint p);
    void Release(GraphInstance& g, const GraphLayout& layout);
    int NearestMark(const GraphInstance& g, const GraphLayout& layout, QPoint p) const;
    int NearestPoint(const GraphInstance& g, const GraphLayout& layout, QPoint p) const;

    int focused_ = -1;
    bool armed_ = false;
    bool active_ = false;
    DragKind kind_ = DragKind::None;
    QPoint start_;
    QPoint end_;
    int dragMark_ = -1;
    int bandAnchor_ = 0;
};

}  // namespace dravin
