// A window rectangle as the settings keep it: left, top, right and bottom edges.
#pragma once

#include <QRect>

namespace qrex {

struct QrRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsAllZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool HasNegative() const { return left < 0 || top < 0 || right < 0 || bottom < 0; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static QrRect FromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    // What a window that cannot give a usable rectangle (minimised) leaves behind; it
    // keeps the previous rectangles in the settings.
    static QrRect Unusable() { return {-1, -1, -1, -1}; }
    bool operator==(const QrRect&) const = default;
};

}  // namespace qrex
