/*
 * Draws each placed, visible mark of graph layer 0, in a way chosen by the graph style. Spectrum
 * and sample graphs get a filled triangle flag above the point, with the mark's 1-based number
 * over it. Power graphs get a dashed vertical line at the point's time, plus a dot at its level.
 * Every other style gets a ring at the point's x and level. Power and ring marks can carry a tag
 * box from DrawTag when the design's markTags is set. The painter state is saved and restored
 * around all of it.
 */
#include "MarkPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ColorWord.h"
#include "GraphInstance.h"
#include "GraphLayout.h"
#include "ValueText.h"

namespace dravin {

namespace {

// Flag and marker sizes in pixels.
constexpr double kFlagHeight = 11.0;
constexpr double kFlagHalfWidth = 5.5;
constexpr double kDotRadius = 3.5;
constexpr double kRingRadius = 6.0;
constexpr double kTagGap = 8.0;
constexpr double kTagPad = 3.0;
constexpr double kTagShare = 0.8;

// The tag sits kTagGap to the right of the point and flips to the left when it would cross the
// plot's right edge. Vertically it is clamped between plot.top()+1 and plot.bottom()-h-1. The
// std::max keeps the upper bound at or above the lower bound on a plot shorter than the tag, which
// std::clamp requires. Example: at.y 50, h 20 gives y = 50 - 20 - 4 = 26.
void DrawTag(QPainter& p, const GraphInstance& g, const GraphLayout& L, QPointF at, const QString& text) {
    const QFontMetricsF& fm = g.Metrics(false);
    const double w = fm.horizontalAdvance(text) + 2 * kTagPad;
    const double h = fm.height() + 2 * kTagPad;
    const QRectF& plot = L.view.plot;
    double x = at.x() + kTagGap;
    if (x + w > plot.right()) x = at.x() - kTagGap - w;
    const double y = std::clamp(at.y() - h - kTagGap / 2.0, plot.top() + 1.0, std::max(plot.top() + 1.0, plot.bottom() - h - 1.0));
    const QRectF box(x, y, w, h);
    p.fillRect(box, WithAlphaScaled(ArgbColor(g.Look().crBackground), kTagShare));
    p.setPen(QPen(ArgbColor(g.Look().crGrid), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    p.setPen(ColorRefColor(g.Look().crTextFocus));
    p.drawText(QPointF(box.left() + kTagPad, box.top() + kTagPad + fm.ascent()), text);
}

// Formats the level to the resolution yGap and appends the trimmed y label as a unit, unless that
// label is empty.
QString LevelText(const GraphLayout& L, float level) {
    const QString unit = L.values.labelY.trimmed();
    const QString v = ValueText::Level(level, L.values.yGap);
    return unit.isEmpty() ? v : v + QLatin1Char(' ') + unit;
}

}  // namespace

void MarkPainter::Draw(QPainter& p, const GraphInstance& g, const GraphLayout& L) {
    const GraphLayer& layer = g.Layer(0);
    const GraphView& v = L.view;
    const QColor color = ColorRefColor(g.Look().crTextFocus);
    const GraphStyle style = g.Design().style;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < g.MarkCount(); ++i) {
        const GraphMark& m = g.Mark(i);
        // These checks keep k a valid index into the layer's arrays.
        if (!m.placed || !m.visible || m.point < 0 || m.point >= layer.Size()) continue;
        const auto k = static_cast<std::size_t>(m.point);
        const float level = layer.Y()[k];
        if (style == GraphStyle::Spectrum || style == GraphStyle::Samples) {
            // Flags are drawn only for points inside the shown window first..last and only when
            // the point has a level.
            if (m.point < v.first || m.point > v.last || std::isnan(level)) continue;
            const double px = v.PxPoint(m.point);
            // The clamp keeps the flag and the number above it (kFlagHeight + 14 px) inside the
            // plot. With plot top 0, py stays at or below 25.
            const double py = std::clamp(v.PxY(level), v.plot.top() + kFlagHeight + 14.0, v.plot.bottom());
            QPainterPath flag;
            flag.moveTo(px, py - 1.0);
            flag.lineTo(px - kFlagHalfWidth, py - kFlagHeight);
            flag.lineTo(px + kFlagHalfWidth, py - kFlagHeight);
            flag.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(flag);
            p.setFont(g.Font(true));
            p.setPen(color);
            const QString n = QString::number(i + 1);
            const double w = g.Metrics(true).horizontalAdvance(n);
            // Centres the number on the flag's x, 3 px above the flag's top edge.
            p.drawText(QPointF(px - w / 2.0, py - kFlagHeight - 3.0), n);
            p.setFont(g.Font(false));
            continue;
        }
        // The point's time in ms, or 0 when the layer carries no times.
        const int32_t ms = layer.HasTime() ? layer.T()[k] : 0;
        if (style == GraphStyle::Power) {
            // The power cursor maps the time itself as the x value. The line is drawn even when
            // the level is NaN; the dot and tag are drawn only with a level.
            const double px = v.PxX(ms);
            if (px < v.plot.left() || px > v.plot.right()) continue;
            p.setPen(QPen(color, 1.0, Qt::DashLine));
            p.drawLine(QPointF(px, v.plot.top()), QPointF(px, v.plot.bottom()));
            if (std::isnan(level)) continue;
            const QPointF dot(px, std::clamp(v.PxY(level), v.plot.top(), v.plot.bottom()));
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(dot, kDotRadius, kDotRadius);
            if (g.Design().markTags) DrawTag(p, g, L, dot, ValueText::Clock(ms) + QStringLiteral("   ") + LevelText(L, level));
            continue;
        }
        const float x = layer.HasX() ? layer.X()[k] : 0.0f;
        // Ring marks are skipped when either coordinate is not finite or lies outside the view's x
        // and y ranges.
        if (!std::isfinite(x) || !std::isfinite(level) || !v.Contains(x, level)) continue;
        const QPointF at(v.PxX(x), v.PxY(level));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, 2.0));
        p.drawEllipse(at, kRingRadius, kRingRadius);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(at, 2.0, 2.0);
        if (g.Design().markTags) DrawTag(p, g, L, at, ValueText::Clock(ms));
    }
    p.restore();
}

}  // namespace dravin
