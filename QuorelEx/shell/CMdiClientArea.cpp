/*
 * Fills the MDI area's viewport black and draws the stored picture centred; setting a new picture
 * schedules a repaint.
 */
#include "CMdiClientArea.h"

#include <QPainter>

namespace qrex {

CMdiClientArea::CMdiClientArea(QWidget* parent) : QMdiArea(parent) {}

void CMdiClientArea::SetBackgroundPicture(const QPixmap& picture) {
    m_Picture = picture;
    viewport()->update();
}

void CMdiClientArea::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, Qt::black);
    if (!m_Picture.isNull()) {
        // Integer halves of the size difference, e.g. area 100 wide with picture 140 gives x =
        // -20.
        painter.drawPixmap((area.width() - m_Picture.width()) / 2, (area.height() - m_Picture.height()) / 2, m_Picture);
    }
}

}  // namespace qrex
