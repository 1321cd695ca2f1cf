/*
 * Declares a loader that owns one dlopen handle and exposes each library function as a public
 * function-pointer member. Every member starts null and is set only by the constructor, so callers
 * must check Loaded and an empty Missing before calling any of them. Error and Missing report the
 * two kinds of failure, an unopened library or unresolved names. Copying is disabled so that only
 * one object ever closes the handle.
 */
#pragma once

#include <string>

#include "DravinGraph/DravinGraphApi.h"

// Loads the graph library by path and binds its 34 functions with dlsym, the way a
// program of the suite does. Used by the demo and the tests.
class GraphLibrary {
public:
    explicit GraphLibrary(const std::string& path);
    ~GraphLibrary();
    // Copy is deleted because each copy's destructor would close the same handle again.
    GraphLibrary(const GraphLibrary&) = delete;
    GraphLibrary& operator=(const GraphLibrary&) = delete;

    // Loaded can be true while Missing is non-empty: the library opened but some names did not
    // resolve.
    bool Loaded() const { return handle_ != nullptr; }
    // Names that dlsym did not find (empty when all 34 are bound).
    const std::string& Missing() const { return missing_; }
    // Holds the dlerror text, or "dlopen failed" if there was none; it is empty after a successful
    // open.
    const std::string& Error() const { return error_; }
    // The raw symbol, or null.
    void* Symbol(const char* name) const;

    // Each member is named after its export without the "DravinGraph_" prefix; Bind relies on this
    // pairing.
    PFN_DravinGraph_Init Init = nullptr;
    PFN_DravinGraph_Free Free = nullptr;
    PFN_DravinGraph_Resize Resize = nullptr;
    PFN_DravinGraph_LoadInfoFromFile LoadInfoFromFile = nullptr;
    PFN_DravinGraph_GetDataInfo GetDataInfo = nullptr;
    PFN_DravinGraph_SetDataInfo SetDataInfo = nullptr;
    PFN_DravinGraph_AddNewLayer AddNewLayer = nullptr;
    PFN_DravinGraph_SetData SetData = nullptr;
    PFN_DravinGraph_ClearData ClearData = nullptr;
    PFN_DravinGraph_IfOutThenToCenter IfOutThenToCenter = nullptr;
    PFN_DravinGraph_TimeMark TimeMark = nullptr;
    PFN_DravinGraph_GetDesignInfo GetDesignInfo = nullptr;
    PFN_DravinGraph_SetDesignInfo SetDesignInfo = nullptr;
    PFN_DravinGraph_SetMode SetMode = nullptr;
    PFN_DravinGraph_SetMarkCount SetMarkCount = nullptr;
    PFN_DravinGraph_InputUpdate InputUpdate = nullptr;
    PFN_DravinGraph_SetMarkVisible SetMarkVisible = nullptr;
    PFN_DravinGraph_SetMarkPosition SetMarkPosition = nullptr;
    PFN_DravinGraph_GetMarkData GetMarkData = nullptr;
    PFN_DravinGraph_GetFocusedTextIndex GetFocusedTextIndex = nullptr;
    PFN_DravinGraph_SetCustomText SetCustomText = nullptr;
    PFN_DravinGraph_GetCustomTextChecked GetCustomTextChecked = nullptr;
    PFN_DravinGraph_SetCustomTextChecked SetCustomTextChecked = nullptr;
    PFN_DravinGraph_GetCustomTextVisible GetCustomTextVisible = nullptr;
    PFN_DravinGraph_SetCustomTextVisible SetCustomTextVisible = nullptr;
    PFN_DravinGraph_SetTextFont SetTextFont = nullptr;
    PFN_DravinGraph_GetBandPowerArea GetBandPowerArea = nullptr;
    PFN_DravinGraph_SetBandPowerArea SetBandPowerArea = nullptr;
    PFN_DravinGraph_SetBandPowerText SetBandPowerText = nullptr;
    PFN_DravinGraph_SetMaskLayer SetMaskLayer = nullptr;
    PFN_DravinGraph_SetMaskLayerVisible SetMaskLayerVisible = nullptr;
    PFN_DravinGraph_Undo Undo = nullptr;
    PFN_DravinGraph_Render Render = nullptr;
    PFN_DravinGraph_MinMaxHoldInit MinMaxHoldInit = nullptr;

private:
    // Resolves the prefixed name into fn and records the unprefixed name in missing_ on failure.
    template <typename F>
    void Bind(F& fn, const char* name);

    // Stays null when dlopen failed; Symbol and the destructor check it.
    void* handle_ = nullptr;
    // Unresolved names, separated by single spaces.
    std::string missing_;
    std::string error_;
};
