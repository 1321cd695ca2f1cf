#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

#include "TraceDrawer.h"

class QPainter;

namespace dravin {

class GraphInstance;
class GraphLayout;

// Grid positions of one axis: the values (axis units) and the step between them in
// physical units, which sets the labels' resolution.
struct AxisTicks {
    std::vector<double> values;
    std::vector<long long> numbers;  // each line's number on the grid, for picking every k-th
    double step = 1.0;
};

// A text as drawn into the last frame, for the library's own checks of its layout.
struct DrawnText {
    enum Kind { Item = 0, XLabel = 1, YLabel = 2, BandText = 3 };
    int kind = Item;
    int id = -1;  // the text id of an item, else -1
    QRectF rect;
    QString text;
};

// Draws one frame of a graph. Stateless: everything comes from the instance and its
// layout, so a frame can be drawn again at any time (resize, expose).
class GraphRenderer {
public:
    // Adds a waterfall row when the spectrum changed since the last one (3-D mode).
    static void UpdateWaterfall(GraphInstance& g, const GraphLayout& layout);
    static void Draw(const GraphInstance& g, const GraphLayout& layout, QImage& frame, std::vector<DrawnText>& drawn);

    static AxisTicks XTicks(const GraphInstance& g, const GraphLayout& layout);
    static AxisTicks YTicks(const GraphInstance& g, const GraphLayout& layout);

private:
    // One trace to draw: a layer (or -1 for a hold trace) and its shape.
    struct TraceJob {
        int layer = 0;
        uint32_t argb = 0;
        TraceShape shape;
    };

    static std::vector<TraceJob> ShapeTraces(const GraphInstance& g, const GraphLayout& layout);
    static void DrawTraces(QImage& frame, const GraphInstance& g, const GraphLayout& layout,
                           const std::vector<TraceJob>& jobs);
    static void DrawTracks(QPainter& p, const GraphInstance& g, const GraphLayout& layout);
    static void DrawMask(QPainter& p, const GraphInstance& g, const GraphLayout& layout);
    static void DrawGrid(QPainter& p, const GraphInstance& g, const GraphLayout& layout,
                         const AxisTicks& xt, const AxisTicks& yt);
    static void DrawTickLabels(QPainter& p, const GraphInstance& g, const GraphLayout& layout,
                               const AxisTicks& xt, const AxisTicks& yt, std::vector<DrawnText>& drawn);
    static void DrawBand(QPainter& p, const GraphInstance& g, const GraphLayout& layout);
    static void DrawBandText(QPainter& p, const GraphInstance& g, const GraphLayout& layout,
                             std::vector<DrawnText>& drawn);
    static void DrawZoom(QPainter& p, const GraphInstance& g, const GraphLayout& layout);
    static void DrawMarks(QPainter& p, const GraphInstance& g, const GraphLayout& layout);
    static void DrawWaterfall(QPainter& p, const GraphInstance& g, const GraphLayout& layout);
    static void DrawTexts(QPainter& p, const GraphInstance& g, const GraphLayout& layout,
                          std::vector<DrawnText>& drawn);
};

}  // namespace dravin
