/*
 * Draws the window icon and the select-all header images into transparent pixmaps at run time. The
 * icon is a dark rounded panel with an amber trace through fixed points. The header image is a
 * check box painted by the given widget's own style, so it matches the list's real check boxes.
 */
#include "FileUtilIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {
constexpr int kIconSize = 32;
constexpr int kHeaderImageSize = 13;
// Trace points across the icon, in 32ths: a noise floor with one carrier.
constexpr int kTrace[][2] = {{5, 24}, {9, 23}, {12, 24}, {14, 21}, {16, 8}, {18, 21}, {20, 24}, {23, 22}, {27, 24}};
}  // namespace

QIcon MakeFileUtilIcon() {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 90), 1.5));
    p.setBrush(QColor(20, 32, 52));
    // The 2.5 offset with the 1.5 px pen keeps the stroke, from 1.75 to 30.25, inside the 32 px
    // pixmap.
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 4, 4);
    QPainterPath trace;
    trace.moveTo(kTrace[0][0], kTrace[0][1]);
    // The loop also visits the first point, which adds a zero-length first segment to a path
    // already started there.
    for (const auto& point : kTrace) trace.lineTo(point[0], point[1]);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 190, 40), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(trace);
    return QIcon(pixmap);
}

QIcon MakeHeaderCheckIcon(const QWidget* widget, bool checked) {
    QPixmap pixmap(kHeaderImageSize, kHeaderImageSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, kHeaderImageSize, kHeaderImageSize);
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    // The widget is dereferenced, so it must not be null; its style decides how the checked and
    // unchecked states look.
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, widget);
    return QIcon(pixmap);
}
