// A stand-in graph library for the preview's binding: the ten functions the utility
// uses, each writing one line per call to a log the test reads back through
// FileUtilStub_Log. Built a second time without Render (STUB_WITHOUT_RENDER).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "DravinGraph/DravinGraphApi.h"

// C linkage and default visibility let a caller find each function by its plain name with dlsym,
// even when the build hides symbols by default.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// One log for the whole process, shared by every call; it grows until FileUtilStub_Reset clears
// it.
std::string g_log;

// The format attribute makes the compiler check each call's arguments against its format string.
void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* format, ...) {
    // vsnprintf truncates each line to 511 characters.
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    g_log += buf;
    g_log += '\n';
}
}  // namespace

// The returned pointer stays valid only until the next logged call or reset changes the string.
STUB_EXPORT const char* FileUtilStub_Log() { return g_log.c_str(); }
STUB_EXPORT void FileUtilStub_Reset() { g_log.clear(); }

STUB_EXPORT int32_t DravinGraph_Init(int32_t g, void* host, int32_t w, int32_t h) {
    Line("Init %d %s %dx%d", g, host != nullptr ? "host" : "null", w, h);
    return -1;
}
STUB_EXPORT int32_t DravinGraph_Free(int32_t g) {
    Line("Free %d", g);
    return -1;
}
STUB_EXPORT int32_t DravinGraph_LoadInfoFromFile(int32_t g, const char* file) {
    Line("LoadInfoFromFile %d %s", g, file);
    // Returns -1 only for the exact name FileUtilSpectrum.dgd and 0 for any other name, so a test
    // can drive both outcomes by the file name.
    return std::strcmp(file, "FileUtilSpectrum.dgd") == 0 ? -1 : 0;
}
STUB_EXPORT int32_t DravinGraph_GetDataInfo(int32_t g, GraphDataInfo_t* info) {
    // The whole struct is zeroed and only dXUnit is set to 1.0, so every other field the caller
    // reads back is zero.
    std::memset(info, 0, sizeof *info);
    info->dXUnit = 1.0;
    Line("GetDataInfo %d", g);
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetDataInfo(int32_t g, const GraphDataInfo_t* info) {
    Line("SetDataInfo %d points %d bytes %d kind %d x %.0f %.0f y %.2f %.2f unit %.0f", g, info->nPointCount,
         info->nBytesPerValue, info->nDataKind, info->dXStart, info->dXEnd, info->dYTop, info->dYBottom, info->dXUnit);
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetData(int32_t g, int32_t layer, const void* data, int32_t count, int32_t bytes,
                                        int32_t append) {
    // The data is read as doubles whatever bytes says. count must be at least 1, because values[0]
    // and values[count - 1] are read.
    const auto* values = static_cast<const double*>(data);
    Line("SetData %d %d count %d bytes %d append %d first %.3f last %.3f", g, layer, count, bytes, append,
         values[0], values[count - 1]);
    return -1;
}
STUB_EXPORT int32_t DravinGraph_ClearData(int32_t g, int32_t layer) {
    Line("ClearData %d %d", g, layer);
    return -1;
}
STUB_EXPORT int32_t DravinGraph_GetDesignInfo(int32_t g, GraphDesignInfo_t* info) {
    // Only the X label is filled, with "Hz"; every other label comes back empty.
    std::memset(info, 0, sizeof *info);
    std::strcpy(info->szLabelX, "Hz");
    Line("GetDesignInfo %d", g);
    return -1;
}
STUB_EXPORT int32_t DravinGraph_SetDesignInfo(int32_t g, const GraphDesignInfo_t* info) {
    Line("SetDesignInfo %d labels %s %s %s width %.1f points %d %d", g, info->szLabelX, info->szLabelY,
         info->szLabel4, info->fLineWidth, info->nFirstPoint, info->nLastPoint);
    return -1;
}
#ifndef STUB_WITHOUT_RENDER
STUB_EXPORT int32_t DravinGraph_Render(int32_t g, float seconds) {
    Line("Render %d %.1f", g, seconds);
    return -1;
}
#endif
