#pragma once

#include <QColor>
#include <cstdint>

namespace dravin {

// The two kinds of colour word the application hands over: ARGB (0xAARRGGBB, most
// roles, holds and layers) and Windows COLORREF (0x00BBGGRR, the two text roles, drawn
// opaque whatever the top byte holds).
inline QColor ArgbColor(uint32_t word) { return QColor::fromRgba(word); }

inline QColor ColorRefColor(uint32_t word) {
    return QColor(static_cast<int>(word & 0xFFu), static_cast<int>((word >> 8) & 0xFFu),
                  static_cast<int>((word >> 16) & 0xFFu));
}

inline QColor WithAlphaScaled(QColor c, double share) {
    c.setAlphaF(static_cast<float>(c.alphaF() * share));
    return c;
}

}  // namespace dravin
