/*
 * Supplies the records a design starts from and looks up text items by id. DefaultGraphDesign
 * zeroes both records and then sets a point count, value ranges, colours and a line width on top,
 * so any field it does not name stays zero. FindText scans the text list in order and returns the
 * first item whose id matches.
 */
#include "GraphDesign.h"

#include <cstring>

namespace dravin {

namespace {

constexpr uint32_t kDefaultBackground = 0xFF000000;
constexpr uint32_t kDefaultAxis = 0xFF7F7F7F;
constexpr uint32_t kDefaultGrid = 0xFF3C3C3C;
constexpr uint32_t kDefaultText = 0x000E7AE8;       // COLORREF
constexpr uint32_t kDefaultTextFocus = 0x00F0CAA6;  // COLORREF
constexpr uint32_t kDefaultTextSelect = 0x7FFFFFFF;
constexpr uint32_t kDefaultData = 0xAAE87A0E;
constexpr uint32_t kDefaultFade = 0xFEFFFFFF;
constexpr uint32_t kDefaultDrag = 0x7F007FFF;
constexpr uint32_t kDefaultMaxHold = 0xAA00FF00;
constexpr uint32_t kDefaultMinHold = 0xAA00FFFF;
constexpr int kDefaultPoints = 1024;

}  // namespace

// A linear scan, so when ids repeat the earlier item wins. A negative id such as the -1 an item
// starts with can still match an item whose id was never set.
const TextItem* GraphDesign::FindText(int id) const {
    for (const TextItem& item : texts) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

// Same search as the const version, but the pointer it returns points into texts and does not
// survive that vector growing.
TextItem* GraphDesign::FindText(int id) {
    for (TextItem& item : texts) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

GraphDesign DefaultGraphDesign() {
    GraphDesign d;
    GraphDataInfo_t& data = d.data;
    // Zeroing first leaves every field not set below at zero, including both hold switches, so
    // holds start off.
    std::memset(&data, 0, sizeof data);
    data.nPointCount = kDefaultPoints;
    data.nBytesPerValue = 8;
    data.nDataKind = -1;
    data.dXStart = 0.0;
    // With dXStart 0, this gives one x unit per point across all 1024 points.
    data.dXEnd = kDefaultPoints;
    data.dYBottom = -120.0;
    data.dYTop = -20.0;
    data.dXUnit = 1.0;
    data.dYGap = 10.0;

    GraphDesignInfo_t& look = d.look;
    std::memset(&look, 0, sizeof look);
    look.nFirstPoint = 0;
    // The last point is inclusive: 0 to 1023 shows all 1024 points.
    look.nLastPoint = kDefaultPoints - 1;
    look.crBackground = kDefaultBackground;
    look.crAxis = kDefaultAxis;
    look.crGrid = kDefaultGrid;
    look.crText = kDefaultText;
    look.crTextFocus = kDefaultTextFocus;
    look.crTextSelect = kDefaultTextSelect;
    look.crData = kDefaultData;
    look.crFade = kDefaultFade;
    look.crDrag = kDefaultDrag;
    look.crMaxHold = kDefaultMaxHold;
    look.crMinHold = kDefaultMinHold;
    look.fLineWidth = 1.0f;
    return d;
}

}  // namespace dravin
