#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <vector>

#include "GraphDesign.h"
#include "GraphView.h"
#include "ValueText.h"

namespace dravin {

class GraphInstance;

// One visible text item placed on the canvas.
struct LaidText {
    const TextItem* item = nullptr;
    QString text;
    QRectF ink;        // what the text (and its check box) covers
    QRectF box;        // hit area and backdrop: the ink and a small pad
    QPointF baseline;  // where the text is drawn
    QRectF check;      // the check box of a checkable item
};

// Where everything goes for one canvas size: the plot, the trace and waterfall areas,
// the view and the texts. Drawing and hit-testing use the same layout, so what the user
// sees highlighted is what GetFocusedTextIndex reports.
class GraphLayout {
public:
    static constexpr double kTracePart = 0.32;  // share of the plot above the waterfall
    static constexpr double kAreaGap = 4.0;
    static constexpr double kTextPad = 2.0;

    static GraphLayout Compute(const GraphInstance& g, QSize canvas);

    // The focusable, visible text under p, or -1.
    int HitText(QPointF p) const;
    bool InPlot(QPointF p) const { return view.plot.contains(p); }

    QSize canvas;
    QRectF plot;       // inside the margins
    QRectF waterfall;  // 3-D mode only, else empty
    GraphView view;    // maps the trace area
    AxisValues values;
    double lineHeight = 0;
    std::vector<LaidText> texts;  // the texts shown, in the design's order

private:
    // A text placed at `line` text lines below its anchor on `area`.
    LaidText Lay(const GraphInstance& g, const TextItem& item, const QString& text, const QRectF& area,
                 double line) const;
};

}  // namespace dravin
