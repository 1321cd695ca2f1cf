#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DravinGraph/DravinGraphApi.h"

namespace dravin {

// How the points of a graph are laid out.
enum class GraphStyle {
    Spectrum,  // values by index on the x grid, holds, mask, band power, waterfall
    Samples,   // values by index on the x grid (I/Q)
    Power,     // {level, ms} points placed by their time
    Track,     // {x, y, ms} points drawn as a path (GPS)
};

enum class ValueFormat { Number, Frequency, Time, Degree };
enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// One text item of a design file. Its text is a template: {x_min}, {y_gap}, {label_y}
// and the like are filled in when it is drawn; an item without placeholders is a custom
// text that the application may replace.
struct TextItem {
    int id = -1;
    std::string name;
    std::string text;
    Anchor anchor = Anchor::TopLeft;  // a point of the plot rectangle
    int dx = 0;
    int dy = 0;
    double line = 0.0;  // further offset down, in text lines
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool focusable = false;
    bool checkable = false;
    bool checked = false;
    bool visible = true;
    bool box = false;   // drawn on a backdrop
    bool bold = false;
    bool hasColor = false;
    uint32_t argb = 0;    // own colour instead of the text role
    bool trace = false;   // anchored on the trace area (differs from the plot in 3-D mode)
    bool literal = false;  // set by the application: shown as given, never expanded
    // Where a text may go when its own line is taken (further line offsets, tried in
    // order), and how much it matters when texts compete for room: of two texts that
    // cannot both be shown, the lighter one is left out.
    std::vector<double> rows;
    int weight = 1;

    bool IsBound() const { return !literal && text.find('{') != std::string::npos; }
};

inline constexpr int kMaxTextId = 63;

// Everything a design file describes: the style, the layout, the two records' starting
// values and the text items.
struct GraphDesign {
    GraphStyle style = GraphStyle::Spectrum;
    int marginLeft = 60;
    int marginTop = 26;
    int marginRight = 14;
    int marginBottom = 44;
    ValueFormat xFormat = ValueFormat::Number;
    ValueFormat yFormat = ValueFormat::Number;
    int xDivisions = 10;
    bool xTicks = true;
    bool yTicks = true;
    bool fill = false;      // shade under the layer-0 trace
    bool markTags = false;  // value tag beside each shown mark
    int marks = 1;
    uint32_t maskColor = 0xFFFF453A;
    GraphDataInfo_t data{};
    GraphDesignInfo_t look{};
    std::vector<TextItem> texts;

    const TextItem* FindText(int id) const;
    TextItem* FindText(int id);
};

// The records a design starts from before its file sets anything.
GraphDesign DefaultGraphDesign();

}  // namespace dravin
