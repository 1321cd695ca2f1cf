/*
 * Draws reduced traces and the shading under them by writing the pixels of a 32-bit QImage
 * directly. Trace walks the columns of a ColumnSpan and maps each column's low and high values to
 * rows through TraceDrawer::PinnedY. It stretches each column to meet its neighbour and writes it
 * down the image, blending when the colour is not opaque. Below shades each column from just under
 * a given top row down to a bottom row, handling columns in blocks of sixteen. Both work out the
 * row stride in pixels from bytesPerLine, so they rely on four bytes per pixel.
 */
#include "ColumnPainter.h"

#include <algorithm>
#include <cmath>

#include "GraphView.h"
#include "TraceDrawer.h"

namespace dravin {

namespace {

// x * a / 255 for bytes, exact to rounding.
inline int Scale(int x, int a) {
    // Rounds x*a/255 without a division: adding 128 rounds, and adding t>>8 before the final shift
    // makes up for dividing by 256 instead of 255. For x = a = 255, t = 65153, t>>8 = 254, and
    // (65153 + 254) >> 8 = 255.
    const int t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

inline QRgb Blend(QRgb dst, int r, int g, int b, int a) {
    const int ia = 255 - a;
    // Source-over per channel. The two rounded halves can add up to 256, so min keeps each channel
    // within a byte.
    const auto mix = [a, ia](int s, int d) { return std::min(255, Scale(s, a) + Scale(d, ia)); };
    // qRgb makes the result opaque whatever alpha dst held.
    return qRgb(mix(r, qRed(dst)), mix(g, qGreen(dst)), mix(b, qBlue(dst)));
}

constexpr int kBlock = 16;  // pixels per 64-byte cache line

int Row(const GraphView& v, float value) {
    const double y = TraceDrawer::PinnedY(v, value);
    // A NaN from PinnedY falls back to one row above the plot's bottom edge, or to one row below
    // its top when the plot is under two rows tall. The cast truncates toward zero.
    return static_cast<int>(std::isnan(y) ? std::max(v.plot.top() + 1.0, v.plot.bottom() - 1.0) : y);
}

}  // namespace

QRgb ColumnPainter::Over(QRgb a, QRgb b) {
    // The alpha of b is dropped before blending, so b counts as opaque.
    return Blend(qRgb(qRed(b), qGreen(b), qBlue(b)), qRed(a), qGreen(a), qBlue(a), qAlpha(a));
}

void ColumnPainter::Trace(QImage& frame, const ColumnSpan& c, const GraphView& v, QRgb argb, bool wide) {
    const int a = qAlpha(argb);
    // There is nothing to draw for a fully transparent colour or an empty frame.
    if (a == 0 || frame.isNull()) return;
    const int r = qRed(argb);
    const int g = qGreen(argb);
    const int b = qBlue(argb);
    // The stride is counted in pixels, which holds because each pixel is one 32-bit QRgb.
    const qsizetype stride = frame.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    QRgb* bits = reinterpret_cast<QRgb*>(frame.bits());
    const int width = frame.width();
    const int height = frame.height();
    bool havePrev = false;
    int prevTop = 0;
    int prevBottom = 0;
    for (int col = 0; col < c.Width(); ++col) {
        const float lo = c.lo[static_cast<std::size_t>(col)];
        // A NaN low value marks a column without data. It is skipped, and the next column is not
        // joined to anything across the gap.
        if (std::isnan(lo)) {
            havePrev = false;
            continue;
        }
        const int rawTop = Row(v, c.hi[static_cast<std::size_t>(col)]);
        const int rawBottom = Row(v, lo);
        int top = rawTop;
        int bottom = rawBottom;
        if (havePrev) {  // join the neighbour so a steep edge is one unbroken line
            // If the previous column covers rows 10..12 and this one covers 40..42, top becomes 12
            // and bottom stays 42, so rows 12..42 are drawn.
            top = std::min(top, prevBottom);
            bottom = std::max(bottom, prevTop);
        }
        havePrev = true;
        // The unjoined rows are kept, so each join reaches only the direct neighbour and spans do
        // not keep growing along a run.
        prevTop = rawTop;
        prevBottom = rawBottom;
        top = std::max(top, 0);
        // The span is clamped to the image. If it lies wholly outside, top ends up past bottom and
        // no row is written.
        bottom = std::min(bottom, height - 1);
        for (int dx = 0; dx <= (wide ? 1 : 0); ++dx) {
            const int x = c.left + col + dx;
            if (x < 0 || x >= width) continue;
            QRgb* p = bits + static_cast<qsizetype>(top) * stride + x;
            // Opaque colours are stored as they are, skipping the blend.
            for (int y = top; y <= bottom; ++y, p += stride) *p = a == 255 ? argb : Blend(*p, r, g, b, a);
        }
    }
}

void ColumnPainter::Below(QImage& frame, const std::vector<int>& tops, int left, int bottom, QRgb opaque) {
    if (frame.isNull()) return;
    const qsizetype stride = frame.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    QRgb* bits = reinterpret_cast<QRgb*>(frame.bits());
    const int last = std::min(bottom, frame.height() - 1);
    // The top byte is forced to 0xFF, so the written pixels are opaque whatever word was passed.
    const QRgb color = opaque | 0xFF000000u;
    // first and end keep column indices to those whose x = left + index falls inside the frame.
    const int first = std::max(0, -left);
    const int end = std::min(static_cast<int>(tops.size()), frame.width() - left);
    // Blocks of columns sharing cache lines, written row by row: where every column of a
    // block is shaded the row is one short fill, above that each pixel is checked.
    for (int b = first; b < end; b += kBlock) {
        const int n = std::min(kBlock, end - b);
        const int* top = tops.data() + b;
        int lowest = last + 1;
        int highest = -1;
        bool gap = false;
        for (int k = 0; k < n; ++k) {
            if (top[k] < 0) gap = true;
            else {
                lowest = std::min(lowest, top[k]);
                highest = std::max(highest, top[k]);
            }
        }
        // A block whose columns are all unshaded writes nothing.
        if (highest < 0) continue;
        // With tops 5, 9 and 7 and no -1, lowest is 5 and full is 10: rows 6..9 are checked pixel
        // by pixel and rows from 10 down are filled. A single -1 in the block turns the fill off.
        const int full = gap ? last + 1 : highest + 1;  // first row shaded across the block
        QRgb* row = bits + static_cast<qsizetype>(std::max(lowest + 1, 0)) * stride + left + b;
        for (int y = std::max(lowest + 1, 0); y <= last; ++y, row += stride) {
            if (y >= full) {
                std::fill_n(row, n, color);
                continue;
            }
            for (int k = 0; k < n; ++k) {
                // A pixel is shaded only strictly below its column's top row.
                if (top[k] >= 0 && y > top[k]) row[k] = color;
            }
        }
    }
}

}  // namespace dravin
