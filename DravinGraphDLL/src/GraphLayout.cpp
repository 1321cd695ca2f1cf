#include "GraphLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AxisGrid.h"
#include "GraphInstance.h"
#include "TextPlacer.h"

namespace dravin {

namespace {

constexpr double kCheckGap = 4.0;
constexpr double kCheckShare = 0.85;  // check box edge as a share of the ascent
constexpr double kMinPlotSide = 1.0;
constexpr double kTextGap = 6.0;  // the least room between two texts side by side

QString Label(const char (&label)[32]) {
    return QString::fromUtf8(label, static_cast<qsizetype>(strnlen(label, sizeof label)));
}

QPointF AnchorPoint(const QRectF& r, Anchor a) {
    switch (a) {
    case Anchor::TopLeft: return r.topLeft();
    case Anchor::Top: return {r.center().x(), r.top()};
    case Anchor::TopRight: return r.topRight();
    case Anchor::Left: return {r.left(), r.center().y()};
    case Anchor::Center: return r.center();
    case Anchor::Right: return {r.right(), r.center().y()};
    case Anchor::BottomLeft: return r.bottomLeft();
    case Anchor::Bottom: return {r.center().x(), r.bottom()};
    case Anchor::BottomRight: return r.bottomRight();
    }
    return r.topLeft();
}

bool SplitsForWaterfall(const GraphInstance& g) {
    return g.Mode() == kMode3D && g.Design().style == GraphStyle::Spectrum;
}

}  // namespace

GraphLayout GraphLayout::Compute(const GraphInstance& g, QSize canvas) {
    GraphLayout L;
    const GraphDesign& d = g.Design();
    L.canvas = canvas;
    const double w = std::max(kMinPlotSide, canvas.width() - d.marginLeft - d.marginRight - 1.0);
    const double h = std::max(kMinPlotSide, canvas.height() - d.marginTop - d.marginBottom - 1.0);
    L.plot = QRectF(d.marginLeft, d.marginTop, w, h);

    QRectF trace = L.plot;
    if (SplitsForWaterfall(g)) {
        const double th = std::floor(h * kTracePart);
        trace = QRectF(L.plot.left(), L.plot.top(), w, th);
        L.waterfall = QRectF(L.plot.left(), L.plot.top() + th + kAreaGap, w,
                             std::max(kMinPlotSide, h - th - kAreaGap));
    }
    L.view = g.MakeView(trace);

    const GraphDataInfo_t& data = g.DataInfo();
    const GraphDesignInfo_t& look = g.Look();
    const double unit = std::isfinite(data.dXUnit) && data.dXUnit != 0.0 ? data.dXUnit : 1.0;
    AxisValues& v = L.values;
    // The design record's time-axis flag asks for clock labels whatever the file says.
    v.xFormat = look.nTimeAxis == 1 ? ValueFormat::Time : d.xFormat;
    v.yFormat = d.yFormat;
    v.xMin = L.view.xLo * unit;
    v.xMax = L.view.xHi * unit;
    v.xGap = (v.xMax - v.xMin) / std::max(1, d.xDivisions);
    v.yMin = L.view.yLo;
    v.yMax = L.view.yHi;
    // The per-division text and the grid show the step actually drawn, which follows
    // the shown span (a zoom, a typed limit) rather than the record alone.
    if (d.style == GraphStyle::Track) {
        v.yGap = std::isfinite(data.dYGap) && data.dYGap > 0.0 ? data.dYGap : (v.yMax - v.yMin) / 10.0;
    } else {
        v.yGap = AxisGrid::LevelStep(v.yMax - v.yMin, data.dYGap, L.view.plot.height());
    }
    v.labelX = Label(look.szLabelX);
    v.labelY = Label(look.szLabelY);
    v.label3 = Label(look.szLabel3);
    v.label4 = Label(look.szLabel4);
    if (g.Index() == kGraphI) v.iqChannel = QStringLiteral("I");
    else if (g.Index() == kGraphQ) v.iqChannel = QStringLiteral("Q");

    // Whole pixels, so that texts on stacked lines never share a row of pixels.
    L.lineHeight = std::ceil(g.Metrics(false).height());
    // Every shown text at each place it may take; then the placer keeps them apart.
    std::vector<std::vector<LaidText>> places;
    std::vector<TextPlacer::Entry> entries;
    const QRectF canvasRect(0, 0, canvas.width(), canvas.height());
    for (const TextItem& item : d.texts) {
        if (!item.visible) continue;
        const QString text = item.IsBound() ? ValueText::Expand(item.text, v)
                                            : QString::fromUtf8(item.text.data(),
                                                                static_cast<qsizetype>(item.text.size()));
        const QRectF area = item.trace ? trace : L.plot;
        std::vector<LaidText>& mine = places.emplace_back();
        TextPlacer::Entry& entry = entries.emplace_back();
        entry.weight = item.weight;
        mine.push_back(L.Lay(g, item, text, area, item.line));
        const bool outside = !mine.front().box.intersects(L.plot);
        for (double line : item.rows) {
            LaidText t = L.Lay(g, item, text, area, line);
            // Another row must stay on the canvas and on the same side of the plot's edge.
            if (!canvasRect.contains(t.box) || (outside && t.box.intersects(L.plot))) continue;
            mine.push_back(std::move(t));
        }
        // Texts of one row keep a gap between them; rows may stack line on line.
        for (const LaidText& t : mine) entry.options.push_back(t.ink.adjusted(-kTextGap / 2, 0, kTextGap / 2, 0));
    }
    const std::vector<int> chosen = TextPlacer::Place(entries);
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (chosen[i] >= 0) L.texts.push_back(std::move(places[i][static_cast<std::size_t>(chosen[i])]));
    }
    return L;
}

LaidText GraphLayout::Lay(const GraphInstance& g, const TextItem& item, const QString& text, const QRectF& area,
                          double line) const {
    LaidText t;
    t.item = &item;
    t.text = text;
    const QFontMetricsF& fm = g.Metrics(item.bold);
    const double checkSide = item.checkable ? std::round(fm.ascent() * kCheckShare) : 0.0;
    const double checkSpace = item.checkable ? checkSide + kCheckGap : 0.0;
    const double tw = fm.horizontalAdvance(t.text) + checkSpace;
    const double th = fm.height();
    QPointF at = AnchorPoint(area, item.anchor);
    at += QPointF(item.dx, item.dy + line * lineHeight);
    double x = at.x();
    double y = at.y();
    if (item.hAlign == HAlign::Center) x -= tw / 2.0;
    else if (item.hAlign == HAlign::Right) x -= tw;
    if (item.vAlign == VAlign::Middle) y -= th / 2.0;
    else if (item.vAlign == VAlign::Bottom) y -= th;
    // A text that would poke out of the canvas (a fixed offset on a narrow graph) is
    // pushed back inside; the placer then keeps it clear of its neighbours.
    x = std::round(std::clamp(x, 0.0, std::max(0.0, canvas.width() - tw)));
    y = std::round(std::clamp(y, 0.0, std::max(0.0, canvas.height() - th)));
    t.ink = QRectF(x, y, tw, th);
    t.box = t.ink.adjusted(-kTextPad, -kTextPad, kTextPad, kTextPad);
    t.baseline = QPointF(x + checkSpace, y + fm.ascent());
    if (item.checkable) t.check = QRectF(x, y + (th - checkSide) / 2.0, checkSide, checkSide);
    return t;
}

int GraphLayout::HitText(QPointF p) const {
    // Later items are drawn on top, so they win.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        if (it->item->focusable && it->box.contains(p)) return it->item->id;
    }
    return -1;
}

}  // namespace dravin
