/*
 * Turns numeric file-operation codes into the messages shown to the user. When a message names a
 * file, the path follows on a new line in parentheses. The rename and partial-save messages each
 * take their path from QrPairPaths, choosing the file the code concerns. Codes not listed give
 * "Failed!".
 */
#include "Quorel2FileUtil/QrFileResult.h"

#include <cerrno>

#include "Quorel2FileUtil/QrFileOps.h"

namespace qr {

namespace {

// For example, "IQQ File Exist" with the path /d/a.iqq gives "IQQ File Exist" followed by a
// newline and "(/d/a.iqq)".
std::string WithPath(const char* text, const std::filesystem::path& path) {
    return std::string(text) + "\n(" + path.string() + ")";
}

constexpr const char* kFailed = "Failed!";
constexpr const char* kPartialSaveFolder = "Folder";

}  // namespace

// ENOENT and ENOTDIR map to folder-missing; every other errno, zero included, counts as a folder
// access error.
int QrFolderErrorCode(int error) {
    return error == ENOENT || error == ENOTDIR ? kQrFileFolderMissing : kQrFileFolderAccess;
}

std::string QrFolderErrorMessage(const std::string& label, int code, const std::filesystem::path& folder) {
    const char* what = code == kQrFileFolderMissing ? " Not Found" : " Read and Write Access Error";
    return WithPath((label + what).c_str(), folder);
}

std::string QrRenameMessage(int code, const QrPairPaths& paths) {
    switch (code) {
    case kQrFileOk: return "Completed!";
    case kQrFileNoProjectInfo: return WithPath("No QPJ File Info", paths.oldProject);
    case kQrFileNoIqFile: return WithPath("No IQQ File", paths.oldIq);
    case kQrFileProjectExists: return WithPath("QPJ File Exist", paths.newProject);
    case kQrFileIqExists: return WithPath("IQQ File Exist", paths.newIq);
    case kQrFileNewProjectError: return WithPath("QPJ File Open Error", paths.newProject);
    case kQrFileOldProjectError: return WithPath("QPJ File Open Error", paths.oldProject);
    case kQrFileProjectAccess: return WithPath("QPJ File Read and Write Access Error", paths.oldProject);
    case kQrFileIqAccess: return WithPath("IQQ File Read and Write Access Error", paths.oldIq);
    default: return kFailed;
    }
}

// kQrFileOk yields an empty string rather than "Completed!". Folder codes describe the old
// project's folder, which is "." when its path has no folder part.
std::string QrPartialSaveCheckMessage(int code, const QrPairPaths& paths) {
    switch (code) {
    case kQrFileOk: return {};
    case kQrFileNoProjectInfo: return WithPath("No QPJ File Info", paths.oldProject);
    case kQrFileNoIqFile: return WithPath("No IQQ File", paths.oldIq);
    case kQrFileProjectAccess: return WithPath("QPJ File Read and Write Access Error", paths.oldProject);
    case kQrFileIqAccess: return WithPath("IQQ File Read and Write Access Error", paths.oldIq);
    case kQrFileFreeSpace: return "Free space insufficient!";
    case kQrFileFolderMissing:
    case kQrFileFolderAccess:
        return QrFolderErrorMessage(kPartialSaveFolder, code, QrFolderOf(paths.oldProject));
    default: return kFailed;
    }
}

}  // namespace qr
