/*
 * Holds the whole state of one graph: its design, the data and look records, layers, marks, holds,
 * mask, band, undo stack, waterfall, fonts and the drawn frame. The API calls change it through
 * the methods here. The constructor applies the catalog design, creates the canvas widget and
 * sizes it. Render draws the frame through GraphRenderer and then asks the canvas to repaint, and
 * the canvas copies frame_ to the screen. View edits from SetDataInfo, SetLook and ChangeView push
 * the previous view onto the undo stack only while the canvas is visible. Data stored in layer 0
 * moves the marks, holds and power window along and bumps dataGeneration_. ApplyDesign resets the
 * state that belongs to a design.
 */
#include "GraphInstance.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DesignCatalog.h"
#include "DesignFileReader.h"
#include "GraphCanvas.h"
#include "GraphLayout.h"
#include "GraphRenderer.h"

namespace dravin {

namespace {

// Resize rejects any side larger than this.
constexpr int kMaxCanvasSide = 16384;
constexpr std::size_t kMaxTextBytes = 1024;
constexpr std::size_t kMaxFaceBytes = 64;
constexpr const char* kDefaultFace = "Arial";
constexpr int kDefaultPointSize = 10;

// The x range counts only when asked, because ApplyView writes it for Track graphs alone.
bool SameView(const ViewState& a, const ViewState& b, bool withX) {
    return a.first == b.first && a.last == b.last && a.yBottom == b.yBottom && a.yTop == b.yTop &&
           (!withX || (a.xStart == b.xStart && a.xEnd == b.xEnd));
}

// strnlen stops at the limit, so at most limit bytes are read and longer text is cut there.
QString BoundedText(const char* text, std::size_t limit) {
    return QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, limit)));
}

}  // namespace

GraphInstance::GraphInstance(int index, QWidget* host, int width, int height)
    : index_(index),
      font_(QString::fromLatin1(kDefaultFace), kDefaultPointSize),
      boldFont_(font_),
      metrics_(font_),
      boldMetrics_(font_) {
    // boldMetrics_ starts from the plain font and is replaced once the bold font exists.
    boldFont_.setBold(true);
    boldMetrics_ = QFontMetricsF(boldFont_);
    ApplyDesign(DesignCatalog::ForInstance(index));
    canvas_ = new GraphCanvas(this, host);
    canvas_->show();
    // Resize comes after the canvas exists, so the canvas gets its geometry.
    Resize(width, height);
}

GraphInstance::~GraphInstance() {
    // Without an application the widget tree is gone (or going) with it.
    if (canvas_ && QCoreApplication::instance() != nullptr) delete canvas_.data();
}

bool GraphInstance::LoadDesignFile(const char* file) {
    // The name is bounded to kMaxTextBytes bytes.
    const std::string name(file, strnlen(file, kMaxTextBytes));
    const std::string path = DesignCatalog::Locate(name);
    std::string error = path.empty() ? "not found" : std::string();
    GraphDesign d = DefaultGraphDesign();
    if (!path.empty() && DesignFileReader::ReadFile(path, d, error)) {
        ApplyDesign(d);
        return true;
    }
    // The caller may not look at the result: keep the graph usable with our own copy.
    std::fprintf(stderr, "DravinGraphDLL: design file %s: %s\n", name.c_str(), error.c_str());
    // Fallback by base name: "a/b\c.x" looks up "c.x" among the built-in designs. If none matches,
    // the current design stays.
    const std::size_t slash = name.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (DesignCatalog::BuiltIn(base, d)) ApplyDesign(d);
    // Returns false even when a built-in design was applied.
    return false;
}

void GraphInstance::ApplyDesign(const GraphDesign& design) {
    // Layers hold points of a style-specific kind (see KindForStyle), so data of the old style is
    // dropped.
    if (design.style != design_.style) {
        for (GraphLayer& layer : layers_) layer.Clear();
        ++dataGeneration_;
    }
    design_ = design;
    data_ = design.data;
    // Holds start off, whatever the design file set.
    data_.nMinHold = 0;
    data_.nMaxHold = 0;
    look_ = design.look;
    markCount_ = design.marks;
    marks_ = {};
    bandSet_ = false;
    bandText_.clear();
    undo_.clear();
    input_.Reset();
    waterfall_.Clear();
    ResetHolds();
}

void GraphInstance::SetDataInfo(const GraphDataInfo_t& info) {
    const ViewState before = CurrentView();
    // The waterfall is cleared only when the point count or the x range changes.
    const bool gridChanged = info.nPointCount != data_.nPointCount || info.dXStart != data_.dXStart ||
                             info.dXEnd != data_.dXEnd;
    data_ = info;
    // Turning a hold off drops its buffer. A hold turned on is filled on the next layer-0 update.
    if (data_.nMinHold == 0) minHold_.clear();
    if (data_.nMaxHold == 0) maxHold_.clear();
    if (gridChanged) waterfall_.Clear();
    NoteViewChange(before);
}

void GraphInstance::SetLook(const GraphDesignInfo_t& info) {
    const ViewState before = CurrentView();
    if (info.nFirstPoint != look_.nFirstPoint || info.nLastPoint != look_.nLastPoint) waterfall_.Clear();
    look_ = info;
    NoteViewChange(before);
}

bool GraphInstance::IsIndexed() const {
    return design_.style == GraphStyle::Spectrum || design_.style == GraphStyle::Samples;
}

GraphLayer::PointKind GraphInstance::KindForStyle() const {
    switch (design_.style) {
    case GraphStyle::Power: return GraphLayer::PointKind::LevelTime;
    case GraphStyle::Track: return GraphLayer::PointKind::XYTime;
    case GraphStyle::Spectrum:
    case GraphStyle::Samples: break;
    }
    return GraphLayer::PointKind::Value;
}

bool GraphInstance::AddLayer(int layer, uint32_t argb) {
    // Layers 1 to kGraphLayerCount - 1 can be added.
    if (layer <= 0 || layer >= kGraphLayerCount) return false;  // layer 0 is the data colour
    GraphLayer& l = layers_[static_cast<std::size_t>(layer)];
    l.exists = true;
    l.argb = argb;
    return true;
}

uint32_t GraphInstance::LayerColor(int layer) const {
    if (layer == 0) return look_.crData;
    const GraphLayer& l = layers_[static_cast<std::size_t>(layer)];
    // A layer that was never added is drawn in the data colour.
    return l.exists ? l.argb : look_.crData;
}

bool GraphInstance::SetLayerData(int layer, const void* data, int count, int byteSize, bool append) {
    if (layer < 0 || layer >= kGraphLayerCount || count < 0 || byteSize < 0) return false;
    GraphLayer& l = layers_[static_cast<std::size_t>(layer)];
    // An empty write must also give byteSize 0. Replacing with nothing clears the layer, and
    // appending nothing changes nothing.
    if (count == 0) {
        if (byteSize != 0) return false;
        if (!append) ClearLayer(layer);
        return true;
    }
    // Each point gets an equal share of the bytes: 4 points in 32 bytes means 8 bytes per point,
    // while 30 bytes is refused.
    if (data == nullptr || byteSize % count != 0) return false;
    const int oldSize = l.Size();
    const int dropped = l.Store(data, count, byteSize / count, append, KindForStyle());
    if (dropped < 0) return false;
    if (layer == 0) {
        ++dataGeneration_;
        // Marks follow their data down by the number of points dropped. Example: a mark at 3 with
        // 5 points dropped falls to -2 and is unplaced.
        if (dropped > 0) ShiftMarks(dropped);
        if (IsIndexed()) UpdateHolds();
        // oldSize - dropped is the index of the first appended point.
        if (append && design_.style == GraphStyle::Power) FollowNewest(oldSize - dropped);
    }
    return true;
}

bool GraphInstance::ClearLayer(int layer) {
    if (layer < 0 || layer >= kGraphLayerCount) return false;
    layers_[static_cast<std::size_t>(layer)].Clear();
    if (layer == 0) {
        ++dataGeneration_;
        waterfall_.Clear();
        // Marks of timed points point into data that is gone.
        if (!IsIndexed()) {
            for (GraphMark& m : marks_) m.placed = false;
        }
    }
    return true;
}

void GraphInstance::UpdateHolds() {
    const std::vector<float>& y = layers_[0].Y();
    // A hold that is off is cleared. A hold whose size no longer matches the trace restarts as a
    // copy of it. Otherwise each point keeps its extreme, and a NaN hold value takes the new
    // value.
    const auto update = [&y](std::vector<float>& hold, bool on, auto pick) {
        if (!on) {
            hold.clear();
            return;
        }
        if (hold.size() != y.size()) {
            hold = y;
            return;
        }
        for (std::size_t i = 0; i < y.size(); ++i) {
            if (std::isnan(hold[i]) || pick(y[i], hold[i])) hold[i] = y[i];
        }
    };
    // Example: a max hold of 5 becomes 7 when 7 arrives, and stays 5 when 3 arrives.
    update(maxHold_, data_.nMaxHold != 0, [](float v, float h) { return v > h; });
    update(minHold_, data_.nMinHold != 0, [](float v, float h) { return v < h; });
}

void GraphInstance::ResetHolds() {
    minHold_.clear();
    maxHold_.clear();
}

void GraphInstance::FollowNewest(int appendedFrom) {
    // A live power strip keeps its newest point in view by stepping its window on.
    const GraphLayer& l = layers_[0];
    if (!l.HasTime() || appendedFrom >= l.Size()) return;
    // A unit plot is enough, since only the value mapping is used here, not pixels.
    const GraphView v = MakeView(QRectF(0, 0, 1, 1));
    const double newest = l.T().back();
    const double right = v.XOfPoint(v.last);
    if (!(v.xStep > 0.0) || newest <= right) return;
    // Example: right edge 100, newest 123, step 10 gives ceil(2.3) = 3, so both window ends
    // advance by 3 and the width is kept.
    const double steps = std::ceil((newest - right) / v.xStep);
    // A jump of more than kMaxPoints steps is not followed.
    if (!std::isfinite(steps) || steps > static_cast<double>(GraphLayer::kMaxPoints)) return;
    look_.nFirstPoint = v.first + static_cast<int>(steps);
    look_.nLastPoint = v.last + static_cast<int>(steps);
}

void GraphInstance::ShiftMarks(int dropped) {
    for (GraphMark& m : marks_) {
        if (!m.placed) continue;
        m.point -= dropped;
        if (m.point < 0) m.placed = false;
    }
}

bool GraphInstance::SetMask(const float* mask, int count) {
    // A count of 0 with a null pointer is accepted and empties the mask.
    if (count < 0 || count > GraphLayer::kMaxPoints || (count > 0 && mask == nullptr)) return false;
    mask_.assign(mask, mask + count);
    return true;
}

bool GraphInstance::SetMarkCount(int count) {
    if (count < 0 || count > kGraphMarkCount) return false;
    markCount_ = count;
    // Marks beyond the new count are unplaced. Their visibility is kept.
    for (int i = count; i < kGraphMarkCount; ++i) marks_[static_cast<std::size_t>(i)].placed = false;
    return true;
}

bool GraphInstance::SetMarkVisible(int mark, bool visible) {
    if (mark < 0 || mark >= kGraphMarkCount) return false;
    marks_[static_cast<std::size_t>(mark)].visible = visible;
    return true;
}

bool GraphInstance::SetMarkPosition(int layer, int mark, int point) {
    if (layer != 0 || mark < 0 || mark >= kGraphMarkCount || point < 0) return false;
    // An indexed graph may place a mark past the stored data, up to the design's point count. A
    // timed graph allows stored points only.
    const int limit = IsIndexed() ? std::max(layers_[0].Size(), data_.nPointCount) : layers_[0].Size();
    if (point >= limit) return false;
    PlaceMark(mark, point);
    return true;
}

void GraphInstance::PlaceMark(int mark, int point) {
    GraphMark& m = marks_[static_cast<std::size_t>(mark)];
    m.placed = true;
    m.point = point;
}

bool GraphInstance::MarkData(int layer, int mark, int item, float& out) const {
    // Reading needs a mark below markCount_, although PlaceMark accepts any index below
    // kGraphMarkCount.
    if (layer < 0 || layer >= kGraphLayerCount || mark < 0 || mark >= markCount_) return false;
    const GraphLayer& base = layers_[0];
    const GraphMark& m = marks_[static_cast<std::size_t>(mark)];
    int point = m.point;
    if (!m.placed) {
        // An unplaced mark of a timed graph reads the newest point: the live value.
        if (IsIndexed() || base.Empty()) return false;
        point = base.Size() - 1;
    }
    const GraphLayer& l = layers_[static_cast<std::size_t>(layer)];
    int at = point;
    // Other layers of a timed graph are read at the base point's time, not at its index.
    if (layer != 0 && !IsIndexed()) {
        if (point >= base.Size()) return false;
        at = l.IndexAtTime(base.T()[static_cast<std::size_t>(point)]);
    }
    if (at < 0 || at >= l.Size()) return false;
    const auto k = static_cast<std::size_t>(at);
    double value = 0;
    switch (item) {
    case kMarkX:
        if (l.HasX()) value = l.X()[k];
        else if (l.HasTime()) value = l.T()[k];
        else value = MakeView(QRectF(0, 0, 1, 1)).XOfPoint(at) * data_.dXUnit;
        break;
    case kMarkLevel: value = l.Y()[k]; break;
    case kMarkTimeMs:
        if (!l.HasTime()) return false;
        value = l.T()[k];
        break;
    default: return false;
    }
    if (!std::isfinite(value)) return false;
    out = static_cast<float>(value);
    // Checked again because a finite double can become infinite as a float.
    return std::isfinite(out);
}

bool GraphInstance::TimeMark(int mark, int ms) {
    if (mark < 0 || mark >= kGraphMarkCount || IsIndexed()) return false;
    const int at = layers_[0].IndexAtTime(ms);
    if (at < 0) return false;
    PlaceMark(mark, at);
    return true;
}

bool GraphInstance::CenterIfOutside(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const GraphView v = Layout().view;
    if (design_.style == GraphStyle::Track) {
        // Track recentres on the point and keeps its span. Example: x 50 with span 20 gives 40 to
        // 60. A zero or non-finite span falls back to the shown one.
        if (v.Contains(x, y)) return true;
        double xs = data_.dXEnd - data_.dXStart;
        double ys = data_.dYTop - data_.dYBottom;
        if (!std::isfinite(xs) || xs == 0.0) xs = v.xHi - v.xLo;
        if (!std::isfinite(ys) || ys == 0.0) ys = v.yHi - v.yLo;
        data_.dXStart = x - xs / 2.0;
        data_.dXEnd = x + xs / 2.0;
        data_.dYBottom = y - ys / 2.0;
        data_.dYTop = y + ys / 2.0;
        return true;
    }
    // Other styles recentre on x only. y is just checked for being finite.
    if (x >= v.xLo && x <= v.xHi) return true;
    const int width = v.last - v.first;
    const double centre = (x - v.x0) / v.xStep;
    if (!std::isfinite(centre)) return false;
    // Example: window 100 to 200 (width 100) over 1024 points, centre 900, gives 850 to 950. A
    // centre of 1000 clamps to 923 to 1023.
    const double first = std::clamp(centre - width / 2.0, 0.0, static_cast<double>(std::max(0, v.count - 1 - width)));
    // These writes bypass NoteViewChange, so recentring leaves no undo entry.
    look_.nFirstPoint = static_cast<int>(first);
    look_.nLastPoint = look_.nFirstPoint + width;
    return true;
}

bool GraphInstance::SetCustomText(int id, const char* text) {
    TextItem* item = Text(id);
    // Texts with placeholders cannot be replaced. Once set, an item is literal and can be replaced
    // again.
    if (item == nullptr || item->IsBound()) return false;
    const QByteArray utf8 = BoundedText(text, kMaxTextBytes).toUtf8();
    item->text.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    item->literal = true;
    return true;
}

bool GraphInstance::SetFont(const char* face, int pointSize) {
    // Reading one byte past the limit lets a face longer than 64 bytes show as n > 64.
    const std::size_t n = strnlen(face, kMaxFaceBytes + 1);
    if (n == 0 || n > kMaxFaceBytes || pointSize <= 0 || pointSize > kMaxFontPoints) return false;
    font_ = QFont(BoundedText(face, kMaxFaceBytes), pointSize);
    boldFont_ = font_;
    boldFont_.setBold(true);
    metrics_ = QFontMetricsF(font_);
    boldMetrics_ = QFontMetricsF(boldFont_);
    return true;
}

bool GraphInstance::SetMode(int mode) {
    if (mode < kMode2D || mode > kMode3D) return false;
    if (mode != mode_) {
        // A mode switch drops any drag in progress and the waterfall.
        input_.Reset();
        waterfall_.Clear();
    }
    mode_ = mode;
    return true;
}

bool GraphInstance::SetBandArea(int from, int to) {
    if (from < 0 || to < 0) return false;
    bandFrom_ = std::min(from, to);
    bandTo_ = std::max(from, to);
    bandSet_ = true;
    return true;
}

bool GraphInstance::BandArea(int& from, int& to) const {
    if (!bandSet_) return false;
    // Example: a band of 10 to 2000 over 1024 points reads back as 10 to 1023. With no count and
    // no data, both ends clamp to 0.
    const int count = data_.nPointCount > 0 ? data_.nPointCount : layers_[0].Size();
    const int top = std::max(count - 1, 0);
    from = std::min(bandFrom_, top);
    to = std::min(bandTo_, top);
    return true;
}

void GraphInstance::SetBandText(const char* text) { bandText_ = BoundedText(text, kMaxTextBytes); }

ViewState GraphInstance::CurrentView() const {
    // The point window comes from look_. The limits, x range and gap come from data_.
    return {look_.nFirstPoint, look_.nLastPoint, data_.dYBottom, data_.dYTop, data_.dXStart, data_.dXEnd, data_.dYGap};
}

void GraphInstance::ApplyView(const ViewState& v) {
    look_.nFirstPoint = v.first;
    look_.nLastPoint = v.last;
    data_.dYBottom = v.yBottom;
    data_.dYTop = v.yTop;
    data_.dYGap = v.yGap;
    // Other styles keep the x range of their data record.
    if (design_.style == GraphStyle::Track) {
        data_.dXStart = v.xStart;
        data_.dXEnd = v.xEnd;
    }
}

void GraphInstance::NoteViewChange(const ViewState& before) {
    // Undo goes back through views the user has seen: a change made while the graph's
    // window is hidden (a host resetting it on close, say) leaves nothing to undo.
    if (!canvas_ || !canvas_->isVisible()) return;
    if (SameView(before, CurrentView(), design_.style == GraphStyle::Track)) return;
    // Past kMaxUndo entries, the oldest is dropped.
    if (undo_.size() >= static_cast<std::size_t>(kMaxUndo)) undo_.erase(undo_.begin());
    undo_.push_back(before);
}

void GraphInstance::ChangeView(const ViewState& next) {
    const ViewState before = CurrentView();
    ApplyView(next);
    NoteViewChange(before);
}

bool GraphInstance::Undo() {
    if (undo_.empty()) return false;
    // Undo pushes nothing, so it cannot itself be undone.
    ApplyView(undo_.back());
    undo_.pop_back();
    waterfall_.Clear();
    return true;
}

GraphView GraphInstance::MakeView(const QRectF& plot) const {
    return GraphView::Make(design_, data_, look_, layers_[0].Size(), plot);
}

// Computed anew on each call. Input builds a fresh layout for every update.
GraphLayout GraphInstance::Layout() const { return GraphLayout::Compute(*this, size_); }

void GraphInstance::Input(int x, int y, int wheel, bool down, bool left, bool moved) {
    input_.Update(*this, Layout(), QPoint(x, y), wheel, down, left, moved);
}

void GraphInstance::DrawFrame() {
    if (size_.isEmpty()) return;
    // The image is reallocated only when the size changes.
    if (frame_.size() != size_) frame_ = QImage(size_, QImage::Format_RGB32);
    const GraphLayout layout = Layout();
    // The waterfall is updated before the frame is drawn.
    GraphRenderer::UpdateWaterfall(*this, layout);
    GraphRenderer::Draw(*this, layout, frame_, drawn_);
}

void GraphInstance::Render() {
    DrawFrame();
    // update() schedules the repaint. The canvas then copies only the area that needs it.
    if (canvas_) canvas_->update();
}

bool GraphInstance::Resize(int width, int height) {
    if (width < 0 || height < 0 || width > kMaxCanvasSide || height > kMaxCanvasSide) return false;
    const QSize size(width, height);
    if (size != size_) {
        size_ = size;
        // Dropping the frame makes the next canvas paint redraw at the new size. A zero size
        // leaves it null, which paints black.
        frame_ = QImage();
        waterfall_.Clear();
    }
    // The geometry is set on every call, even when the size is unchanged.
    if (canvas_) canvas_->setGeometry(0, 0, width, height);
    return true;
}

}  // namespace dravin
