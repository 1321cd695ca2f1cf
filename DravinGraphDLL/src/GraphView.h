#pragma once

#include <QRectF>

#include "GraphDesign.h"

namespace dravin {

// The visible window of a graph and the mapping between axis values and pixels.
//
// Indexed and power graphs lay their points on the x grid of the data record: point i
// sits at x start + i x (x end - x start) / point count, and the design record's first
// and last shown point choose the window. Track graphs (GPS) show the data record's x
// and y ranges directly, widened so that a metre east is as long as a metre north.
struct GraphView {
    QRectF plot;
    double xLo = 0;
    double xHi = 1;
    double yLo = 0;
    double yHi = 1;
    double x0 = 0;     // x of point 0
    double xStep = 1;  // x per point
    int first = 0;
    int last = 0;
    int count = 0;     // points of the x grid

    static GraphView Make(const GraphDesign& design, const GraphDataInfo_t& data,
                          const GraphDesignInfo_t& look, int layer0Size, const QRectF& plot);

    double PxX(double x) const;
    double PxY(double y) const;
    double XAt(double px) const;
    double YAt(double py) const;
    double XOfPoint(double i) const { return x0 + i * xStep; }
    double PxPoint(double i) const { return PxX(XOfPoint(i)); }
    // Nearest grid point to a pixel column, clamped to the shown window.
    int PointAt(double px) const;
    bool Contains(double x, double y) const;
};

}  // namespace dravin
