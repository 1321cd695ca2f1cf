/*
 * Turns a GraphInstance and its GraphLayout into one finished frame image. Draw paints in a fixed
 * order (background, the shade under layer 0, grid and band, traces, then tracks, mask, zoom box,
 * plot frame, waterfall, marks, axis labels, band text and design texts), so each later step lies
 * on top of the earlier ones. XTicks and YTicks feed both the grid and the labels, and each tick
 * carries a grid number that label thinning uses. Every text drawn is appended to `drawn` with its
 * box. UpdateWaterfall runs apart from Draw and adds at most one waterfall row per data
 * generation.
 */
#include "GraphRenderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "AxisGrid.h"
#include "ColorWord.h"
#include "GraphInstance.h"
#include "GraphLayout.h"
#include "ColumnPainter.h"
#include "MarkPainter.h"
#include "TraceDrawer.h"
#include "ValueText.h"

namespace dravin {

namespace {

// Caps the lines of the ticked x loop and the track y loop, so a tiny step cannot produce an
// endless run of lines.
constexpr int kMaxGridLines = 200;
// Pixels between x grid lines; their labels are thinned to what fits.
constexpr double kXTickSpacing = 60.0;
// At least four x steps are asked for, however narrow the plot.
constexpr int kMinXTicks = 4;
constexpr double kYTickSpacing = 48.0;
constexpr double kTickGap = 6.0;
// The least room between two axis labels, or a label and a text: level labels stack
// like lines of text, labels side by side need a clearer gap to read as two.
constexpr double kYLabelGap = 4.0;
constexpr double kXLabelGap = 8.0;
constexpr double kFillShare = 0.28;  // alpha of the shade under a trace, of the trace's
constexpr double kMaskWidth = 1.5;
constexpr double kWideTrace = 1.5;  // wider traces are drawn two columns across
constexpr double kMinLineWidth = 0.25;
constexpr double kMaxLineWidth = 20.0;
constexpr double kHighlightShare = 0.3;
// Alpha scale for the backdrop behind boxed texts and the band text, so the trace still shows
// faintly through them.
constexpr double kBoxShare = 0.75;
constexpr double kBandShare = 0.45;  // the band block lets the trace show through

// Scratch buffers reused from frame to frame: all drawing runs on the GUI thread.
ColumnSpan& Scratch() {
    static ColumnSpan span;
    return span;
}

std::vector<int>& Tops() {
    static std::vector<int> tops;
    return tops;
}

// A non-finite width draws at 1 px; others are held to 0.25 through 20, so 0 becomes 0.25 and 50
// becomes 20.
double LineWidth(const GraphDesignInfo_t& look) {
    const double w = look.fLineWidth;
    return std::isfinite(w) ? std::clamp(w, kMinLineWidth, kMaxLineWidth) : 1.0;
}

// A line's number on the grid, for picking every k-th label; an axis too far out to
// count on just numbers its lines from the first.
long long GridNumber(double first, int k) {
    // Example: first -2 and k 3 give grid number 1; a non-finite or larger first just returns k.
    constexpr double kMaxCount = 1e15;
    if (!std::isfinite(first) || std::fabs(first) > kMaxCount) return k;
    return static_cast<long long>(first) + k;
}

double XUnit(const GraphDataInfo_t& data) {
    // A zero or non-finite unit falls back to 1, so converting by the unit never multiplies by
    // zero or divides by it.
    return std::isfinite(data.dXUnit) && data.dXUnit != 0.0 ? data.dXUnit : 1.0;
}

bool IsIndexed(const GraphInstance& g) {
    return g.Design().style == GraphStyle::Spectrum || g.Design().style == GraphStyle::Samples;
}

}  // namespace

AxisTicks GraphRenderer::XTicks(const GraphInstance& g, const GraphLayout& L) {
    AxisTicks t;
    const GraphDesign& d = g.Design();
    const GraphView& v = L.view;
    // Without x tick labels the grid follows the design's division count: view 0 to 1000 with 10
    // divisions gives lines at 0, 100, through 1000, numbered 0 to 10.
    if (!d.xTicks) {
        const int div = std::max(1, d.xDivisions);
        for (int k = 0; k <= div; ++k) {
            t.values.push_back(v.xLo + (v.xHi - v.xLo) * k / div);
            t.numbers.push_back(k);
        }
        t.step = (v.xHi - v.xLo) * XUnit(g.DataInfo()) / div;
        return t;
    }
    const double unit = XUnit(g.DataInfo());
    double lo = v.xLo * unit;
    double hi = v.xHi * unit;
    if (hi < lo) std::swap(lo, hi);
    // Example: a 600 px plot asks for 10 steps, and a 180 px plot still asks for 4.
    const int wanted = std::max(kMinXTicks, static_cast<int>(v.plot.width() / kXTickSpacing));
    t.step = L.values.xFormat == ValueFormat::Time ? ValueText::NiceTimeStep(hi - lo, wanted)
                                            : ValueText::NiceStep(hi - lo, wanted);
    // Lines sit on whole multiples of the step. Example: lo 95, hi 405 and a step of 50 give
    // firstNumber 2 and lines at 100, 150, through 400.
    const double firstNumber = std::ceil(lo / t.step);
    for (int k = 0; k < kMaxGridLines; ++k) {
        const double x = (firstNumber + k) * t.step;
        // The tiny tolerance keeps a line that lands on hi but comes out a hair above it through
        // rounding.
        if (x > hi + t.step * 1e-9) break;
        // Tick values go back into view units, since the view and PxX work on unscaled x.
        t.values.push_back(x / unit);
        t.numbers.push_back(GridNumber(firstNumber, k));
    }
    return t;
}

AxisTicks GraphRenderer::YTicks(const GraphInstance& g, const GraphLayout& L) {
    AxisTicks t;
    const GraphView& v = L.view;
    const double span = v.yHi - v.yLo;
    if (g.Design().style == GraphStyle::Track) {
        // A track asks for at least two level steps and lays its lines on multiples of the step,
        // as the x axis does.
        const double step = ValueText::NiceStep(span, std::max(2, static_cast<int>(v.plot.height() / kYTickSpacing)));
        const double firstNumber = std::ceil(v.yLo / step);
        for (int k = 0; k < kMaxGridLines; ++k) {
            const double y = (firstNumber + k) * step;
            if (y > v.yHi + step * 1e-9) break;
            t.values.push_back(y);
            t.numbers.push_back(GridNumber(firstNumber, k));
        }
        t.step = step;
        return t;
    }
    // The layout chose the step (the per-division text shows the same one).
    const double step = L.values.yGap;
    t.step = step;
    // A NaN step fails this test too; no lines are made, but the step is still passed on to the
    // labels.
    if (!(step > 0.0) || !std::isfinite(span)) return t;
    // Level lines count from the bottom, one gap apart, as on an analyzer's screen;
    // samples swing around zero, so theirs sit on multiples of the gap.
    const bool onMultiples = g.Design().style == GraphStyle::Samples;
    // Example: samples with yLo -0.7 and step 0.25 start at number -2, so lines fall on -0.5,
    // -0.25, 0 and up. A level axis with yLo -100 and gap 10 starts at -100 with number 0.
    const double firstNumber = onMultiples ? std::ceil(v.yLo / step) : 0.0;
    const double start = onMultiples ? firstNumber * step : v.yLo;
    // Bounds the count at kMaxLevelLines plus one, even if the step is tiny against the span.
    for (int k = 0; k <= static_cast<int>(AxisGrid::kMaxLevelLines); ++k) {
        const double y = start + k * step;
        if (y > v.yHi + step * 1e-9) break;
        t.values.push_back(y);
        t.numbers.push_back(GridNumber(firstNumber, k));
    }
    return t;
}

void GraphRenderer::UpdateWaterfall(GraphInstance& g, const GraphLayout& L) {
    WaterfallHistory& w = g.Waterfall();
    // A row is added only when the data generation has moved on, not on every frame, so repaints
    // without new data do not scroll the waterfall.
    if (L.waterfall.isEmpty() || g.DataGeneration() == w.generation) return;
    // The generation is stored before the empty check, so an empty layer is not looked at again
    // until new data arrives.
    w.generation = g.DataGeneration();
    const GraphLayer& layer = g.Layer(0);
    if (layer.Empty()) return;
    ColumnSpan& c = Scratch();
    TraceDrawer::IndexedColumns(layer.Y(), L.view, c);
    // Fewer points than columns: each column takes its nearest point, so rows have no holes.
    const GraphView& v = L.view;
    const int last = std::min(v.last, layer.Size() - 1);
    if (last - v.first + 1 < c.Width()) {
        for (int col = 0; col < c.Width(); ++col) {
            const int i = std::min(v.PointAt(c.left + col + 0.5), last);
            c.hi[static_cast<std::size_t>(col)] = layer.Y()[static_cast<std::size_t>(i)];
        }
    }
    const GraphDesignInfo_t& look = g.Look();
    const auto lut = WaterfallHistory::MakeLut(look.crBackground, look.crData, look.crFade);
    const double gap = L.values.yGap;
    // Example: yLo -100, yHi 0, gap 10 and floorSteps 3 give a floor of -70; with floorSteps 12
    // the floor would pass the top, so it is held at yHi minus one gap, -10.
    const double lo = std::min(v.yLo + w.floorSteps * gap, v.yHi - gap);
    w.AddRow(c.hi, c.Width(), static_cast<int>(std::floor(L.waterfall.height())), lo, v.yHi, lut);
}

void GraphRenderer::Draw(const GraphInstance& g, const GraphLayout& L, QImage& frame, std::vector<DrawnText>& drawn) {
    drawn.clear();
    const GraphDesignInfo_t& look = g.Look();
    // The background is laid over black first, so the frame starts fully opaque whatever alpha the
    // record's colour has.
    const QRgb background = ColumnPainter::Over(look.crBackground, qRgb(0, 0, 0));
    frame.fill(background);
    // The traces are shaped before anything is painted, because the shade needs layer 0's shape.
    const std::vector<TraceJob> jobs = ShapeTraces(g, L);
    // The shade under layer 0 goes in first, so the grid lies over it and it can be
    // written opaque.
    if (g.Design().fill && !jobs.empty() && jobs.front().layer == 0) {
        std::vector<int>& tops = Tops();
        TraceDrawer::Tops(jobs.front().shape, L.view, tops);
        // The shade takes 0.28 of the trace colour's alpha and is then flattened onto the
        // background, so ColumnPainter can write it opaque.
        const QRgb shade = WithAlphaScaled(ArgbColor(jobs.front().argb), kFillShare).rgba();
        // Columns are filled from each trace top down to the last whole pixel row inside the plot.
        ColumnPainter::Below(frame, tops, static_cast<int>(std::floor(L.view.plot.left())),
                             static_cast<int>(std::floor(L.view.plot.bottom())) - 1,
                             ColumnPainter::Over(shade, background));
    }
    const AxisTicks xt = XTicks(g, L);
    const AxisTicks yt = YTicks(g, L);
    {
        QPainter p(&frame);
        DrawGrid(p, g, L, xt, yt);
        DrawBand(p, g, L);
    }
    DrawTraces(frame, g, L, jobs);

    // A fresh painter for everything that lies over the traces.
    QPainter p(&frame);
    p.setFont(g.Font(false));
    DrawTracks(p, g, L);
    DrawMask(p, g, L);
    DrawZoom(p, g, L);
    // The plot frame is drawn after the traces and mask, so its edge is not covered by them.
    p.setPen(QPen(ArgbColor(look.crAxis), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(L.view.plot);
    DrawWaterfall(p, g, L);
    DrawMarks(p, g, L);
    DrawTickLabels(p, g, L, xt, yt, drawn);
    DrawBandText(p, g, L, drawn);
    DrawTexts(p, g, L, drawn);
}

std::vector<GraphRenderer::TraceJob> GraphRenderer::ShapeTraces(const GraphInstance& g, const GraphLayout& L) {
    std::vector<TraceJob> jobs;
    const GraphStyle style = g.Design().style;
    if (style == GraphStyle::Track) return jobs;  // paths, drawn by DrawTracks
    const auto add = [&](int layer, const std::vector<float>& values, uint32_t argb) {
        TraceJob& job = jobs.emplace_back();
        job.layer = layer;
        job.argb = argb;
        // Power layers are shaped by their times. The holds, passed with layer -1, are always
        // shaped by index.
        if (style == GraphStyle::Power && layer >= 0) TraceDrawer::ShapeTimed(g.Layer(layer), L.view, job.shape);
        else TraceDrawer::ShapeIndexed(values, L.view, job.shape);
    };
    const GraphDesignInfo_t& look = g.Look();
    for (int i = 0; i < kGraphLayerCount; ++i) {
        const GraphLayer& layer = g.Layer(i);
        if (!layer.Empty()) add(i, layer.Y(), g.LayerColor(i));
        // The holds lie over the trace, under the other layers.
        if (i == 0 && IsIndexed(g)) {
            if (!g.MaxHold().empty()) add(-1, g.MaxHold(), look.crMaxHold);
            if (!g.MinHold().empty()) add(-1, g.MinHold(), look.crMinHold);
        }
    }
    return jobs;
}

void GraphRenderer::DrawTraces(QImage& frame, const GraphInstance& g, const GraphLayout& L,
                               const std::vector<TraceJob>& jobs) {
    const double width = LineWidth(g.Look());
    for (const TraceJob& job : jobs) {
        // Dense shapes are painted column by column into the image; the wide flag doubles the
        // columns for lines over 1.5 px.
        if (job.shape.dense) {
            ColumnPainter::Trace(frame, job.shape.columns, L.view, job.argb, width > kWideTrace);
            continue;
        }
        // Each sparse job opens its own painter, clipped so that runs cannot spill over the
        // margins.
        QPainter p(&frame);
        p.setClipRect(L.view.plot);
        TraceDrawer::DrawRuns(p, job.shape.runs, QPen(ArgbColor(job.argb), width));
    }
}

void GraphRenderer::DrawTracks(QPainter& p, const GraphInstance& g, const GraphLayout& L) {
    if (g.Design().style != GraphStyle::Track) return;
    const QPen base(Qt::black, LineWidth(g.Look()));
    // Tracks are drawn in their colour as already blended over the opaque background, so crossing
    // paths do not mix.
    const QRgb background = ColumnPainter::Over(g.Look().crBackground, qRgb(0, 0, 0));
    for (int i = 0; i < kGraphLayerCount; ++i) {
        if (g.Layer(i).Empty()) continue;
        QPen pen = base;
        // The path's colour as it looks over the background, drawn opaque.
        pen.setColor(QColor::fromRgb(ColumnPainter::Over(g.LayerColor(i), background)));
        TraceDrawer::DrawTrack(p, g.Layer(i), L.view, pen);
    }
}

void GraphRenderer::DrawMask(QPainter& p, const GraphInstance& g, const GraphLayout& L) {
    if (g.Design().style != GraphStyle::Spectrum || !g.MaskVisible() || g.Mask().empty()) return;
    // Kept between frames, so the mask shape's buffers are reused rather than allocated each time.
    static TraceShape shape;
    TraceDrawer::ShapeMask(g.Mask(), L.view, shape);
    // save and restore keep the plot clip from reaching the drawing that follows.
    p.save();
    p.setClipRect(L.view.plot);
    TraceDrawer::DrawRuns(p, shape.runs, QPen(ArgbColor(g.Design().maskColor), kMaskWidth));
    p.restore();
}

void GraphRenderer::DrawGrid(QPainter& p, const GraphInstance& g, const GraphLayout& L,
                             const AxisTicks& xt, const AxisTicks& yt) {
    const GraphView& v = L.view;
    std::vector<QLineF> lines;
    lines.reserve(xt.values.size() + yt.values.size());
    for (double x : xt.values) {
        // Lines snap to whole pixels; those within half a pixel of the plot's edge are skipped,
        // because the plot frame is drawn there.
        const double px = std::round(v.PxX(x));
        if (px > v.plot.left() + 0.5 && px < v.plot.right() - 0.5) lines.emplace_back(px, v.plot.top(), px, v.plot.bottom());
    }
    for (double y : yt.values) {
        const double py = std::round(v.PxY(y));
        if (py > v.plot.top() + 0.5 && py < v.plot.bottom() - 0.5) lines.emplace_back(v.plot.left(), py, v.plot.right(), py);
    }
    // Antialiasing is off and the pen is cosmetic (width 0), so grid lines stay one crisp pixel
    // wide.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ArgbColor(g.Look().crGrid), 0));
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
    // I and Q swing around zero: its line is drawn like the axis.
    if (g.Design().style == GraphStyle::Samples && v.yLo < 0.0 && v.yHi > 0.0) {
        p.setPen(QPen(ArgbColor(g.Look().crAxis), 0));
        const double py = std::round(v.PxY(0.0));
        p.drawLine(QPointF(v.plot.left(), py), QPointF(v.plot.right(), py));
    }
}

void GraphRenderer::DrawTickLabels(QPainter& p, const GraphInstance& g, const GraphLayout& L,
                                   const AxisTicks& xt, const AxisTicks& yt, std::vector<DrawnText>& drawn) {
    const GraphDesign& d = g.Design();
    const GraphView& v = L.view;
    const QFontMetricsF& fm = g.Metrics(false);
    p.setFont(g.Font(false));
    p.setPen(ColorRefColor(g.Look().crText));
    std::vector<QRectF> texts;
    // The design texts' boxes are gathered first, so axis labels give way to them.
    texts.reserve(L.texts.size());
    for (const LaidText& t : L.texts) texts.push_back(t.box);
    const QRectF canvas(0, 0, L.canvas.width(), L.canvas.height());
    std::vector<QString> words;
    std::vector<QRectF> boxes;
    const auto draw = [&](const std::vector<long long>& numbers, bool vertical, int kind) {
        // ThinLabels picks which labels to show, using the grid numbers to keep a regular pattern
        // and the gaps to keep labels clear of each other, of the texts and of the canvas edge.
        const std::vector<bool> shown = AxisGrid::ThinLabels(boxes, numbers, vertical, vertical ? kYLabelGap : kXLabelGap, texts, canvas);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (!shown[i]) continue;
            p.drawText(QPointF(boxes[i].left(), boxes[i].top() + fm.ascent()), words[i]);
            drawn.push_back({kind, -1, boxes[i], words[i]});
            // The x labels, chosen next, give way to the level labels in the corner.
            texts.push_back(boxes[i]);
        }
    };
    if (d.yTicks) {
        words.clear();
        boxes.clear();
        for (double y : yt.values) {
            // Degree axes format with the label text; other levels use the level format with the
            // step's precision.
            const QString s = d.yFormat == ValueFormat::Degree
                                  ? ValueText::AxisValue(y, ValueFormat::Degree, yt.step, L.values.labelY)
                                  : ValueText::Level(y, yt.step);
            const double w = fm.horizontalAdvance(s);
            // Level labels end one tick gap left of the plot and are centred on their line.
            boxes.emplace_back(v.plot.left() - kTickGap - w, v.PxY(y) - fm.height() / 2.0, w, fm.height());
            words.push_back(s);
        }
        draw(yt.numbers, true, DrawnText::YLabel);
    }
    if (d.xTicks) {
        words.clear();
        boxes.clear();
        const double unit = XUnit(g.DataInfo());
        for (double x : xt.values) {
            const QString s = ValueText::AxisValue(x * unit, L.values.xFormat, xt.step, L.values.labelX);
            const double w = fm.horizontalAdvance(s);
            // X labels are centred under their line, half a tick gap below the plot.
            boxes.emplace_back(v.PxX(x) - w / 2.0, L.plot.bottom() + kTickGap / 2.0, w, fm.height());
            words.push_back(s);
        }
        draw(xt.numbers, false, DrawnText::XLabel);
    }
}

void GraphRenderer::DrawBand(QPainter& p, const GraphInstance& g, const GraphLayout& L) {
    int from = 0;
    int to = 0;
    if (g.Mode() != kModeBandPower || !IsIndexed(g) || !g.BandArea(from, to)) return;
    const GraphView& v = L.view;
    // Edges go half a point out, so the band covers the whole of its first and last points, held
    // within the plot.
    const double x1 = std::clamp(v.PxPoint(from - 0.5), v.plot.left(), v.plot.right());
    const double x2 = std::clamp(v.PxPoint(to + 0.5), v.plot.left(), v.plot.right());
    // A band lying wholly outside the view clamps to zero width and is not drawn.
    if (x2 <= x1) return;
    const QColor drag = ArgbColor(g.Look().crDrag);
    // The block fills at 0.45 of the drag colour's alpha, while its edges are drawn at full alpha.
    p.fillRect(QRectF(x1, v.plot.top(), x2 - x1, v.plot.height()), WithAlphaScaled(drag, kBandShare));
    QColor edge = drag;
    edge.setAlpha(255);
    p.setPen(QPen(edge, 0));
    p.drawLine(QPointF(x1, v.plot.top()), QPointF(x1, v.plot.bottom()));
    p.drawLine(QPointF(x2, v.plot.top()), QPointF(x2, v.plot.bottom()));
}

void GraphRenderer::DrawBandText(QPainter& p, const GraphInstance& g, const GraphLayout& L,
                                 std::vector<DrawnText>& drawn) {
    int from = 0;
    int to = 0;
    if (g.Mode() != kModeBandPower || !IsIndexed(g) || g.BandText().isEmpty() || !g.BandArea(from, to)) return;
    const GraphView& v = L.view;
    const QFontMetricsF& fm = g.Metrics(true);
    const double w = fm.horizontalAdvance(g.BandText()) + 8.0;
    const double cx = (v.PxPoint(from) + v.PxPoint(to)) / 2.0;
    // The box is centred on the band and held 1 px inside the plot; on a plot narrower than the
    // box the upper bound falls back to the left edge.
    const double left = std::clamp(cx - w / 2.0, v.plot.left() + 1.0, std::max(v.plot.left() + 1.0, v.plot.right() - w - 1.0));
    const QRectF box(left, v.plot.top() + 6.0, w, fm.height() + 4.0);
    p.fillRect(box, WithAlphaScaled(ArgbColor(g.Look().crBackground), kBoxShare));
    p.setFont(g.Font(true));
    p.setPen(ColorRefColor(g.Look().crTextFocus));
    p.drawText(QPointF(box.left() + 4.0, box.top() + 2.0 + fm.ascent()), g.BandText());
    drawn.push_back({DrawnText::BandText, -1, box, g.BandText()});
    // Puts the normal font back for the steps drawn after this one.
    p.setFont(g.Font(false));
}

void GraphRenderer::DrawZoom(QPainter& p, const GraphInstance& g, const GraphLayout& L) {
    const GraphInput& in = g.InputState();
    // Only a zoom drag shows a rectangle; other drags draw nothing here.
    if (!in.Dragging() || in.Kind() != GraphInput::DragKind::Zoom) return;
    const QRectF r = QRectF(in.ZoomRect()).intersected(L.view.plot);
    const QColor drag = ArgbColor(g.Look().crDrag);
    // The fill keeps the drag colour's own alpha, and only the dashed edge is made opaque.
    p.fillRect(r, drag);
    QColor edge = drag;
    edge.setAlpha(255);
    p.setPen(QPen(edge, 0, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void GraphRenderer::DrawMarks(QPainter& p, const GraphInstance& g, const GraphLayout& L) {
    if (IsIndexed(g) && g.Mode() != kModeMarker) return;  // spectrum marks belong to marker mode
    MarkPainter::Draw(p, g, L);
}

void GraphRenderer::DrawWaterfall(QPainter& p, const GraphInstance& g, const GraphLayout& L) {
    if (L.waterfall.isEmpty()) return;
    // The image is drawn into whole pixels covering the waterfall area, after a background fill,
    // so no earlier drawing shows through at its edges.
    const QRect target = L.waterfall.toAlignedRect();
    p.fillRect(L.waterfall, ArgbColor(g.Look().crBackground));
    g.Waterfall().Draw(p, target);
    p.setPen(QPen(ArgbColor(g.Look().crAxis), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(L.waterfall);
}

void GraphRenderer::DrawTexts(QPainter& p, const GraphInstance& g, const GraphLayout& L,
                              std::vector<DrawnText>& drawn) {
    const GraphDesignInfo_t& look = g.Look();
    const int focused = g.FocusedText();
    for (const LaidText& t : L.texts) {
        const TextItem& item = *t.item;
        // Only a focusable item can show focus, even if its id matches the focused one.
        const bool isFocused = item.focusable && item.id == focused;
        if (item.box) {
            p.fillRect(t.box, WithAlphaScaled(ArgbColor(look.crBackground), kBoxShare));
            p.setPen(QPen(ArgbColor(look.crGrid), 0));
            p.drawRect(t.box);
        }
        if (isFocused) {
            const QColor select = ArgbColor(look.crTextSelect);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(select, 1.0));
            p.setBrush(WithAlphaScaled(select, kHighlightShare));
            p.drawRoundedRect(t.box, 3.0, 3.0);
            p.setBrush(Qt::NoBrush);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        // An item's own colour wins over both the focus and the plain text colour.
        const QColor color = item.hasColor ? ArgbColor(item.argb)
                                           : ColorRefColor(isFocused ? look.crTextFocus : look.crText);
        if (item.checkable) {
            p.setPen(QPen(color, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(t.check);
            if (item.checked) {
                // The tick fill is inset from the box's outline, so the outline stays visible
                // around it.
                p.fillRect(t.check.adjusted(2, 2, -1, -1), ColorRefColor(look.crTextFocus));
            }
        }
        p.setFont(g.Font(item.bold));
        p.setPen(color);
        p.drawText(t.baseline, t.text);
        // The record keeps the ink rectangle, not the padded box.
        drawn.push_back({DrawnText::Item, item.id, t.ink, t.text});
    }
    // Ends on the normal font whatever the last item used.
    p.setFont(g.Font(false));
}

}  // namespace dravin
