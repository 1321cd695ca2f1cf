/*
 * Opens the graph library by path, binds each function pointer member to its prefixed export, and
 * closes the library when the loader is destroyed. All binding happens in the constructor, so a
 * loader is fully set up or reports why not, and needs no later set-up call.
 */
#include "GraphLibrary.h"

#include <dlfcn.h>

// If dlopen fails, error_ takes the dlerror text and no Bind runs: every pointer stays null and
// Missing stays empty, so callers must check Loaded before calling anything.
GraphLibrary::GraphLibrary(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : "dlopen failed";
        return;
    }
    // Binds in the header's table order; a new export needs both a member in the header and a Bind
    // line here, or it stays null.
    Bind(Init, "Init");
    Bind(Free, "Free");
    Bind(Resize, "Resize");
    Bind(LoadInfoFromFile, "LoadInfoFromFile");
    Bind(GetDataInfo, "GetDataInfo");
    Bind(SetDataInfo, "SetDataInfo");
    Bind(AddNewLayer, "AddNewLayer");
    Bind(SetData, "SetData");
    Bind(ClearData, "ClearData");
    Bind(IfOutThenToCenter, "IfOutThenToCenter");
    Bind(TimeMark, "TimeMark");
    Bind(GetDesignInfo, "GetDesignInfo");
    Bind(SetDesignInfo, "SetDesignInfo");
    Bind(SetMode, "SetMode");
    Bind(SetMarkCount, "SetMarkCount");
    Bind(InputUpdate, "InputUpdate");
    Bind(SetMarkVisible, "SetMarkVisible");
    Bind(SetMarkPosition, "SetMarkPosition");
    Bind(GetMarkData, "GetMarkData");
    Bind(GetFocusedTextIndex, "GetFocusedTextIndex");
    Bind(SetCustomText, "SetCustomText");
    Bind(GetCustomTextChecked, "GetCustomTextChecked");
    Bind(SetCustomTextChecked, "SetCustomTextChecked");
    Bind(GetCustomTextVisible, "GetCustomTextVisible");
    Bind(SetCustomTextVisible, "SetCustomTextVisible");
    Bind(SetTextFont, "SetTextFont");
    Bind(GetBandPowerArea, "GetBandPowerArea");
    Bind(SetBandPowerArea, "SetBandPowerArea");
    Bind(SetBandPowerText, "SetBandPowerText");
    Bind(SetMaskLayer, "SetMaskLayer");
    Bind(SetMaskLayerVisible, "SetMaskLayerVisible");
    Bind(Undo, "Undo");
    Bind(Render, "Render");
    Bind(MinMaxHoldInit, "MinMaxHoldInit");
}

// The handle is closed only if it was opened; the bound pointers must not be called after this
// runs.
GraphLibrary::~GraphLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

// Looks up the name exactly as given, without the prefix that Bind adds.
void* GraphLibrary::Symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

template <typename F>
void GraphLibrary::Bind(F& fn, const char* name) {
    // For example, "Render" is looked up as "DravinGraph_Render".
    const std::string full = std::string(dravin::kGraphExportPrefix) + name;
    fn = reinterpret_cast<F>(dlsym(handle_, full.c_str()));
    // An unresolved name is added without its prefix, separated by spaces, as in "Undo Render";
    // the member stays null.
    if (fn == nullptr) missing_ += (missing_.empty() ? "" : " ") + std::string(name);
}
