// The strip a graph view keeps free below its panels. Nothing else paints it, so the
// view fills it with the background of its graph; otherwise it would keep whatever
// was on the screen there before (a moved window, an old layout).
#pragma once

#include <QColor>
#include <QRegion>

#include <initializer_list>

class QWidget;

namespace qrex {

class CQuorelExApp;

// The colour graph g draws its background in: its design record's, black while the
// graph does not exist.
QColor GraphBackgroundColor(const CQuorelExApp& app, int graph);

// Fills the part of `painted` that the panels leave uncovered.
void PaintGraphViewGap(QWidget& view, const QRegion& painted, std::initializer_list<const QWidget*> panels,
                       const QColor& color);

}  // namespace qrex
