/*
 * Paints a fixed 112 by 28 widget with a dark rounded badge at the left, an orange decaying wave
 * on the badge and a bold name to its right. A left-button release inside the widget emits
 * Clicked.
 */
#include "TDravinolLogo.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qst {

namespace {

constexpr int kBadge = 24;
constexpr int kTextLeft = 32;
constexpr int kWaveSteps = 20;
constexpr double kWaveTurns = 2.5;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

TDravinolLogo::TDravinolLogo(QWidget* Parent) : QWidget(Parent) {
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
}

void TDravinolLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred vertically: with height 28 and kBadge 24 the badge spans y = 2 to 26.
    const QRectF badge(2, (height() - kBadge) / 2.0, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 52, 92));
    p.drawRoundedRect(badge, 5, 5);
    // A decaying wave: a signal seen by the receiver.
    QPainterPath wave;
    // kWaveSteps of 20 gives 21 points, with t running from 0 to 1 inclusive.
    for (int i = 0; i <= kWaveSteps; ++i) {
        const double t = static_cast<double>(i) / kWaveSteps;
        const double x = badge.left() + 3 + t * (kBadge - 6);
        // The amplitude is kBadge / 2 - 4 = 8 px and shrinks linearly to 2.4 px at t = 1 across
        // 2.5 periods. It is subtracted because screen y grows downward.
        const double y = badge.center().y() - std::sin(t * kWaveTurns * 2 * kPi) * (1 - t * 0.7) * (kBadge / 2.0 - 4);
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 165, 0), 2));
    p.drawPath(wave);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    // The text starts at x = 32, clear of the badge, which ends at x = 26.
    p.drawText(QRect(kTextLeft, 0, width() - kTextLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, "Dravinol");
}

void TDravinolLogo::mouseReleaseEvent(QMouseEvent* Event) {
    // Only a release inside the widget counts, so dragging off before letting go cancels the
    // click.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) emit Clicked();
}

}  // namespace qst
