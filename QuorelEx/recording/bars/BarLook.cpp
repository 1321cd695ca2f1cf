/*
 * Paints the bars' pictures in code rather than loading them. A background sized to the bar and a
 * narrow tile share one vertical gradient, so tiles laid beside the bar continue it row for row.
 * The background adds rounded dark wells, and the palette helper gives widgets the orange-on-dark
 * colours.
 */
#include "BarLook.h"

#include <QCoreApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "BarIds.h"

namespace qrex::bars {
namespace {

void FillPanel(QPainter& p, int width) {
    QLinearGradient shade(0, 0, 0, kBarHeight);
    shade.setColorAt(0.0, QColor(58, 58, 62));
    shade.setColorAt(0.5, QColor(30, 30, 33));
    shade.setColorAt(1.0, QColor(16, 16, 18));
    p.fillRect(0, 0, width, kBarHeight, shade);
    // A thin orange rule along the top and a dark one at the bottom frame the bar.
    p.setPen(QColor(232, 122, 14, 150));
    p.drawLine(0, 0, width - 1, 0);
    p.setPen(QColor(8, 8, 8));
    p.drawLine(0, kBarHeight - 1, width - 1, kBarHeight - 1);
}

}  // namespace

QImage BackgroundImage() {
    QImage image(kBarWidth, kBarHeight, QImage::Format_RGB32);
    QPainter p(&image);
    FillPanel(p, kBarWidth);
    // Antialiasing is switched on only after the panel fill, so the panel's one-pixel rules stay
    // sharp.
    p.setRenderHint(QPainter::Antialiasing);
    // Recessed wells behind the button row, the file row and the clocks.
    const QRect wells[] = {{6, 6, 236, 70}, {250, 6, 410, 30}, {250, 42, 410, 34}, {668, 6, 278, 70}};
    for (const QRect& r : wells) {
        p.setPen(QPen(QColor(70, 70, 74), 1));
        p.setBrush(QColor(22, 22, 24));
        // The half-pixel inset puts the one-pixel antialiased pen on pixel centres, so each well's
        // edge stays one pixel wide.
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    return image;
}

QImage TileImage() {
    QImage image(kTileWidth, kBarHeight, QImage::Format_RGB32);
    QPainter p(&image);
    FillPanel(p, kTileWidth);
    return image;
}

QString ImageFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("img")); }

void PaintBarColors(QWidget* widget, bool blackBackground) {
    QPalette pal = widget->palette();
    const QColor back = blackBackground ? QColor(Qt::black) : kBarDarkGrey;
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) pal.setColor(role, back);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) pal.setColor(role, kBarOrange);
    // darker(160) divides the brightness by 1.6, so disabled text shows as a dim orange.
    pal.setColor(QPalette::Disabled, QPalette::Text, kBarOrange.darker(160));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, kBarOrange.darker(160));
    widget->setPalette(pal);
    // Without auto-fill, widgets such as labels would not paint the Window colour behind them.
    widget->setAutoFillBackground(true);
}

}  // namespace qrex::bars
