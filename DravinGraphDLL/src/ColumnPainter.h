#pragma once

#include <QImage>
#include <QRgb>
#include <vector>

namespace dravin {

struct ColumnSpan;
struct GraphView;

// Writes reduced traces straight into the frame's pixels. QPainter fills one horizontal
// span per row, so a thousand one-pixel-wide columns cost it a span per pixel; here a
// column is a short loop down the image. The frame is QImage::Format_RGB32.
class ColumnPainter {
public:
    // The trace: each column from its lowest to its highest value, joined to the
    // neighbouring column, blended in an ARGB colour; `wide` draws two pixels across.
    static void Trace(QImage& frame, const ColumnSpan& c, const GraphView& v, QRgb argb, bool wide);
    // The shade under a trace: from the row below each column's top (-1: none) down to
    // `bottom`, in an opaque colour (drawn before the grid, so the grid stays on top).
    static void Below(QImage& frame, const std::vector<int>& tops, int left, int bottom, QRgb opaque);
    // a over b, both ARGB; the result is opaque.
    static QRgb Over(QRgb a, QRgb b);
};

}  // namespace dravin
