/*
 * Loads the graph library at run time and keeps one function pointer per exported function. Bind
 * first calls Free, opens the file only by absolute path, then looks each function up in table
 * order, reporting every failure through the caller's callback. Free clears the table before
 * closing the handle. The wrappers forward their arguments to the bound pointer or, when it is
 * null, return kGraphFalse without calling anything, and CanCreateGraphs tells callers whether
 * Init and Free are both present.
 */
#include "CDravinGraphBinding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <string_view>

namespace qrex {
namespace {

// The texts a missing function is reported with come in three forms.
QString MissingText(std::string_view name) {
    // Names in this list are reported as "m_pfn…_Name is NULL" and names in the next as "pfn…_Name
    // NULL"; every other name, such as Resize, is reported as "m_pfn…_Name NULL".
    static constexpr std::string_view kIsNullForm[] = {
        "Init", "Free", "GetDataInfo", "IfOutThenToCenter", "GetDesignInfo", "SetDesignInfo"};
    static constexpr std::string_view kShortForm[] = {"LoadInfoFromFile", "SetDataInfo"};
    // The length is passed explicitly because a string_view need not end in a null character.
    const QString n = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    for (std::string_view s : kIsNullForm) {
        if (s == name) return QStringLiteral("m_pfnDravinGraph_%1 is NULL").arg(n);
    }
    for (std::string_view s : kShortForm) {
        if (s == name) return QStringLiteral("pfnDravinGraph_%1 NULL").arg(n);
    }
    return QStringLiteral("m_pfnDravinGraph_%1 NULL").arg(n);
}

}  // namespace

CDravinGraphBinding::~CDravinGraphBinding() { Free(); }

// The file name is joined to the executable's folder, so the result does not depend on the working
// directory.
QString CDravinGraphBinding::DefaultLibraryPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(dravin::kGraphLibraryFile));
}

template <typename F>
void CDravinGraphBinding::Lookup(F& fn, int index, const Report& report) {
    // The symbol looked up is the export prefix followed by the table name at index, so index must
    // equal fn's position in the name table.
    const std::string name = std::string(dravin::kGraphExportPrefix) + dravin::kGraphFunctionNames[index];
    // A failed lookup stores null, so an entry never keeps a pointer from an earlier binding.
    fn = reinterpret_cast<F>(dlsym(mh_Module, name.c_str()));
    // The report callback is optional and is invoked only when it holds a target; it gets the bare
    // table name, not the prefixed symbol.
    if (fn == nullptr && report) report(MissingText(dravin::kGraphFunctionNames[index]));
}

void CDravinGraphBinding::Bind(const QString& libraryPath, const Report& report) {
    // Freeing first drops any earlier library and clears every pointer, so a failed Bind leaves
    // the object unloaded rather than still bound to the old file.
    Free();
    // Only a full path: a bare name would let dlopen search the library path.
    if (QDir::isAbsolutePath(libraryPath)) {
        // RTLD_NOW resolves the library's own undefined symbols at open, so a broken library fails
        // here; RTLD_LOCAL keeps its symbols from resolving symbols of libraries loaded later.
        mh_Module = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    }
    // A relative path never reaches dlopen and also ends here, with one report and no lookups,
    // leaving every pointer null.
    if (mh_Module == nullptr) {
        if (report) report(QStringLiteral("mh_Module is NULL"));
        return;
    }
    // The index rises by one per call, from 0 for Init to 33 for MinMaxHoldInit; moving or adding
    // a line without the same change to the name table pairs a pointer with another function's
    // symbol.
    int i = 0;
    Lookup(m_pfnDravinGraph_Init, i++, report);
    Lookup(m_pfnDravinGraph_Free, i++, report);
    Lookup(m_pfnDravinGraph_Resize, i++, report);
    Lookup(m_pfnDravinGraph_LoadInfoFromFile, i++, report);
    Lookup(m_pfnDravinGraph_GetDataInfo, i++, report);
    Lookup(m_pfnDravinGraph_SetDataInfo, i++, report);
    Lookup(m_pfnDravinGraph_AddNewLayer, i++, report);
    Lookup(m_pfnDravinGraph_SetData, i++, report);
    Lookup(m_pfnDravinGraph_ClearData, i++, report);
    Lookup(m_pfnDravinGraph_IfOutThenToCenter, i++, report);
    Lookup(m_pfnDravinGraph_TimeMark, i++, report);
    Lookup(m_pfnDravinGraph_GetDesignInfo, i++, report);
    Lookup(m_pfnDravinGraph_SetDesignInfo, i++, report);
    Lookup(m_pfnDravinGraph_SetMode, i++, report);
    Lookup(m_pfnDravinGraph_SetMarkCount, i++, report);
    Lookup(m_pfnDravinGraph_InputUpdate, i++, report);
    Lookup(m_pfnDravinGraph_SetMarkVisible, i++, report);
    Lookup(m_pfnDravinGraph_SetMarkPosition, i++, report);
    Lookup(m_pfnDravinGraph_GetMarkData, i++, report);
    Lookup(m_pfnDravinGraph_GetFocusedTextIndex, i++, report);
    Lookup(m_pfnDravinGraph_SetCustomText, i++, report);
    Lookup(m_pfnDravinGraph_GetCustomTextChecked, i++, report);
    Lookup(m_pfnDravinGraph_SetCustomTextChecked, i++, report);
    Lookup(m_pfnDravinGraph_GetCustomTextVisible, i++, report);
    Lookup(m_pfnDravinGraph_SetCustomTextVisible, i++, report);
    Lookup(m_pfnDravinGraph_SetTextFont, i++, report);
    Lookup(m_pfnDravinGraph_GetBandPowerArea, i++, report);
    Lookup(m_pfnDravinGraph_SetBandPowerArea, i++, report);
    Lookup(m_pfnDravinGraph_SetBandPowerText, i++, report);
    Lookup(m_pfnDravinGraph_SetMaskLayer, i++, report);
    Lookup(m_pfnDravinGraph_SetMaskLayerVisible, i++, report);
    Lookup(m_pfnDravinGraph_Undo, i++, report);
    Lookup(m_pfnDravinGraph_Render, i++, report);
    Lookup(m_pfnDravinGraph_MinMaxHoldInit, i++, report);
}

// Every entry is set to null, one for one with the header's list; an entry left out would keep
// pointing into the closed library.
void CDravinGraphBinding::ClearTable() {
    m_pfnDravinGraph_Init = nullptr;
    m_pfnDravinGraph_Free = nullptr;
    m_pfnDravinGraph_Resize = nullptr;
    m_pfnDravinGraph_LoadInfoFromFile = nullptr;
    m_pfnDravinGraph_GetDataInfo = nullptr;
    m_pfnDravinGraph_SetDataInfo = nullptr;
    m_pfnDravinGraph_AddNewLayer = nullptr;
    m_pfnDravinGraph_SetData = nullptr;
    m_pfnDravinGraph_ClearData = nullptr;
    m_pfnDravinGraph_IfOutThenToCenter = nullptr;
    m_pfnDravinGraph_TimeMark = nullptr;
    m_pfnDravinGraph_GetDesignInfo = nullptr;
    m_pfnDravinGraph_SetDesignInfo = nullptr;
    m_pfnDravinGraph_SetMode = nullptr;
    m_pfnDravinGraph_SetMarkCount = nullptr;
    m_pfnDravinGraph_InputUpdate = nullptr;
    m_pfnDravinGraph_SetMarkVisible = nullptr;
    m_pfnDravinGraph_SetMarkPosition = nullptr;
    m_pfnDravinGraph_GetMarkData = nullptr;
    m_pfnDravinGraph_GetFocusedTextIndex = nullptr;
    m_pfnDravinGraph_SetCustomText = nullptr;
    m_pfnDravinGraph_GetCustomTextChecked = nullptr;
    m_pfnDravinGraph_SetCustomTextChecked = nullptr;
    m_pfnDravinGraph_GetCustomTextVisible = nullptr;
    m_pfnDravinGraph_SetCustomTextVisible = nullptr;
    m_pfnDravinGraph_SetTextFont = nullptr;
    m_pfnDravinGraph_GetBandPowerArea = nullptr;
    m_pfnDravinGraph_SetBandPowerArea = nullptr;
    m_pfnDravinGraph_SetBandPowerText = nullptr;
    m_pfnDravinGraph_SetMaskLayer = nullptr;
    m_pfnDravinGraph_SetMaskLayerVisible = nullptr;
    m_pfnDravinGraph_Undo = nullptr;
    m_pfnDravinGraph_Render = nullptr;
    m_pfnDravinGraph_MinMaxHoldInit = nullptr;
}

void CDravinGraphBinding::Free() {
    // The table is cleared before dlclose so that no pointer outlives the mapping; a second call
    // finds mh_Module null and only clears again, which lets both the destructor and Bind call it.
    ClearTable();
    if (mh_Module != nullptr) {
        dlclose(mh_Module);
        mh_Module = nullptr;
    }
}

// Each wrapper calls through the table only when the entry is bound.
#define QR_GRAPH_CALL(fn, ...) return (fn) != nullptr ? (fn)(__VA_ARGS__) : dravin::kGraphFalse

int32_t CDravinGraphBinding::Init(int32_t g, void* host, int32_t w, int32_t h) const {
    // The macro supplies the whole body, including the return: a bound pointer gets the arguments
    // unchanged and its result comes back, while a null one yields kGraphFalse.
    QR_GRAPH_CALL(m_pfnDravinGraph_Init, g, host, w, h);
}
// Releases one graph through the library's Free entry; this is distinct from this class's Free,
// which closes the library itself.
int32_t CDravinGraphBinding::FreeGraph(int32_t g) const { QR_GRAPH_CALL(m_pfnDravinGraph_Free, g); }
int32_t CDravinGraphBinding::Resize(int32_t g, int32_t w, int32_t h) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_Resize, g, w, h);
}
int32_t CDravinGraphBinding::LoadInfoFromFile(int32_t g, const char* file) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_LoadInfoFromFile, g, file);
}
int32_t CDravinGraphBinding::GetDataInfo(int32_t g, GraphDataInfo_t* info) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_GetDataInfo, g, info);
}
int32_t CDravinGraphBinding::SetDataInfo(int32_t g, const GraphDataInfo_t* info) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetDataInfo, g, info);
}
int32_t CDravinGraphBinding::AddNewLayer(int32_t g, int32_t layer, uint32_t argb) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_AddNewLayer, g, layer, argb);
}
int32_t CDravinGraphBinding::SetData(int32_t g, int32_t layer, const void* data, int32_t count, int32_t bytes,
                                     int32_t append) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetData, g, layer, data, count, bytes, append);
}
int32_t CDravinGraphBinding::ClearData(int32_t g, int32_t layer) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_ClearData, g, layer);
}
int32_t CDravinGraphBinding::IfOutThenToCenter(int32_t g, float x, float y) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_IfOutThenToCenter, g, x, y);
}
int32_t CDravinGraphBinding::TimeMark(int32_t g, int32_t mark, int32_t ms) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_TimeMark, g, mark, ms);
}
int32_t CDravinGraphBinding::GetDesignInfo(int32_t g, GraphDesignInfo_t* info) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_GetDesignInfo, g, info);
}
int32_t CDravinGraphBinding::SetDesignInfo(int32_t g, const GraphDesignInfo_t* info) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetDesignInfo, g, info);
}
int32_t CDravinGraphBinding::SetMode(int32_t g, int32_t mode) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetMode, g, mode);
}
int32_t CDravinGraphBinding::SetMarkCount(int32_t g, int32_t count) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetMarkCount, g, count);
}
int32_t CDravinGraphBinding::InputUpdate(int32_t g, int32_t x, int32_t y, int32_t wheel, int32_t down, int32_t left,
                                         int32_t moved) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_InputUpdate, g, x, y, wheel, down, left, moved);
}
int32_t CDravinGraphBinding::SetMarkVisible(int32_t g, int32_t mark, int32_t flag) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetMarkVisible, g, mark, flag);
}
int32_t CDravinGraphBinding::SetMarkPosition(int32_t g, int32_t layer, int32_t mark, int32_t position) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetMarkPosition, g, layer, mark, position);
}
int32_t CDravinGraphBinding::GetMarkData(int32_t g, int32_t layer, int32_t mark, int32_t item, float* out) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_GetMarkData, g, layer, mark, item, out);
}
int32_t CDravinGraphBinding::GetFocusedTextIndex(int32_t g) const {
    // Written out rather than through the macro because the missing case answers -1, the header's
    // no-focus value, instead of the kGraphFalse the other wrappers return.
    return m_pfnDravinGraph_GetFocusedTextIndex != nullptr ? m_pfnDravinGraph_GetFocusedTextIndex(g) : -1;
}
int32_t CDravinGraphBinding::SetCustomText(int32_t g, int32_t id, const char* text) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetCustomText, g, id, text);
}
int32_t CDravinGraphBinding::GetCustomTextChecked(int32_t g, int32_t id, int32_t* flag) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_GetCustomTextChecked, g, id, flag);
}
int32_t CDravinGraphBinding::SetCustomTextChecked(int32_t g, int32_t id, int32_t flag) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetCustomTextChecked, g, id, flag);
}
int32_t CDravinGraphBinding::GetCustomTextVisible(int32_t g, int32_t id, int32_t* flag) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_GetCustomTextVisible, g, id, flag);
}
int32_t CDravinGraphBinding::SetCustomTextVisible(int32_t g, int32_t id, int32_t flag) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetCustomTextVisible, g, id, flag);
}
int32_t CDravinGraphBinding::SetTextFont(int32_t g, const char* face, int32_t size) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetTextFont, g, face, size);
}
int32_t CDravinGraphBinding::GetBandPowerArea(int32_t g, int32_t* from, int32_t* to) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_GetBandPowerArea, g, from, to);
}
int32_t CDravinGraphBinding::SetBandPowerArea(int32_t g, int32_t from, int32_t to) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetBandPowerArea, g, from, to);
}
int32_t CDravinGraphBinding::SetBandPowerText(int32_t g, const char* text) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetBandPowerText, g, text);
}
int32_t CDravinGraphBinding::SetMaskLayer(int32_t g, const float* mask, int32_t count) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetMaskLayer, g, mask, count);
}
int32_t CDravinGraphBinding::SetMaskLayerVisible(int32_t g, int32_t flag) const {
    QR_GRAPH_CALL(m_pfnDravinGraph_SetMaskLayerVisible, g, flag);
}
int32_t CDravinGraphBinding::Undo(int32_t g) const { QR_GRAPH_CALL(m_pfnDravinGraph_Undo, g); }
int32_t CDravinGraphBinding::Render(int32_t g, float seconds) const {
    // The time is passed on as float seconds, as received; like the other wrappers, this one gives
    // kGraphFalse when Render is missing.
    QR_GRAPH_CALL(m_pfnDravinGraph_Render, g, seconds);
}
int32_t CDravinGraphBinding::MinMaxHoldInit(int32_t g, int32_t layer) const {
    // The last entry of the table, bound at index 33 by Bind.
    QR_GRAPH_CALL(m_pfnDravinGraph_MinMaxHoldInit, g, layer);
}

#undef QR_GRAPH_CALL

}  // namespace qrex
