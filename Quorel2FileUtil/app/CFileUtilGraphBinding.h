// The ten graph-library functions the file utility uses, bound at run time from the
// library file beside the program (by full path, never through the library search
// path). The preview draws only when every one of them was found: a library that
// lacks one is reported once per missing function and then left unused, so no call
// can reach a missing function.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "DravinGraph/DravinGraphApi.h"

class CFileUtilGraphBinding {
public:
    using Report = std::function<void(const QString&)>;

    static constexpr int kFunctionCount = 10;

    CFileUtilGraphBinding() = default;
    ~CFileUtilGraphBinding();
    CFileUtilGraphBinding(const CFileUtilGraphBinding&) = delete;
    CFileUtilGraphBinding& operator=(const CFileUtilGraphBinding&) = delete;

    // libDravinGraphDLL.so in the running program's folder.
    static QString DefaultLibraryPath();

    // Opens the library and looks the functions up in their fixed order; every failure
    // is reported with its own text as it happens and the lookup goes on.
    void Bind(const QString& libraryPath, const Report& report);
    // Closes the library; every pointer becomes null.
    void Free();

    bool IsLoaded() const { return mh_Module != nullptr; }
    // Loaded and all ten functions found: only then may a preview use it.
    bool IsUsable() const { return IsLoaded() && m_MissingTexts.isEmpty(); }
    // Why the library is not usable: "mh_Module is NULL" or the missing functions' texts.
    QStringList UnusableTexts() const;

    PFN_DravinGraph_Init m_pfnDravinGraph_Init = nullptr;
    PFN_DravinGraph_Free m_pfnDravinGraph_Free = nullptr;
    PFN_DravinGraph_LoadInfoFromFile m_pfnDravinGraph_LoadInfoFromFile = nullptr;
    PFN_DravinGraph_GetDataInfo m_pfnDravinGraph_GetDataInfo = nullptr;
    PFN_DravinGraph_SetDataInfo m_pfnDravinGraph_SetDataInfo = nullptr;
    PFN_DravinGraph_SetData m_pfnDravinGraph_SetData = nullptr;
    PFN_DravinGraph_ClearData m_pfnDravinGraph_ClearData = nullptr;
    PFN_DravinGraph_GetDesignInfo m_pfnDravinGraph_GetDesignInfo = nullptr;
    PFN_DravinGraph_SetDesignInfo m_pfnDravinGraph_SetDesignInfo = nullptr;
    PFN_DravinGraph_Render m_pfnDravinGraph_Render = nullptr;

    void* mh_Module = nullptr;  // the dlopen handle, or null

private:
    template <typename F>
    void Lookup(F& fn, const char* name, const char* missingText, const Report& report);

    QStringList m_MissingTexts;
};
