// The 34 exported functions. Each one checks the instance number, the thread and its
// pointers, then hands the call to the graph instance; a refused call returns 0.

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <array>
#include <cstring>
#include <memory>
#include <type_traits>

#include "DravinGraph/DravinGraphApi.h"
#include "GraphInstance.h"

// extern "C" keeps the exported names unmangled. Default visibility exports them even when the
// library hides its symbols by default.
#define DRAVIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using dravin::GraphInstance;

// Most calls return one of these two API values. GetFocusedTextIndex and the drawn-text test call
// return counts or indices instead.
constexpr int32_t kDone = dravin::kGraphTrue;
constexpr int32_t kRefused = dravin::kGraphFalse;
// The upper bound on each side passed to Init. Zero is allowed.
constexpr int32_t kMaxSide = 16384;

using InstanceTable = std::array<std::unique_ptr<GraphInstance>, dravin::kGraphInstanceCount>;

// Made on first use and never destroyed: graphs hold widgets, which must not be torn
// down by static destructors after the application object is gone.
InstanceTable& Instances() {
    // A function-local static is initialised once, on the first call.
    static auto* table = new InstanceTable();
    return *table;
}

// This is false until the application object exists, so every export is refused before then, as it
// is from any other thread.
bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Indices run from 0 to kGraphInstanceCount - 1, matching the table size.
bool ValidIndex(int32_t g) { return g >= 0 && g < dravin::kGraphInstanceCount; }

// Returns null for an index out of range, a call off the GUI thread, or a slot that was never
// initialised or has been freed.
GraphInstance* Find(int32_t g) {
    if (!ValidIndex(g) || !OnGuiThread()) return nullptr;
    return Instances()[static_cast<std::size_t>(g)].get();
}

// Turns a bool into the API's done or refused code.
int32_t Result(bool ok) { return ok ? kDone : kRefused; }

// The host handle is a QWidget* of this process; anything that is not a live widget is
// refused rather than dereferenced.
QWidget* LiveWidget(void* host) {
    // Widgets need a QApplication, not just a QCoreApplication. The host pointer is only compared
    // with each live widget's address and never dereferenced, so the cost grows with the number of
    // widgets.
    if (host == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w == host) return w;
    }
    return nullptr;
}

}  // namespace

DRAVIN_EXPORT int32_t DravinGraph_Init(int32_t g, void* host, int32_t width, int32_t height) {
    // Init cannot use Find because its slot may still be empty, so it checks index, thread and
    // sizes itself before it looks at the host pointer.
    if (!ValidIndex(g) || !OnGuiThread() || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
        return kRefused;
    }
    QWidget* widget = LiveWidget(host);
    if (widget == nullptr) return kRefused;
    auto& slot = Instances()[static_cast<std::size_t>(g)];
    // Resetting first destroys the old instance before the new one is built, so the two never
    // exist together. Assigning directly would build the new one first.
    slot.reset();  // a second Init starts the instance afresh
    slot = std::make_unique<GraphInstance>(g, widget, width, height);
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_Free(int32_t g) {
    // An empty slot is refused, so a second Free returns 0. Afterwards every call for this index
    // is refused until Init runs again.
    if (Find(g) == nullptr) return kRefused;
    Instances()[static_cast<std::size_t>(g)].reset();
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_Resize(int32_t g, int32_t width, int32_t height) {
    GraphInstance* graph = Find(g);
    // The instance's own result decides whether the new size counts as done.
    return Result(graph != nullptr && graph->Resize(width, height));
}

DRAVIN_EXPORT int32_t DravinGraph_LoadInfoFromFile(int32_t g, const char* file) {
    GraphInstance* graph = Find(g);
    // A null file name is refused before the instance sees it.
    return Result(graph != nullptr && file != nullptr && graph->LoadDesignFile(file));
}

DRAVIN_EXPORT int32_t DravinGraph_GetDataInfo(int32_t g, GraphDataInfo_t* info) {
    GraphInstance* graph = Find(g);
    if (graph == nullptr || info == nullptr) return kRefused;
    // The whole record is copied byte for byte into the caller's struct.
    std::memcpy(info, &graph->DataInfo(), sizeof *info);
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_SetDataInfo(int32_t g, const GraphDataInfo_t* info) {
    GraphInstance* graph = Find(g);
    if (graph == nullptr || info == nullptr) return kRefused;
    // The caller's record is copied into a local before the instance sees it, so the instance
    // works from this process's own record.
    GraphDataInfo_t copy;
    std::memcpy(&copy, info, sizeof copy);
    graph->SetDataInfo(copy);
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_AddNewLayer(int32_t g, int32_t layer, uint32_t argb) {
    GraphInstance* graph = Find(g);
    // The instance can still refuse the layer, and that also returns kRefused.
    return Result(graph != nullptr && graph->AddLayer(layer, argb));
}

DRAVIN_EXPORT int32_t DravinGraph_SetData(int32_t g, int32_t layer, const void* data, int32_t count,
                                          int32_t byteSize, int32_t append) {
    GraphInstance* graph = Find(g);
    // Any nonzero append counts as true.
    return Result(graph != nullptr && graph->SetLayerData(layer, data, count, byteSize, append != 0));
}

DRAVIN_EXPORT int32_t DravinGraph_ClearData(int32_t g, int32_t layer) {
    GraphInstance* graph = Find(g);
    return Result(graph != nullptr && graph->ClearLayer(layer));
}

DRAVIN_EXPORT int32_t DravinGraph_IfOutThenToCenter(int32_t g, float x, float y) {
    GraphInstance* graph = Find(g);
    return Result(graph != nullptr && graph->CenterIfOutside(x, y));
}

DRAVIN_EXPORT int32_t DravinGraph_TimeMark(int32_t g, int32_t mark, int32_t ms) {
    GraphInstance* graph = Find(g);
    return Result(graph != nullptr && graph->TimeMark(mark, ms));
}

DRAVIN_EXPORT int32_t DravinGraph_GetDesignInfo(int32_t g, GraphDesignInfo_t* info) {
    GraphInstance* graph = Find(g);
    if (graph == nullptr || info == nullptr) return kRefused;
    std::memcpy(info, &graph->Look(), sizeof *info);
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_SetDesignInfo(int32_t g, const GraphDesignInfo_t* info) {
    GraphInstance* graph = Find(g);
    if (graph == nullptr || info == nullptr) return kRefused;
    GraphDesignInfo_t copy;
    std::memcpy(&copy, info, sizeof copy);
    graph->SetLook(copy);
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_SetMode(int32_t g, int32_t mode) {
    GraphInstance* graph = Find(g);
    return Result(graph != nullptr && graph->SetMode(mode));
}

DRAVIN_EXPORT int32_t DravinGraph_SetMarkCount(int32_t g, int32_t count) {
    GraphInstance* graph = Find(g);
    return Result(graph != nullptr && graph->SetMarkCount(count));
}

DRAVIN_EXPORT int32_t DravinGraph_InputUpdate(int32_t g, int32_t x, int32_t y, int32_t wheelNotches,
                                              int32_t buttonDown, int32_t leftButton, int32_t moved) {
    GraphInstance* graph = Find(g);
    if (graph == nullptr) return kRefused;
    // Flags become bools by comparison with zero, so any nonzero value counts as set. Input
    // returns nothing, so only a failed lookup gives 0.
    graph->Input(x, y, wheelNotches, buttonDown != 0, leftButton != 0, moved != 0);
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_SetMarkVisible(int32_t g, int32_t mark, int32_t flag) {
    GraphInstance* graph = Find(g);
    // Only this call lowers the mark number by one before passing it on. SetMarkPosition,
    // GetMarkData and TimeMark pass theirs unchanged.
    return Result(graph != nullptr && graph->SetMarkVisible(mark - 1, flag != 0));
}

DRAVIN_EXPORT int32_t DravinGraph_SetMarkPosition(int32_t g, int32_t layer, int32_t mark, int32_t position) {
    GraphInstance* graph = Find(g);
    return Result(graph != nullptr && graph->SetMarkPosition(layer, mark, position));
}

DRAVIN_EXPORT int32_t DravinGraph_GetMarkData(int32_t g, int32_t layer, int32_t mark, int32_t item, float* out) {
    GraphInstance* graph = Find(g);
    // The value goes through a local, so out is written only when the instance succeeds and is
    // left untouched on refusal.
    float value = 0.0f;
    if (graph == nullptr || out == nullptr || !graph->MarkData(layer, mark, item, value)) return kRefused;
    *out = value;
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_GetFocusedTextIndex(int32_t g) {
    GraphInstance* graph = Find(g);
    // A refusal here returns -1, not kRefused, unlike the other calls.
    return graph == nullptr ? -1 : graph->FocusedText();
}

DRAVIN_EXPORT int32_t DravinGraph_SetCustomText(int32_t g, int32_t id, const char* text) {
    GraphInstance* graph = Find(g);
    return Result(graph != nullptr && text != nullptr && graph->SetCustomText(id, text));
}

DRAVIN_EXPORT int32_t DravinGraph_GetCustomTextChecked(int32_t g, int32_t id, int32_t* flag) {
    GraphInstance* graph = Find(g);
    // Text returns null for an unknown id. That case and a null flag pointer are refused alike.
    const dravin::TextItem* item = graph != nullptr ? graph->Text(id) : nullptr;
    if (item == nullptr || flag == nullptr) return kRefused;
    *flag = item->checked ? dravin::kGraphTrue : dravin::kGraphFalse;
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_SetCustomTextChecked(int32_t g, int32_t id, int32_t flag) {
    GraphInstance* graph = Find(g);
    dravin::TextItem* item = graph != nullptr ? graph->Text(id) : nullptr;
    if (item == nullptr) return kRefused;
    // The flag is set directly on the item the instance hands back.
    item->checked = flag != 0;
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_GetCustomTextVisible(int32_t g, int32_t id, int32_t* flag) {
    GraphInstance* graph = Find(g);
    const dravin::TextItem* item = graph != nullptr ? graph->Text(id) : nullptr;
    if (item == nullptr || flag == nullptr) return kRefused;
    *flag = item->visible ? dravin::kGraphTrue : dravin::kGraphFalse;
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_SetCustomTextVisible(int32_t g, int32_t id, int32_t flag) {
    GraphInstance* graph = Find(g);
    dravin::TextItem* item = graph != nullptr ? graph->Text(id) : nullptr;
    if (item == nullptr) return kRefused;
    item->visible = flag != 0;
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_SetTextFont(int32_t g, const char* face, int32_t pointSize) {
    GraphInstance* graph = Find(g);
    // A null face is refused here, and the point size is passed on unchecked.
    return Result(graph != nullptr && face != nullptr && graph->SetFont(face, pointSize));
}

DRAVIN_EXPORT int32_t DravinGraph_GetBandPowerArea(int32_t g, int32_t* from, int32_t* to) {
    GraphInstance* graph = Find(g);
    int a = 0;
    int b = 0;
    // Both outputs are written only after the area has been read successfully; on refusal neither
    // changes.
    if (graph == nullptr || from == nullptr || to == nullptr || !graph->BandArea(a, b)) return kRefused;
    *from = a;
    *to = b;
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_SetBandPowerArea(int32_t g, int32_t from, int32_t to) {
    GraphInstance* graph = Find(g);
    // from and to are passed on unchecked, and the instance's result decides the return.
    return Result(graph != nullptr && graph->SetBandArea(from, to));
}

DRAVIN_EXPORT int32_t DravinGraph_SetBandPowerText(int32_t g, const char* text) {
    GraphInstance* graph = Find(g);
    if (graph == nullptr || text == nullptr) return kRefused;
    // SetBandText returns nothing, so the call is done whenever the instance and the text pointer
    // exist.
    graph->SetBandText(text);
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_SetMaskLayer(int32_t g, const float* mask, int32_t count) {
    GraphInstance* graph = Find(g);
    // mask and count are passed on as given, and the instance's result decides the return.
    return Result(graph != nullptr && graph->SetMask(mask, count));
}

DRAVIN_EXPORT int32_t DravinGraph_SetMaskLayerVisible(int32_t g, int32_t flag) {
    GraphInstance* graph = Find(g);
    if (graph == nullptr) return kRefused;
    graph->SetMaskVisible(flag != 0);
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_Undo(int32_t g) {
    GraphInstance* graph = Find(g);
    return Result(graph != nullptr && graph->Undo());
}

DRAVIN_EXPORT int32_t DravinGraph_Render(int32_t g, float seconds) {
    GraphInstance* graph = Find(g);
    if (graph == nullptr) return kRefused;
    (void)seconds;  // frames carry no animation; every render shows the current state
    graph->Render();
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraph_MinMaxHoldInit(int32_t g, int32_t layer) {
    GraphInstance* graph = Find(g);
    if (graph == nullptr || layer != 0) return kRefused;  // holds follow layer 0 only
    graph->ResetHolds();
    return kDone;
}

DRAVIN_EXPORT int32_t DravinGraphTest_GetDrawnTexts(int32_t g, DravinGraphDrawnText_t* out, int32_t max) {
    const GraphInstance* graph = Find(g);
    // A refusal returns -1, so a count of zero drawn texts stays distinct from it.
    if (graph == nullptr) return -1;
    const auto& drawn = graph->DrawnTexts();
    // A null out or a max of zero or less leaves no room, so nothing is written. The full count is
    // still returned, so a caller can ask for the size first.
    const std::size_t room = out == nullptr || max <= 0 ? 0 : static_cast<std::size_t>(max);
    for (std::size_t i = 0; i < drawn.size() && i < room; ++i) {
        const dravin::DrawnText& t = drawn[i];
        DravinGraphDrawnText_t& r = out[i];
        // Zeroing the record first leaves szText NUL-terminated after the copy below.
        r = {};
        r.nKind = t.kind;
        r.nId = t.id;
        r.fLeft = static_cast<float>(t.rect.left());
        r.fTop = static_cast<float>(t.rect.top());
        r.fWidth = static_cast<float>(t.rect.width());
        r.fHeight = static_cast<float>(t.rect.height());
        // At most sizeof szText - 1 bytes of the UTF-8 form are taken, counted in bytes, keeping
        // the last byte for the terminator.
        const QByteArray utf8 = t.text.toUtf8().left(static_cast<qsizetype>(sizeof r.szText - 1));
        std::memcpy(r.szText, utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
    // Returns the total number of drawn texts, which may be more than max.
    return static_cast<int32_t>(drawn.size());
}

// The exports must keep the exact types the application binds them as.
static_assert(std::is_same_v<decltype(&DravinGraph_Init), PFN_DravinGraph_Init>);
static_assert(std::is_same_v<decltype(&DravinGraph_Free), PFN_DravinGraph_Free>);
static_assert(std::is_same_v<decltype(&DravinGraph_Resize), PFN_DravinGraph_Resize>);
static_assert(std::is_same_v<decltype(&DravinGraph_LoadInfoFromFile), PFN_DravinGraph_LoadInfoFromFile>);
static_assert(std::is_same_v<decltype(&DravinGraph_GetDataInfo), PFN_DravinGraph_GetDataInfo>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetDataInfo), PFN_DravinGraph_SetDataInfo>);
static_assert(std::is_same_v<decltype(&DravinGraph_AddNewLayer), PFN_DravinGraph_AddNewLayer>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetData), PFN_DravinGraph_SetData>);
static_assert(std::is_same_v<decltype(&DravinGraph_ClearData), PFN_DravinGraph_ClearData>);
static_assert(std::is_same_v<decltype(&DravinGraph_IfOutThenToCenter), PFN_DravinGraph_IfOutThenToCenter>);
static_assert(std::is_same_v<decltype(&DravinGraph_TimeMark), PFN_DravinGraph_TimeMark>);
static_assert(std::is_same_v<decltype(&DravinGraph_GetDesignInfo), PFN_DravinGraph_GetDesignInfo>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetDesignInfo), PFN_DravinGraph_SetDesignInfo>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetMode), PFN_DravinGraph_SetMode>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetMarkCount), PFN_DravinGraph_SetMarkCount>);
static_assert(std::is_same_v<decltype(&DravinGraph_InputUpdate), PFN_DravinGraph_InputUpdate>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetMarkVisible), PFN_DravinGraph_SetMarkVisible>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetMarkPosition), PFN_DravinGraph_SetMarkPosition>);
static_assert(std::is_same_v<decltype(&DravinGraph_GetMarkData), PFN_DravinGraph_GetMarkData>);
static_assert(std::is_same_v<decltype(&DravinGraph_GetFocusedTextIndex), PFN_DravinGraph_GetFocusedTextIndex>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetCustomText), PFN_DravinGraph_SetCustomText>);
static_assert(std::is_same_v<decltype(&DravinGraph_GetCustomTextChecked), PFN_DravinGraph_GetCustomTextChecked>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetCustomTextChecked), PFN_DravinGraph_SetCustomTextChecked>);
static_assert(std::is_same_v<decltype(&DravinGraph_GetCustomTextVisible), PFN_DravinGraph_GetCustomTextVisible>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetCustomTextVisible), PFN_DravinGraph_SetCustomTextVisible>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetTextFont), PFN_DravinGraph_SetTextFont>);
static_assert(std::is_same_v<decltype(&DravinGraph_GetBandPowerArea), PFN_DravinGraph_GetBandPowerArea>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetBandPowerArea), PFN_DravinGraph_SetBandPowerArea>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetBandPowerText), PFN_DravinGraph_SetBandPowerText>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetMaskLayer), PFN_DravinGraph_SetMaskLayer>);
static_assert(std::is_same_v<decltype(&DravinGraph_SetMaskLayerVisible), PFN_DravinGraph_SetMaskLayerVisible>);
static_assert(std::is_same_v<decltype(&DravinGraph_Undo), PFN_DravinGraph_Undo>);
static_assert(std::is_same_v<decltype(&DravinGraph_Render), PFN_DravinGraph_Render>);
static_assert(std::is_same_v<decltype(&DravinGraph_MinMaxHoldInit), PFN_DravinGraph_MinMaxHoldInit>);
static_assert(std::is_same_v<decltype(&DravinGraphTest_GetDrawnTexts), PFN_DravinGraphTest_GetDrawnTexts>);
