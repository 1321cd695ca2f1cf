/*
 * Loads a button strip through CPicture, keeps its size and frame width, and cuts out single
 * frames with a colour key.
 */
#include "CKbcBmp.h"

#include <QPainter>

namespace qrex {

bool CKbcBmp::Load(const QString& path) {
    const bool loaded = m_Picture.Load(path);
    // The sizes are taken from the picture whether or not the load succeeded.
    m_nWidth = m_Picture.m_nWidth;
    m_nHeight = m_Picture.m_nHeight;
    // A 128-pixel strip gives frames 32 wide, and frame 2 is then copied from x 64..95.
    m_nFrameWidth = m_nWidth / kFrames;
    return loaded;
}

QImage CKbcBmp::Frame(int frame, std::uint32_t transparent) const {
    if (!m_Picture.HasPicture() || m_nFrameWidth <= 0 || frame < 0 || frame >= kFrames) return {};
    QImage face = m_Picture.m_pPicture.copy(frame * m_nFrameWidth, 0, m_nFrameWidth, m_nHeight)
                      .convertToFormat(QImage::Format_ARGB32);
    // Turns the COLORREF (0x00BBGGRR) into Qt's RGB order, so 0x000000FF becomes pure red.
    const QRgb key = qRgb(static_cast<int>(transparent & 0xFF), static_cast<int>((transparent >> 8) & 0xFF),
                          static_cast<int>((transparent >> 16) & 0xFF));
    for (int y = 0; y < face.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(face.scanLine(y));
        for (int x = 0; x < face.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
    return face;
}

void CKbcBmp::DrawFrame(QPainter& painter, int frame, std::uint32_t transparent) const {
    const QImage face = Frame(frame, transparent);
    if (!face.isNull()) painter.drawImage(0, 0, face);
}

}  // namespace qrex
