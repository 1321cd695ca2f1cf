#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "GraphDesign.h"
#include "GraphInput.h"
#include "GraphLayer.h"
#include "GraphRenderer.h"
#include "GraphView.h"
#include "WaterfallHistory.h"

class QWidget;

namespace dravin {

class GraphCanvas;
class GraphLayout;

struct GraphMark {
    bool placed = false;
    bool visible = true;
    int point = 0;  // index into layer 0
};

// What Undo brings back: the shown window and the level axis with its grid step (and,
// for a track, its x range). Centre frequency and span stay with the caller, so an undo never labels
// the data with a frequency the receiver is not tuned to.
struct ViewState {
    int32_t first = 0;
    int32_t last = 0;
    double yBottom = 0;
    double yTop = 0;
    double xStart = 0;
    double xEnd = 0;
    double yGap = 0;
};

// One graph: its records, design, layers, marks and texts, and the child widget it draws
// into. Every exported function works on one of these.
class GraphInstance {
public:
    static constexpr int kMaxUndo = 64;
    static constexpr int kMaxFontPoints = 72;

    GraphInstance(int index, QWidget* host, int width, int height);
    ~GraphInstance();
    GraphInstance(const GraphInstance&) = delete;
    GraphInstance& operator=(const GraphInstance&) = delete;

    int Index() const { return index_; }

    // Design and records.
    bool LoadDesignFile(const char* file);
    void ApplyDesign(const GraphDesign& design);
    const GraphDesign& Design() const { return design_; }
    const GraphDataInfo_t& DataInfo() const { return data_; }
    const GraphDesignInfo_t& Look() const { return look_; }
    void SetDataInfo(const GraphDataInfo_t& info);
    void SetLook(const GraphDesignInfo_t& info);

    // Layers, holds and mask.
    bool AddLayer(int layer, uint32_t argb);
    bool SetLayerData(int layer, const void* data, int count, int byteSize, bool append);
    bool ClearLayer(int layer);
    const GraphLayer& Layer(int layer) const { return layers_[static_cast<std::size_t>(layer)]; }
    uint32_t LayerColor(int layer) const;
    uint64_t DataGeneration() const { return dataGeneration_; }
    void ResetHolds();
    const std::vector<float>& MinHold() const { return minHold_; }
    const std::vector<float>& MaxHold() const { return maxHold_; }
    bool SetMask(const float* mask, int count);
    void SetMaskVisible(bool visible) { maskVisible_ = visible; }
    bool MaskVisible() const { return maskVisible_; }
    const std::vector<float>& Mask() const { return mask_; }

    // Marks. Mark numbers count from 0.
    bool SetMarkCount(int count);
    int MarkCount() const { return markCount_; }
    bool SetMarkVisible(int mark, bool visible);
    bool SetMarkPosition(int layer, int mark, int point);
    bool MarkData(int layer, int mark, int item, float& out) const;
    bool TimeMark(int mark, int ms);
    const GraphMark& Mark(int mark) const { return marks_[static_cast<std::size_t>(mark)]; }
    void PlaceMark(int mark, int point);
    bool CenterIfOutside(double x, double y);

    // Texts and font.
    TextItem* Text(int id) { return design_.FindText(id); }
    const TextItem* Text(int id) const { return design_.FindText(id); }
    bool SetCustomText(int id, const char* text);
    bool SetFont(const char* face, int pointSize);
    const QFont& Font(bool bold) const { return bold ? boldFont_ : font_; }
    const QFontMetricsF& Metrics(bool bold) const { return bold ? boldMetrics_ : metrics_; }

    // Mode and band power.
    bool SetMode(int mode);
    int Mode() const { return mode_; }
    bool SetBandArea(int from, int to);
    bool BandArea(int& from, int& to) const;
    void SetBandText(const char* text);
    const QString& BandText() const { return bandText_; }

    // View and undo.
    ViewState CurrentView() const;
    // Applies a view from the graph's own interaction and remembers the old one.
    void ChangeView(const ViewState& next);
    bool Undo();
    GraphView MakeView(const QRectF& plot) const;

    // Input, layout and drawing.
    void Input(int x, int y, int wheel, bool down, bool left, bool moved);
    int FocusedText() const { return input_.Focused(); }
    const GraphInput& InputState() const { return input_; }
    GraphLayout Layout() const;
    WaterfallHistory& Waterfall() { return waterfall_; }
    const WaterfallHistory& Waterfall() const { return waterfall_; }
    // Draws the frame image; Render also asks the canvas to show it.
    void DrawFrame();
    void Render();
    bool Resize(int width, int height);
    QSize CanvasSize() const { return size_; }
    const QImage& Frame() const { return frame_; }
    // The texts of the last frame drawn, where they went.
    const std::vector<DrawnText>& DrawnTexts() const { return drawn_; }

private:
    bool IsIndexed() const;
    GraphLayer::PointKind KindForStyle() const;
    void NoteViewChange(const ViewState& before);
    void ApplyView(const ViewState& v);
    void UpdateHolds();
    void FollowNewest(int appendedFrom);
    void ShiftMarks(int dropped);

    int index_;
    QPointer<GraphCanvas> canvas_;
    QSize size_;
    QImage frame_;
    std::vector<DrawnText> drawn_;
    GraphDesign design_;
    GraphDataInfo_t data_{};
    GraphDesignInfo_t look_{};
    std::array<GraphLayer, kGraphLayerCount> layers_;
    uint64_t dataGeneration_ = 0;
    std::vector<float> minHold_;
    std::vector<float> maxHold_;
    std::vector<float> mask_;
    bool maskVisible_ = false;
    std::array<GraphMark, kGraphMarkCount> marks_;
    int markCount_ = 1;
    int mode_ = 0;
    bool bandSet_ = false;
    int bandFrom_ = 0;
    int bandTo_ = 0;
    QString bandText_;
    std::vector<ViewState> undo_;
    GraphInput input_;
    WaterfallHistory waterfall_;
    QFont font_;
    QFont boldFont_;
    QFontMetricsF metrics_;
    QFontMetricsF boldMetrics_;
};

}  // namespace dravin
