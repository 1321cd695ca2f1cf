/*
 * Works out a graph's background colour and paints the strip of a view that its panels leave
 * uncovered.
 */
#include "GraphViewGap.h"

#include <QPainter>
#include <QWidget>

#include "CQuorelExApp.h"

namespace qrex {

QColor GraphBackgroundColor(const CQuorelExApp& app, int graph) {
    // Out-of-range indices and graphs not yet created fall back to black.
    if (graph < 0 || graph >= kGraphInstances || app.m_bGraphCreated[graph] != 1) return Qt::black;
    GraphDesignInfo_t design{};
    if (app.Graph().GetDesignInfo(graph, &design) != dravin::kGraphTrue) return Qt::black;
    // An ARGB word; the strip is drawn opaque, as the graph's own background is.
    return QColor::fromRgb(static_cast<QRgb>(design.crBackground));
}

void PaintGraphViewGap(QWidget& view, const QRegion& painted, std::initializer_list<const QWidget*> panels,
                       const QColor& color) {
    // Only the part of the repaint that lies inside the view is considered.
    QRegion gap = painted.intersected(view.rect());
    for (const QWidget* panel : panels) {
        // Panel geometry is in the view's coordinates, since the panels are its children. Hidden
        // panels are not subtracted, so their area is filled too.
        if (panel != nullptr && panel->isVisible()) gap -= panel->geometry();
    }
    if (gap.isEmpty()) return;
    QPainter painter(&view);
    // Each rectangle of the remaining region is filled separately; nothing else is drawn.
    for (const QRect& r : gap) painter.fillRect(r, color);
}

}  // namespace qrex
