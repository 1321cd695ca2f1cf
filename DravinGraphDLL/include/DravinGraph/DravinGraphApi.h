/*
 * DravinGraphDLL: public interface of the graph library.
 *
 * The library is loaded at run time (dlopen of "libDravinGraphDLL.so") and each of its
 * 34 functions is bound by name with dlsym ("DravinGraph_" + name, names below in table
 * order). Only the record types and the function-pointer types are meant to be used by
 * the application; the library itself is never linked.
 *
 * Conventions shared by every function:
 *  - The first argument is the graph instance, 0..4 (0 spectrum, 1 power, 2 GPS, 3 I,
 *    4 Q; the file utility uses 0). Any other number is refused.
 *  - Flags are 0 (false) or -1 (true). Functions return -1 when done / delivered /
 *    loaded and 0 when the call was refused (unknown instance, instance not created,
 *    null pointer, value out of range); GetFocusedTextIndex returns a text id or -1.
 *    No call crashes on bad arguments.
 *  - Every call is made on the GUI thread of the one QApplication of the process;
 *    calls from another thread are refused.
 *  - Texts are NUL-terminated 8-bit strings, read as UTF-8 (plain ASCII in practice).
 *  - The host window handle of Init is a QWidget* passed as void*. The library puts a
 *    child widget of its own over the whole host, transparent for the mouse, so the
 *    host keeps receiving mouse events and forwards them with InputUpdate in its own
 *    coordinates. The host must outlive the graph or Free the graph first; a host
 *    destroyed before Free simply takes the child with it.
 *  - Colour words: the two text roles (crText, crTextFocus) are Windows COLORREF
 *    0x00BBGGRR drawn opaque (top byte ignored); every other colour (the seven other
 *    roles, the hold colours and the layer colours of AddNewLayer) is 0xAARRGGBB.
 */
#ifndef DRAVIN_GRAPH_API_H
#define DRAVIN_GRAPH_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)

/* Data set-up of one graph (144 bytes): what the points are and where they are drawn. */
typedef struct GraphDataInfo_t {
    int32_t nPointCount;      /*   0: points of the x grid: point i at x start + i x (end - start) / (count - 1),
                                     for the power graph / count (one point per time slot) */
    int32_t nBytesPerValue;   /*   4: 8 double, 2 int16 (informational; SetData gives the size) */
    int32_t nDataKind;        /*   8: -1 spectrum, 0 I/Q samples */
    int32_t nReserved12[2];   /*  12 */
    double dXStart;           /*  20: x of point 0, in axis units (Hz / x unit) */
    double dXEnd;             /*  28 */
    double dYBottom;          /*  36: level axis bottom */
    double dYTop;             /*  44: level axis top */
    double dXUnit;            /*  52: physical value of one axis unit (Hz for the spectrum, us per point for I/Q) */
    double dYGap;             /*  60: level grid step; one wheel step of a level limit */
    int32_t nReserved68;      /*  68 */
    int32_t nMinHold;         /*  72: flag, min-hold trace on */
    int32_t nMaxHold;         /*  76: flag, max-hold trace on */
    uint8_t reserved80[64];   /*  80..143 */
} GraphDataInfo_t;

/* Look of one graph (384 bytes). */
typedef struct GraphDesignInfo_t {
    int32_t nFirstPoint;      /*   0: first shown point (the zoom window) */
    int32_t nLastPoint;       /*   4: last shown point */
    uint8_t reserved8[28];    /*   8 */
    uint32_t crBackground;    /*  36: ARGB */
    uint32_t crAxis;          /*  40: ARGB, plot frame */
    uint32_t crGrid;          /*  44: ARGB */
    uint32_t crText;          /*  48: COLORREF, axis and item texts */
    uint32_t crTextFocus;     /*  52: COLORREF, focused text, marks */
    uint32_t crTextSelect;    /*  56: ARGB, backdrop of the focused text */
    uint32_t crData;          /*  60: ARGB, layer 0 */
    uint32_t crFade;          /*  64: ARGB, hot end of the 3-D (waterfall) colour scale */
    uint32_t crDrag;          /*  68: ARGB, zoom rectangle and band-power block */
    uint8_t reserved72[4];    /*  72 */
    char szLabelX[32];        /*  76: x unit (GPS: " E " / " W ") */
    char szLabelY[32];        /* 108: level unit ("dBm"; GPS: " N " / " S ") */
    char szLabel3[32];        /* 140: x axis title */
    char szLabel4[32];        /* 172: relative unit ("dB") */
    uint8_t reserved204[28];  /* 204 */
    float fLineWidth;         /* 232: trace width in pixels */
    uint8_t reserved236[24];  /* 236 */
    int32_t nTimeAxis;        /* 260: 1 = x values are milliseconds, labelled as a clock */
    uint8_t reserved264[28];  /* 264 */
    uint32_t crMinHold;       /* 292: ARGB */
    uint32_t crMaxHold;       /* 296: ARGB */
    uint8_t reserved300[84];  /* 300..383 */
} GraphDesignInfo_t;

#pragma pack(pop)

/* The 34 functions in table order. Power points are {float level, int32 ms} (8 bytes),
 * GPS points {float x, float y, int32 ms} (12 bytes); spectrum and I/Q values are
 * double, float or int16, told apart by byte size / count. SetData copies the data. */
typedef int32_t (*PFN_DravinGraph_Init)(int32_t g, void* host, int32_t width, int32_t height);
typedef int32_t (*PFN_DravinGraph_Free)(int32_t g);
typedef int32_t (*PFN_DravinGraph_Resize)(int32_t g, int32_t width, int32_t height);
typedef int32_t (*PFN_DravinGraph_LoadInfoFromFile)(int32_t g, const char* file);
typedef int32_t (*PFN_DravinGraph_GetDataInfo)(int32_t g, GraphDataInfo_t* info);
typedef int32_t (*PFN_DravinGraph_SetDataInfo)(int32_t g, const GraphDataInfo_t* info);
typedef int32_t (*PFN_DravinGraph_AddNewLayer)(int32_t g, int32_t layer, uint32_t argb);
typedef int32_t (*PFN_DravinGraph_SetData)(int32_t g, int32_t layer, const void* data, int32_t count,
                                           int32_t byteSize, int32_t append);
typedef int32_t (*PFN_DravinGraph_ClearData)(int32_t g, int32_t layer);
typedef int32_t (*PFN_DravinGraph_IfOutThenToCenter)(int32_t g, float x, float y);
typedef int32_t (*PFN_DravinGraph_TimeMark)(int32_t g, int32_t mark, int32_t ms);
typedef int32_t (*PFN_DravinGraph_GetDesignInfo)(int32_t g, GraphDesignInfo_t* info);
typedef int32_t (*PFN_DravinGraph_SetDesignInfo)(int32_t g, const GraphDesignInfo_t* info);
typedef int32_t (*PFN_DravinGraph_SetMode)(int32_t g, int32_t mode);
typedef int32_t (*PFN_DravinGraph_SetMarkCount)(int32_t g, int32_t count);
typedef int32_t (*PFN_DravinGraph_InputUpdate)(int32_t g, int32_t x, int32_t y, int32_t wheelNotches,
                                               int32_t buttonDown, int32_t leftButton, int32_t moved);
/* mark counts from 1 here (1 = the first mark, the power graph's play-position mark),
 * as the application numbers it; the other mark functions count from 0. */
typedef int32_t (*PFN_DravinGraph_SetMarkVisible)(int32_t g, int32_t mark, int32_t flag);
typedef int32_t (*PFN_DravinGraph_SetMarkPosition)(int32_t g, int32_t layer, int32_t mark, int32_t position);
/* item 0 x (spectrum: Hz), 1 level, 2 time in ms (power and GPS only) */
typedef int32_t (*PFN_DravinGraph_GetMarkData)(int32_t g, int32_t layer, int32_t mark, int32_t item, float* out);
typedef int32_t (*PFN_DravinGraph_GetFocusedTextIndex)(int32_t g);
typedef int32_t (*PFN_DravinGraph_SetCustomText)(int32_t g, int32_t id, const char* text);
typedef int32_t (*PFN_DravinGraph_GetCustomTextChecked)(int32_t g, int32_t id, int32_t* flag);
typedef int32_t (*PFN_DravinGraph_SetCustomTextChecked)(int32_t g, int32_t id, int32_t flag);
typedef int32_t (*PFN_DravinGraph_GetCustomTextVisible)(int32_t g, int32_t id, int32_t* flag);
typedef int32_t (*PFN_DravinGraph_SetCustomTextVisible)(int32_t g, int32_t id, int32_t flag);
typedef int32_t (*PFN_DravinGraph_SetTextFont)(int32_t g, const char* face, int32_t pointSize);
typedef int32_t (*PFN_DravinGraph_GetBandPowerArea)(int32_t g, int32_t* from, int32_t* to);
typedef int32_t (*PFN_DravinGraph_SetBandPowerArea)(int32_t g, int32_t from, int32_t to);
typedef int32_t (*PFN_DravinGraph_SetBandPowerText)(int32_t g, const char* text);
typedef int32_t (*PFN_DravinGraph_SetMaskLayer)(int32_t g, const float* mask, int32_t count);
typedef int32_t (*PFN_DravinGraph_SetMaskLayerVisible)(int32_t g, int32_t flag);
typedef int32_t (*PFN_DravinGraph_Undo)(int32_t g);
typedef int32_t (*PFN_DravinGraph_Render)(int32_t g, float seconds);
typedef int32_t (*PFN_DravinGraph_MinMaxHoldInit)(int32_t g, int32_t layer);

/* Not one of the 34 and never bound by the programs: a look into the last frame drawn,
 * for tests of the layout. "DravinGraphTest_GetDrawnTexts" fills up to max records with
 * the texts that frame drew, in drawing order, and returns how many it drew (which may
 * be more than max), or -1 for an unknown instance or a call off the GUI thread. */
typedef struct DravinGraphDrawnText_t {
    int32_t nKind;    /* 0 a text item, 1 an x axis label, 2 a level axis label, 3 the band-power text */
    int32_t nId;      /* the text id of an item, else -1 */
    float fLeft;      /* what the text covers, in canvas pixels */
    float fTop;
    float fWidth;
    float fHeight;
    char szText[64];  /* UTF-8, cut to fit */
} DravinGraphDrawnText_t;
typedef int32_t (*PFN_DravinGraphTest_GetDrawnTexts)(int32_t g, DravinGraphDrawnText_t* out, int32_t max);

#ifdef __cplusplus
}  /* extern "C" */

#include <cstddef>

static_assert(sizeof(GraphDataInfo_t) == 144);
static_assert(offsetof(GraphDataInfo_t, nPointCount) == 0);
static_assert(offsetof(GraphDataInfo_t, nBytesPerValue) == 4);
static_assert(offsetof(GraphDataInfo_t, nDataKind) == 8);
static_assert(offsetof(GraphDataInfo_t, dXStart) == 20);
static_assert(offsetof(GraphDataInfo_t, dXEnd) == 28);
static_assert(offsetof(GraphDataInfo_t, dYBottom) == 36);
static_assert(offsetof(GraphDataInfo_t, dYTop) == 44);
static_assert(offsetof(GraphDataInfo_t, dXUnit) == 52);
static_assert(offsetof(GraphDataInfo_t, dYGap) == 60);
static_assert(offsetof(GraphDataInfo_t, nMinHold) == 72);
static_assert(offsetof(GraphDataInfo_t, nMaxHold) == 76);

static_assert(sizeof(GraphDesignInfo_t) == 384);
static_assert(offsetof(GraphDesignInfo_t, nFirstPoint) == 0);
static_assert(offsetof(GraphDesignInfo_t, nLastPoint) == 4);
static_assert(offsetof(GraphDesignInfo_t, crBackground) == 36);
static_assert(offsetof(GraphDesignInfo_t, crText) == 48);
static_assert(offsetof(GraphDesignInfo_t, crDrag) == 68);
static_assert(offsetof(GraphDesignInfo_t, szLabelX) == 76);
static_assert(offsetof(GraphDesignInfo_t, szLabelY) == 108);
static_assert(offsetof(GraphDesignInfo_t, szLabel3) == 140);
static_assert(offsetof(GraphDesignInfo_t, szLabel4) == 172);
static_assert(offsetof(GraphDesignInfo_t, fLineWidth) == 232);
static_assert(offsetof(GraphDesignInfo_t, nTimeAxis) == 260);
static_assert(offsetof(GraphDesignInfo_t, crMinHold) == 292);
static_assert(offsetof(GraphDesignInfo_t, crMaxHold) == 296);

namespace dravin {

inline constexpr const char* kGraphLibraryFile = "libDravinGraphDLL.so";
inline constexpr const char* kGraphExportPrefix = "DravinGraph_";
inline constexpr int kGraphFunctionCount = 34;
/* Export names without the prefix, in table order. */
inline constexpr const char* kGraphFunctionNames[kGraphFunctionCount] = {
    "Init", "Free", "Resize", "LoadInfoFromFile", "GetDataInfo", "SetDataInfo", "AddNewLayer",
    "SetData", "ClearData", "IfOutThenToCenter", "TimeMark", "GetDesignInfo", "SetDesignInfo",
    "SetMode", "SetMarkCount", "InputUpdate", "SetMarkVisible", "SetMarkPosition", "GetMarkData",
    "GetFocusedTextIndex", "SetCustomText", "GetCustomTextChecked", "SetCustomTextChecked",
    "GetCustomTextVisible", "SetCustomTextVisible", "SetTextFont", "GetBandPowerArea",
    "SetBandPowerArea", "SetBandPowerText", "SetMaskLayer", "SetMaskLayerVisible", "Undo", "Render",
    "MinMaxHoldInit"};

inline constexpr int32_t kGraphTrue = -1;
inline constexpr int32_t kGraphFalse = 0;
inline constexpr int kGraphInstanceCount = 5;
inline constexpr int kGraphLayerCount = 4;
inline constexpr int kGraphMarkCount = 4;

enum GraphId : int32_t { kGraphSpectrum = 0, kGraphPower = 1, kGraphGps = 2, kGraphI = 3, kGraphQ = 4 };
enum GraphMode : int32_t { kMode2D = 0, kModeZoom = 1, kModeMarker = 2, kModeBandPower = 3, kMode3D = 4 };
enum GraphMarkItem : int32_t { kMarkX = 0, kMarkLevel = 1, kMarkTimeMs = 2 };

/* Text ids of the shipped design files. */
enum GraphTextId : int32_t {
    kTextXMin = 0, kTextXMax = 1, kTextYMin = 2, kTextYMax = 3, kTextCenterFrequency = 4,
    kTextXGap = 5, kTextRecordBw = 6, kTextYCenter = 7, kTextYGap = 8, kTextLevel = 9,
    kTextPreAmp = 10, kTextMarker1 = 11, kTextMarker4 = 14, kTextStatus = 15
};

/* Point records of the power and GPS graphs as SetData takes them. */
#pragma pack(push, 4)
struct PowerPoint {
    float level;
    int32_t ms;
};
struct GpsPoint {
    float x;
    float y;
    int32_t ms;
};
#pragma pack(pop)
static_assert(sizeof(PowerPoint) == 8);
static_assert(sizeof(GpsPoint) == 12);

}  // namespace dravin
#endif /* __cplusplus */

#endif /* DRAVIN_GRAPH_API_H */
