// The file utility's model of one folder of recordings: scans it for project file
// pairs, reads and validates headers, renames pairs, checks whether a partial save
// can run, and offers the small path and file helpers the dialogs use.
//
// Every operation is synchronous and reports only through its result. Paths use
// '/'; names read from a header are plain names, so nothing here acts outside the
// folder that holds the project file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorel2FileUtil/QrFileOps.h"
#include "Quorel2FileUtil/QrFileResult.h"
#include "Quorel2FileUtil/QrProjectFormat.h"
#include "Quorel2FileUtil/QrProjectInfo.h"

namespace qr {

class CQrFileManage {
public:
    using path = std::filesystem::path;
    // Moves oldPath to newPath; true on success. Tests replace it to make a move fail.
    using MoveHook = std::function<bool(const path& newPath, const path& oldPath)>;

    static constexpr std::uint32_t kMinCenterFreq = 100000;
    static constexpr std::uint32_t kMaxCenterFreq = 2700000000u;
    static constexpr std::uint32_t kMinIQRate = 1250000;
    static constexpr std::uint32_t kMaxIQRate = 70000000;

    CQrFileManage();

    // Empties m_vecProject, then appends the record of every valid pair in the folder,
    // ordered by project file name.
    void ScanFolder(const path& folder);
    // True when line 1 of the project file is a valid header; fills `info`. A file
    // that cannot be opened leaves `info` untouched.
    bool ReadProjectHeader(const path& projectPath, std::int32_t index, QrProjectInfo_t& info) const;
    // Renames a pair; kQrFileOk or one of the QrFileResult_e codes. On any failure
    // both the old pair and every other file are as they were.
    int RenameProject(const path& oldProjectPath, const path& newProjectPath);
    // kQrFileOk when a partial save writing `bytesToWrite` IQ bytes beside the source
    // may start; else 1, 2, 7, 8, 9 (too little space), or 12 or 13 when the folder
    // cannot take files (its free space is then unknown, not short).
    int CheckPartialSave(const path& sourceProjectPath, std::int64_t bytesToWrite) const;

    // The four paths a rename of `oldProjectPath` to `newProjectPath` involves; the
    // old IQ path comes from the old header (empty when it cannot be read).
    QrPairPaths MakePairPaths(const path& oldProjectPath, const path& newProjectPath) const;

    static bool FileExists(const path& p);
    // Bytes that can be written into the folder `p`; false when unknown.
    static bool GetDiskFreeBytes(const path& p, std::uint64_t& freeBytes);
    // The same through the free-space query in use: 0, or the errno of the failure.
    int QueryFreeBytes(const path& folder, std::uint64_t& freeBytes) const;
    static bool RemoveFile(const path& p);
    // Moves oldPath to newPath; never replaces an existing file.
    static bool MoveFileTo(const path& newPath, const path& oldPath);
    // The project path with its file name's extension replaced by ".iqq".
    static path MakeIQFileName(const path& projectPath);
    static std::string GetFileNameOfPath(const path& p);
    // The folder of `p` followed by `name`.
    static path GetSiblingPath(const path& p, std::string_view name);

    void SetMoveHook(MoveHook hook) { moveHook_ = std::move(hook); }
    // Replaces the free-space query (tests: a folder that fails it, or a full volume).
    void SetFreeSpaceQuery(QrFreeSpaceQuery query) { freeSpaceQuery_ = std::move(query); }

    std::vector<QrProjectInfo_t> m_vecProject;
    const QrHeaderKey_t* m_pHeaderKeys;
    std::uint32_t m_nMinCenterFreq = kMinCenterFreq;
    std::uint32_t m_nMaxCenterFreq = kMaxCenterFreq;
    std::uint32_t m_nMinIQRate = kMinIQRate;
    std::uint32_t m_nMaxIQRate = kMaxIQRate;

private:
    // Steps shared by rename and the partial-save check: header valid (1), IQ file
    // there (2), project writable (7), IQ writable (8).
    int CheckPairAccess(const path& projectPath, QrProjectInfo_t& info, path& iqPath) const;
    int WriteRenamedProject(const path& oldProjectPath, const path& newProjectPath,
                            const QrProjectInfo_t& info, const std::string& newIqName);
    bool Move(const path& newPath, const path& oldPath) const;

    MoveHook moveHook_;
    QrFreeSpaceQuery freeSpaceQuery_;
};

}  // namespace qr
