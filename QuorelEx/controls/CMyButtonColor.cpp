/*
 * Paints a swatch filled from *m_pColor, which is read at each paint, with a frame in the
 * palette's shadow colour.
 */
#include "CMyButtonColor.h"

#include <QPainter>

namespace qrex {
namespace {

constexpr int kHintWidth = 40;
constexpr int kHintHeight = 20;

}  // namespace

CMyButtonColor::CMyButtonColor(QWidget* parent) : QAbstractButton(parent) {}

// Swaps the byte order: 0x00336699 gives red 0x99, green 0x66, blue 0x33.
QColor CMyButtonColor::FromColorRef(std::uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

QSize CMyButtonColor::sizeHint() const { return {kHintWidth, kHintHeight}; }

void CMyButtonColor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    if (m_pColor != nullptr) painter.fillRect(all, FromColorRef(*m_pColor));
    painter.setPen(palette().color(QPalette::Shadow));
    painter.setBrush(Qt::NoBrush);
    // The outline is shrunk by one so its 1-pixel pen stays inside the widget.
    painter.drawRect(all.adjusted(0, 0, -1, -1));
}

}  // namespace qrex
