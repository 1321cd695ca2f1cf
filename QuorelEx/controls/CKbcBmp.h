// A button face: one horizontal strip of four equally wide frames (normal, under the
// pointer, pressed, disabled look), drawn one frame at a time with a colour key.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

#include "CPicture.h"

class QPainter;

namespace qrex {

class CKbcBmp {
public:
    static constexpr int kFrames = 4;

    bool Load(const QString& path);
    // Frame i of the strip, with the key colour (a COLORREF) made transparent; a null
    // image without a strip or for a frame outside it.
    QImage Frame(int frame, std::uint32_t transparent) const;
    // Draws frame i at the painter's origin.
    void DrawFrame(QPainter& painter, int frame, std::uint32_t transparent) const;

    CPicture m_Picture;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrameWidth = 0;  // m_nWidth / 4; a remainder at the right end is never shown
};

}  // namespace qrex
