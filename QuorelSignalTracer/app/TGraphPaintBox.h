// The replay window's strip chart: power (orange) and speed (light blue) of the whole
// recording as one vertical minimum-to-maximum line per pixel column, a grid with
// labels, and a red cursor at the current record. The columns are computed when the
// records or the width change, so a repaint during replay costs the width only.
#pragma once

#include <QColor>
#include <QWidget>

#include <memory>
#include <vector>

#include "QuorelSignalTracer/TQPJFile_Data.h"
#include "QuorelSignalTracer/TReplayChart.h"

class QPainter;

namespace qst {

class TGraphPaintBox : public QWidget {
    Q_OBJECT

public:
    static inline const QColor kBackground{0, 0, 0};
    static inline const QColor kPlotBackground{32, 32, 32};
    static inline const QColor kGridColor{128, 128, 128};
    static inline const QColor kPowerColor{255, 165, 0};
    static inline const QColor kSpeedColor{166, 202, 240};
    static inline const QColor kCursorColor{255, 0, 0};

    explicit TGraphPaintBox(QWidget* Parent = nullptr);

    // The records to chart (shared, never changed while held) and their ranges.
    void SetRecords(std::shared_ptr<const std::vector<TQPJFile_Data>> Records, const TChartRanges& Ranges);
    // The current record (the cursor); repaints when it moves.
    void SetPosition(int Position);
    int Position() const { return fPosition; }

    // Draws the chart into a paint box of this size.
    void PaintChart(QPainter& Painter, const QSize& Size);
    int ColumnComputations() const { return fColumnComputations; }

signals:
    // A press or a move over the chart, with the buttons held.
    void ChartMouse(int X, Qt::MouseButtons Buttons);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

private:
    const std::vector<TChartColumn>& ColumnsFor(int PlotWidth);

    std::shared_ptr<const std::vector<TQPJFile_Data>> fRecords;
    TChartRanges fRanges;
    int fPosition = 0;
    std::vector<TChartColumn> fColumns;
    int fColumnsWidth = -1;
    int fColumnComputations = 0;
};

}  // namespace qst
