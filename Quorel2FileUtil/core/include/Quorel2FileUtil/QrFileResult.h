// Result codes of the file manager's rename and partial-save check, and the texts the
// dialogs show for them.
#pragma once

#include <filesystem>
#include <string>

namespace qr {

enum QrFileResult_e : int {
    kQrFileOk = 0,
    kQrFileNoProjectInfo = 1,     // header of the old project missing or invalid
    kQrFileNoIqFile = 2,          // old IQ file missing
    kQrFileProjectExists = 3,     // new project file exists
    kQrFileIqExists = 4,          // new IQ file exists
    kQrFileNewProjectError = 5,   // new project file cannot be created or written
    kQrFileOldProjectError = 6,   // old project file cannot be read as text
    kQrFileProjectAccess = 7,     // old project file not writable
    kQrFileIqAccess = 8,          // old IQ file not writable
    kQrFileFreeSpace = 9,         // not enough free space for a partial save
    kQrFileIqMoveFailed = 10,     // IQ move failed; the new project file was removed
    kQrFileOldProjectRemove = 11, // old project file could not be removed; undone
    kQrFileFolderMissing = 12,    // the folder to write into is not there
    kQrFileFolderAccess = 13,     // the folder to write into cannot be reached or written
};

// The code for a failed free-space query of a destination folder (its errno).
int QrFolderErrorCode(int error);
// What a dialog says when a folder it is to write into cannot take files: `label`
// names the folder ("Copy Folder"), then what is wrong with it and its path.
std::string QrFolderErrorMessage(const std::string& label, int code, const std::filesystem::path& folder);

// The four files a rename or a partial save names in its messages.
struct QrPairPaths {
    std::filesystem::path oldProject;
    std::filesystem::path oldIq;
    std::filesystem::path newProject;
    std::filesystem::path newIq;
};

// The rename dialog's text for a RenameProject result ("Completed!" for 0, "Failed!"
// for codes it has no text of its own for).
std::string QrRenameMessage(int code, const QrPairPaths& paths);
// The rename dialog's text for a CheckPartialSave result (empty for 0); a partial
// save writes into the source project's folder.
std::string QrPartialSaveCheckMessage(int code, const QrPairPaths& paths);

}  // namespace qr
