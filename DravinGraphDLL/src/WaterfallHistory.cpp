/*
 * Keeps waterfall rows as coloured pixels in a ring-shaped QImage. AddRow moves the head up one
 * row with wrap-around, maps each level through the 256-entry colour table from MakeLut and writes
 * the result there. Draw copies rows head to bottom and then top to head - 1, so the newest row
 * lands on the target's top. A change of width or height in AddRow starts an empty ring.
 */
#include "WaterfallHistory.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace dravin {

namespace {

// Below this fraction of the scale, colours blend background to data; above it, data to fade.
constexpr double kDataStop = 0.55;  // where the scale passes through the data colour

// Each channel is blended linearly (t 0 gives a, t 1 gives b); qRgb makes the result opaque.
QRgb Mix(QRgb a, QRgb b, double t) {
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

}  // namespace

WaterfallHistory::ColorLut WaterfallHistory::MakeLut(QRgb background, QRgb data, QRgb fade) {
    ColorLut lut{};
    for (int i = 0; i < kLutSize; ++i) {
        // Index 0 is the background, index 255 the fade colour, and index 140 (t 0.549) is nearly
        // the pure data colour.
        const double t = static_cast<double>(i) / (kLutSize - 1);
        lut[static_cast<std::size_t>(i)] =
            t < kDataStop ? Mix(background, data, t / kDataStop)
                          : Mix(data, fade, (t - kDataStop) / (1.0 - kDataStop));
    }
    return lut;
}

void WaterfallHistory::Clear() {
    ring_ = QImage();
    head_ = 0;
    rows_ = 0;
}

void WaterfallHistory::AddRow(const std::vector<float>& levels, int width, int height, double lo,
                              double hi, const ColorLut& lut) {
    if (width <= 0 || height <= 0) return;
    if (ring_.width() != width || ring_.height() != height) {
        ring_ = QImage(width, height, QImage::Format_RGB32);
        ring_.fill(lut[0]);
        head_ = 0;
        rows_ = 0;
    }
    // The head steps back one row, wrapping from 0 to height - 1, so walking forward from the head
    // goes from newest to oldest.
    head_ = (head_ + height - 1) % height;
    auto* row = reinterpret_cast<QRgb*>(ring_.scanLine(head_));
    // When hi is not above lo, a span of 1 avoids a division by zero. lo maps to index 0 and hi to
    // 255: with lo -100 and hi 0, -50 gives 127.5, which truncates to 127.
    const double span = hi > lo ? hi - lo : 1.0;
    const double scale = (kLutSize - 1) / span;
    const int n = std::min(width, static_cast<int>(levels.size()));
    for (int x = 0; x < width; ++x) {
        QRgb c = lut[0];
        if (x < n) {
            const float v = levels[static_cast<std::size_t>(x)];
            if (!std::isnan(v)) {
                const double k = std::clamp((v - lo) * scale, 0.0, static_cast<double>(kLutSize - 1));
                c = lut[static_cast<std::size_t>(k)];
            }
        }
        row[x] = c;
    }
    // Counts filled rows and stops at the image height.
    rows_ = std::min(rows_ + 1, height);
}

void WaterfallHistory::Draw(QPainter& painter, const QRect& target) const {
    if (ring_.isNull()) return;
    const int h = ring_.height();
    // Copied 1:1 without scaling; rows and columns beyond the target are not drawn.
    const int w = std::min(ring_.width(), target.width());
    const int visible = std::min(h, target.height());
    // Ring rows head..h-1 are the newest, then 0..head-1.
    const int firstPart = std::min(h - head_, visible);
    painter.drawImage(QPoint(target.left(), target.top()), ring_, QRect(0, head_, w, firstPart));
    if (firstPart < visible) {
        painter.drawImage(QPoint(target.left(), target.top() + firstPart), ring_,
                          QRect(0, 0, w, visible - firstPart));
    }
}

}  // namespace dravin
