/*
 * Paints the replay strip chart. SetRecords stores a shared record list with its ranges and drops
 * the cached columns, SetPosition moves the cursor, and each paint event runs PaintChart on the
 * widget's size. PaintChart fills the background, draws a labelled grid with power on the left and
 * speed on the right, then draws one vertical minimum-to-maximum line per pixel column, then the
 * cursor and the two axis lines. The columns come from ComputeChartColumns and are cached by plot
 * width in ColumnsFor. Presses and drags are passed on as ChartMouse, with the widget x and the
 * buttons held.
 */
#include "TGraphPaintBox.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace qst {

namespace {

// Pixels between a label and the plot edge beside it.
constexpr int kLabelGap = 4;
// Pixels between the top grid line and the bottom of the title row.
constexpr int kTitleLift = 16;
constexpr int kLabelDecimals = 1;
// Small enough that "-100.0 dBm" fits the 60-pixel margin.
constexpr int kLabelFontPixels = 9;

}  // namespace

TGraphPaintBox::TGraphPaintBox(QWidget* Parent) : QWidget(Parent) {
    // PaintChart fills every pixel first, so Qt can skip erasing the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, so ChartMouse reports
    // presses and drags, never plain hovering.
    setMouseTracking(false);
}

void TGraphPaintBox::SetRecords(std::shared_ptr<const std::vector<TQPJFile_Data>> Records,
                                const TChartRanges& Ranges) {
    fRecords = std::move(Records);
    fRanges = Ranges;
    // No plot width is -1, because drawing needs a positive width, so the next paint recomputes
    // the columns.
    fColumnsWidth = -1;
    fColumns.clear();
    update();
}

void TGraphPaintBox::SetPosition(int Position) {
    if (Position == fPosition) return;
    fPosition = Position;
    update();
}

const std::vector<TChartColumn>& TGraphPaintBox::ColumnsFor(int PlotWidth) {
    // Columns are recomputed only after a width change or SetRecords, and fColumnComputations
    // counts each time, so a replay that only moves the cursor leaves the count unchanged.
    if (PlotWidth != fColumnsWidth) {
        fColumns = fRecords ? ComputeChartColumns(*fRecords, fRanges, PlotWidth) : std::vector<TChartColumn>{};
        fColumnsWidth = PlotWidth;
        ++fColumnComputations;
    }
    return fColumns;
}

void TGraphPaintBox::PaintChart(QPainter& p, const QSize& Size) {
    p.fillRect(QRect(QPoint(0, 0), Size), kBackground);
    const int count = fRecords ? static_cast<int>(fRecords->size()) : 0;
    if (count < 1) return;
    const int left = kChartMarginLeft;
    const int top = kChartMarginTop;
    const int right = Size.width() - kChartMarginRight;
    const int bottom = Size.height() - kChartMarginBottom;
    const int plotW = right - left;
    const int plotH = bottom - top;
    // If the widget is smaller than the margins, only the black background is drawn.
    if (plotW <= 0 || plotH <= 0) return;
    p.fillRect(QRect(left, top, plotW, plotH), kPlotBackground);

    const int c = (top + bottom) / 2;
    const double d = (fRanges.XMax - fRanges.XMin) / plotW;
    const double powerRange = fRanges.PowerMax - fRanges.PowerMin;
    const double speedRange = fRanges.SpeedMax - fRanges.SpeedMin;
    const double e = powerRange > 0 ? plotH / powerRange : 0;
    const double f = speedRange > 0 ? plotH / speedRange : 0;
    const double powerMid = (fRanges.PowerMax + fRanges.PowerMin) / 2;
    const double speedMid = (fRanges.SpeedMax + fRanges.SpeedMin) / 2;
    // Values map around the middle row c. For example, PowerMin -100, PowerMax -20 and plotH 400
    // give e 5 and powerMid -60, so -100 lands at c + 200 (the bottom edge) and -20 at the top. A
    // zero range makes e 0 and flattens the trace onto c.
    auto powerY = [&](double v) { return c - static_cast<int>(std::nearbyint((v - powerMid) * e)); };
    auto speedY = [&](double v) { return c - static_cast<int>(std::nearbyint((v - speedMid) * f)); };

    // Grid and labels.
    QFont font = p.font();
    font.setPixelSize(kLabelFontPixels);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int textH = fm.height();
    const int g = GridIntervals(plotH);
    if (g > 0) {
        int y = bottom;
        for (int i = 0; i <= g; ++i) {
            // Each line is rounded from i * plotH / g instead of being stepped, so the last one
            // lands exactly on top: plotH 300 and g 6 give 0, 50, ..., 300 above bottom.
            y = bottom - static_cast<int>(std::nearbyint(static_cast<double>(i) * plotH / g));
            p.setPen(kGridColor);
            p.drawLine(left, y, right, y);
            const QRect band(0, y - textH / 2, Size.width(), textH);
            p.setPen(kPowerColor);
            p.drawText(QRect(0, band.top(), left - kLabelGap, textH), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(fRanges.PowerMin + i * powerRange / g, 'f', kLabelDecimals) + " dBm");
            p.setPen(kSpeedColor);
            p.drawText(QRect(right + kLabelGap, band.top(), Size.width() - right - kLabelGap, textH),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(fRanges.SpeedMin + i * speedRange / g, 'f', kLabelDecimals) + " km/h");
        }
        // After the loop, y holds the top grid line (i = g gives bottom - plotH = top), so the
        // titles sit kTitleLift pixels above it.
        const int titleTop = y - kTitleLift - textH;
        p.setPen(kPowerColor);
        p.drawText(QRect(left, titleTop, plotW, textH), Qt::AlignLeft | Qt::AlignVCenter, "Power");
        p.setPen(kSpeedColor);
        p.drawText(QRect(left, titleTop, plotW, textH), Qt::AlignRight | Qt::AlignVCenter, "Speed");
    }

    // Traces: one minimum-to-maximum line per column.
    const std::vector<TChartColumn>& columns = ColumnsFor(plotW);
    // Column m - 1 goes at x = left + m for m from 1 to plotW - 1, which keeps traces off both
    // axis lines; a shorter column list ends the loop early.
    for (int m = 1; m < plotW && m - 1 < static_cast<int>(columns.size()); ++m) {
        const TChartColumn& col = columns[static_cast<std::size_t>(m - 1)];
        p.setPen(kPowerColor);
        p.drawLine(left + m, powerY(col.PowerMin), left + m, powerY(col.PowerMax));
        // Speed is drawn only for columns that contain a fix.
        if (col.HasFix) {
            p.setPen(kSpeedColor);
            p.drawLine(left + m, speedY(col.SpeedMin), left + m, speedY(col.SpeedMax));
        }
    }

    // d is X units per pixel, so dividing the position by d gives its pixel offset. No cursor is
    // drawn when d is 0 or the position lies outside the records.
    if (d > 0 && fPosition >= 0 && fPosition < count) {
        const int x = static_cast<int>(left + fPosition / d);
        p.setPen(kCursorColor);
        p.drawLine(x, top, x, bottom);
    }

    // The axes are drawn last, so traces and the cursor never cover them.
    p.setPen(kPowerColor);
    p.drawLine(left, top, left, bottom);
    p.setPen(kSpeedColor);
    p.drawLine(right, top, right, bottom);
}

void TGraphPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintChart(p, size());
}

void TGraphPaintBox::mousePressEvent(QMouseEvent* Event) {
    emit ChartMouse(static_cast<int>(Event->position().x()), Event->buttons());
}

void TGraphPaintBox::mouseMoveEvent(QMouseEvent* Event) {
    emit ChartMouse(static_cast<int>(Event->position().x()), Event->buttons());
}

}  // namespace qst
