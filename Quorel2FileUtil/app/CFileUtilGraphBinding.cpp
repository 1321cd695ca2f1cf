/*
 * Loads the graph library with dlopen and resolves its functions by name into the public pointers.
 * Bind first releases any earlier library, then looks each function up as the export prefix plus
 * its name, recording and reporting a text for each one that is missing. UnusableTexts returns
 * those texts, or the module text when nothing is loaded. Free clears all pointers and texts
 * before closing the handle, so a new Bind starts clean.
 */
#include "CFileUtilGraphBinding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <string>

namespace {
constexpr const char* kModuleNullText = "mh_Module is NULL";
}

CFileUtilGraphBinding::~CFileUtilGraphBinding() { Free(); }

QString CFileUtilGraphBinding::DefaultLibraryPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(dravin::kGraphLibraryFile));
}

template <typename F>
void CFileUtilGraphBinding::Lookup(F& fn, const char* name, const char* missingText, const Report& report) {
    // The exported symbol is the library's prefix followed by the short name passed in.
    const std::string symbol = std::string(dravin::kGraphExportPrefix) + name;
    fn = reinterpret_cast<F>(dlsym(mh_Module, symbol.c_str()));
    if (fn != nullptr) return;
    m_MissingTexts << QString::fromLatin1(missingText);
    // Each failure is reported as it is recorded, so the callback sees failures in lookup order.
    if (report) report(m_MissingTexts.back());
}

void CFileUtilGraphBinding::Bind(const QString& libraryPath, const Report& report) {
    Free();
    // Only a full path: a bare name would let dlopen search the library path.
    if (QDir::isAbsolutePath(libraryPath)) {
        // RTLD_NOW resolves the library's own references at open, so a library with unresolved
        // references fails here; RTLD_LOCAL keeps its symbols out of other libraries' lookups.
        mh_Module = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    }
    // A relative path leaves the handle null and is reported like a failed open.
    if (mh_Module == nullptr) {
        if (report) report(QString::fromLatin1(kModuleNullText));
        return;
    }
    Lookup(m_pfnDravinGraph_Init, "Init", "m_pfnDravinGraph_Init is NULL", report);
    Lookup(m_pfnDravinGraph_Free, "Free", "m_pfnDravinGraph_Free is NULL", report);
    Lookup(m_pfnDravinGraph_LoadInfoFromFile, "LoadInfoFromFile", "pfnDravinGraph_LoadInfoFromFile NULL", report);
    Lookup(m_pfnDravinGraph_GetDataInfo, "GetDataInfo", "m_pfnDravinGraph_GetDataInfo is NULL", report);
    Lookup(m_pfnDravinGraph_SetDataInfo, "SetDataInfo", "pfnDravinGraph_SetDataInfo NULL", report);
    Lookup(m_pfnDravinGraph_SetData, "SetData", "m_pfnDravinGraph_SetData NULL", report);
    Lookup(m_pfnDravinGraph_ClearData, "ClearData", "m_pfnDravinGraph_ClearData NULL", report);
    Lookup(m_pfnDravinGraph_GetDesignInfo, "GetDesignInfo", "m_pfnDravinGraph_GetDesignInfo is NULL", report);
    Lookup(m_pfnDravinGraph_SetDesignInfo, "SetDesignInfo", "m_pfnDravinGraph_SetDesignInfo is NULL", report);
    Lookup(m_pfnDravinGraph_Render, "Render", "m_pfnDravinGraph_Render NULL", report);
}

QStringList CFileUtilGraphBinding::UnusableTexts() const {
    if (!IsLoaded()) return {QString::fromLatin1(kModuleNullText)};
    return m_MissingTexts;
}

void CFileUtilGraphBinding::Free() {
    m_pfnDravinGraph_Init = nullptr;
    m_pfnDravinGraph_Free = nullptr;
    m_pfnDravinGraph_LoadInfoFromFile = nullptr;
    m_pfnDravinGraph_GetDataInfo = nullptr;
    m_pfnDravinGraph_SetDataInfo = nullptr;
    m_pfnDravinGraph_SetData = nullptr;
    m_pfnDravinGraph_ClearData = nullptr;
    m_pfnDravinGraph_GetDesignInfo = nullptr;
    m_pfnDravinGraph_SetDesignInfo = nullptr;
    m_pfnDravinGraph_Render = nullptr;
    m_MissingTexts.clear();
    if (mh_Module != nullptr) {
        dlclose(mh_Module);
        mh_Module = nullptr;
    }
}
