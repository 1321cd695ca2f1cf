// The graph library bound function by function at run time.
//
// The library file is opened by full path from the program's own folder (never the
// working directory or the library search path) and each of its 34 functions is looked
// up by name. A function that is missing stays null; its wrapper below then does
// nothing and answers 0 (refused), so no graph call can reach a missing function.
#pragma once

#include <QString>

#include <functional>

#include "DravinGraph/DravinGraphApi.h"

namespace qrex {

class CDravinGraphBinding {
public:
    using Report = std::function<void(const QString&)>;

    CDravinGraphBinding() = default;
    ~CDravinGraphBinding();
    CDravinGraphBinding(const CDravinGraphBinding&) = delete;
    CDravinGraphBinding& operator=(const CDravinGraphBinding&) = delete;

    // The library file beside the running program.
    static QString DefaultLibraryPath();

    // Opens the library and binds the functions in table order; every failure is
    // reported with its text, in the order it happens, and binding goes on.
    void Bind(const QString& libraryPath, const Report& report);
    // Closes the library; every pointer becomes null.
    void Free();
    bool IsLoaded() const { return mh_Module != nullptr; }
    // Init and Free both bound: only then may a view create a graph instance.
    bool CanCreateGraphs() const { return m_pfnDravinGraph_Init != nullptr && m_pfnDravinGraph_Free != nullptr; }

    // Null-safe calls, one per function of the table.
    int32_t Init(int32_t g, void* host, int32_t w, int32_t h) const;
    int32_t FreeGraph(int32_t g) const;
    int32_t Resize(int32_t g, int32_t w, int32_t h) const;
    int32_t LoadInfoFromFile(int32_t g, const char* file) const;
    int32_t GetDataInfo(int32_t g, GraphDataInfo_t* info) const;
    int32_t SetDataInfo(int32_t g, const GraphDataInfo_t* info) const;
    int32_t AddNewLayer(int32_t g, int32_t layer, uint32_t argb) const;
    int32_t SetData(int32_t g, int32_t layer, const void* data, int32_t count, int32_t bytes, int32_t append) const;
    int32_t ClearData(int32_t g, int32_t layer) const;
    int32_t IfOutThenToCenter(int32_t g, float x, float y) const;
    int32_t TimeMark(int32_t g, int32_t mark, int32_t ms) const;
    int32_t GetDesignInfo(int32_t g, GraphDesignInfo_t* info) const;
    int32_t SetDesignInfo(int32_t g, const GraphDesignInfo_t* info) const;
    int32_t SetMode(int32_t g, int32_t mode) const;
    int32_t SetMarkCount(int32_t g, int32_t count) const;
    int32_t InputUpdate(int32_t g, int32_t x, int32_t y, int32_t wheel, int32_t down, int32_t left,
                        int32_t moved) const;
    int32_t SetMarkVisible(int32_t g, int32_t mark, int32_t flag) const;
    int32_t SetMarkPosition(int32_t g, int32_t layer, int32_t mark, int32_t position) const;
    int32_t GetMarkData(int32_t g, int32_t layer, int32_t mark, int32_t item, float* out) const;
    int32_t GetFocusedTextIndex(int32_t g) const;  // -1 when missing, as for no focus
    int32_t SetCustomText(int32_t g, int32_t id, const char* text) const;
    int32_t GetCustomTextChecked(int32_t g, int32_t id, int32_t* flag) const;
    int32_t SetCustomTextChecked(int32_t g, int32_t id, int32_t flag) const;
    int32_t GetCustomTextVisible(int32_t g, int32_t id, int32_t* flag) const;
    int32_t SetCustomTextVisible(int32_t g, int32_t id, int32_t flag) const;
    int32_t SetTextFont(int32_t g, const char* face, int32_t size) const;
    int32_t GetBandPowerArea(int32_t g, int32_t* from, int32_t* to) const;
    int32_t SetBandPowerArea(int32_t g, int32_t from, int32_t to) const;
    int32_t SetBandPowerText(int32_t g, const char* text) const;
    int32_t SetMaskLayer(int32_t g, const float* mask, int32_t count) const;
    int32_t SetMaskLayerVisible(int32_t g, int32_t flag) const;
    int32_t Undo(int32_t g) const;
    int32_t Render(int32_t g, float seconds) const;
    int32_t MinMaxHoldInit(int32_t g, int32_t layer) const;

    // The table itself, in the library's order; null when not found.
    PFN_DravinGraph_Init m_pfnDravinGraph_Init = nullptr;
    PFN_DravinGraph_Free m_pfnDravinGraph_Free = nullptr;
    PFN_DravinGraph_Resize m_pfnDravinGraph_Resize = nullptr;
    PFN_DravinGraph_LoadInfoFromFile m_pfnDravinGraph_LoadInfoFromFile = nullptr;
    PFN_DravinGraph_GetDataInfo m_pfnDravinGraph_GetDataInfo = nullptr;
    PFN_DravinGraph_SetDataInfo m_pfnDravinGraph_SetDataInfo = nullptr;
    PFN_DravinGraph_AddNewLayer m_pfnDravinGraph_AddNewLayer = nullptr;
    PFN_DravinGraph_SetData m_pfnDravinGraph_SetData = nullptr;
    PFN_DravinGraph_ClearData m_pfnDravinGraph_ClearData = nullptr;
    PFN_DravinGraph_IfOutThenToCenter m_pfnDravinGraph_IfOutThenToCenter = nullptr;
    PFN_DravinGraph_TimeMark m_pfnDravinGraph_TimeMark = nullptr;
    PFN_DravinGraph_GetDesignInfo m_pfnDravinGraph_GetDesignInfo = nullptr;
    PFN_DravinGraph_SetDesignInfo m_pfnDravinGraph_SetDesignInfo = nullptr;
    PFN_DravinGraph_SetMode m_pfnDravinGraph_SetMode = nullptr;
    PFN_DravinGraph_SetMarkCount m_pfnDravinGraph_SetMarkCount = nullptr;
    PFN_DravinGraph_InputUpdate m_pfnDravinGraph_InputUpdate = nullptr;
    PFN_DravinGraph_SetMarkVisible m_pfnDravinGraph_SetMarkVisible = nullptr;
    PFN_DravinGraph_SetMarkPosition m_pfnDravinGraph_SetMarkPosition = nullptr;
    PFN_DravinGraph_GetMarkData m_pfnDravinGraph_GetMarkData = nullptr;
    PFN_DravinGraph_GetFocusedTextIndex m_pfnDravinGraph_GetFocusedTextIndex = nullptr;
    PFN_DravinGraph_SetCustomText m_pfnDravinGraph_SetCustomText = nullptr;
    PFN_DravinGraph_GetCustomTextChecked m_pfnDravinGraph_GetCustomTextChecked = nullptr;
    PFN_DravinGraph_SetCustomTextChecked m_pfnDravinGraph_SetCustomTextChecked = nullptr;
    PFN_DravinGraph_GetCustomTextVisible m_pfnDravinGraph_GetCustomTextVisible = nullptr;
    PFN_DravinGraph_SetCustomTextVisible m_pfnDravinGraph_SetCustomTextVisible = nullptr;
    PFN_DravinGraph_SetTextFont m_pfnDravinGraph_SetTextFont = nullptr;
    PFN_DravinGraph_GetBandPowerArea m_pfnDravinGraph_GetBandPowerArea = nullptr;
    PFN_DravinGraph_SetBandPowerArea m_pfnDravinGraph_SetBandPowerArea = nullptr;
    PFN_DravinGraph_SetBandPowerText m_pfnDravinGraph_SetBandPowerText = nullptr;
    PFN_DravinGraph_SetMaskLayer m_pfnDravinGraph_SetMaskLayer = nullptr;
    PFN_DravinGraph_SetMaskLayerVisible m_pfnDravinGraph_SetMaskLayerVisible = nullptr;
    PFN_DravinGraph_Undo m_pfnDravinGraph_Undo = nullptr;
    PFN_DravinGraph_Render m_pfnDravinGraph_Render = nullptr;
    PFN_DravinGraph_MinMaxHoldInit m_pfnDravinGraph_MinMaxHoldInit = nullptr;

    void* mh_Module = nullptr;  // the dlopen handle, or null

private:
    template <typename F>
    void Lookup(F& fn, int index, const Report& report);
    void ClearTable();
};

}  // namespace qrex
