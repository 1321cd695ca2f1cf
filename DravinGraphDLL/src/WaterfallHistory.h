#pragma once

#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

namespace dravin {

// The 3-D mode's history: one coloured row per new spectrum, newest on top, kept in a
// ring image so that adding a row costs one row and drawing costs two blits.
class WaterfallHistory {
public:
    static constexpr int kLutSize = 256;
    using ColorLut = std::array<QRgb, kLutSize>;

    // A colour scale from the background through the data colour to the fade colour.
    static ColorLut MakeLut(QRgb background, QRgb data, QRgb fade);

    void Clear();
    // Adds a row of per-column levels (NaN = no data) mapped over [lo, hi]. The ring is
    // (re)made for width x height; a change of size starts a fresh history.
    void AddRow(const std::vector<float>& levels, int width, int height, double lo, double hi,
                const ColorLut& lut);
    void Draw(QPainter& painter, const QRect& target) const;
    int Rows() const { return rows_; }

    // Wheel steps that raise the bottom of the colour scale (more contrast).
    int floorSteps = 0;
    // The layer-0 data generation the last row was made from.
    uint64_t generation = 0;

private:
    QImage ring_;
    int head_ = 0;  // row that holds the newest line
    int rows_ = 0;
};

}  // namespace dravin
