// A stand-in graph library that exports most functions but not Resize,
// LoadInfoFromFile, SetDataInfo, SetDesignInfo and MinMaxHoldInit. Every exported
// function accepts its call; the test reads the call counts.
#include <cstring>

#include "DravinGraph/DravinGraphApi.h"

// C linkage and default visibility keep the plain names, so dlsym and the program's binding can
// find each function by its name.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// One set of counters per loaded copy of the library; each exported function below adds to one of
// them.
int g_init = 0, g_free = 0, g_render = 0, g_other = 0;
}

// The names are compared exactly; "Init", "Free" and "Render" have their own counters, and any
// other name, "Resize" for one, returns the shared count of all the other calls.
STUB_EXPORT int32_t DravinGraphStub_Count(const char* what) {
    if (std::strcmp(what, "Init") == 0) return g_init;
    if (std::strcmp(what, "Free") == 0) return g_free;
    if (std::strcmp(what, "Render") == 0) return g_render;
    return g_other;
}

STUB_EXPORT int32_t DravinGraph_Init(int32_t, void*, int32_t, int32_t) {
    ++g_init;
    // Init returns -1, as most stubs here do; only the get-style calls that fill out-parameters
    // return 0.
    return -1;
}
STUB_EXPORT int32_t DravinGraph_Free(int32_t) {
    ++g_free;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_GetDataInfo(int32_t, GraphDataInfo_t* info) {
    // The whole struct is zeroed, so a caller reads zeros whatever fields it has; `info` must not
    // be null.
    std::memset(info, 0, sizeof *info);
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_AddNewLayer(int32_t, int32_t, uint32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetData(int32_t, int32_t, const void*, int32_t, int32_t, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_ClearData(int32_t, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_IfOutThenToCenter(int32_t, float, float) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_TimeMark(int32_t, int32_t, int32_t) {
    ++g_other;
    return -1;
}
// Zeroed like the data info above before counting.
STUB_EXPORT int32_t DravinGraph_GetDesignInfo(int32_t, GraphDesignInfo_t* info) {
    std::memset(info, 0, sizeof *info);
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetMode(int32_t, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetMarkCount(int32_t, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_InputUpdate(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetMarkVisible(int32_t, int32_t, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetMarkPosition(int32_t, int32_t, int32_t, int32_t) {
    ++g_other;
    return -1;
}
// Returns 0 and leaves the output buffer untouched.
STUB_EXPORT int32_t DravinGraph_GetMarkData(int32_t, int32_t, int32_t, int32_t, float*) {
    ++g_other;
    return 0;
}
STUB_EXPORT int32_t DravinGraph_GetFocusedTextIndex(int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetCustomText(int32_t, int32_t, const char*) {
    ++g_other;
    return -1;
}
// These getters return 0 without writing their out-parameters, so the caller keeps whatever it had
// there.
STUB_EXPORT int32_t DravinGraph_GetCustomTextChecked(int32_t, int32_t, int32_t*) {
    ++g_other;
    return 0;
}
STUB_EXPORT int32_t DravinGraph_SetCustomTextChecked(int32_t, int32_t, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_GetCustomTextVisible(int32_t, int32_t, int32_t*) {
    ++g_other;
    return 0;
}
STUB_EXPORT int32_t DravinGraph_SetCustomTextVisible(int32_t, int32_t, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetTextFont(int32_t, const char*, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_GetBandPowerArea(int32_t, int32_t*, int32_t*) {
    ++g_other;
    return 0;
}
STUB_EXPORT int32_t DravinGraph_SetBandPowerArea(int32_t, int32_t, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetBandPowerText(int32_t, const char*) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetMaskLayer(int32_t, const float*, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetMaskLayerVisible(int32_t, int32_t) {
    ++g_other;
    return -1;
}
STUB_EXPORT int32_t DravinGraph_Undo(int32_t) {
    ++g_other;
    return -1;
}
// Render keeps its own counter so a test can see renders grow across a call.
STUB_EXPORT int32_t DravinGraph_Render(int32_t, float) {
    ++g_render;
    return -1;
}
