/*
 * Finds project files in a folder, reads the first line of each as key and value pairs into a
 * QrProjectInfo_t, and renames or checks a project together with the IQ file its header names.
 * ScanFolder, the access checks and the rename all go through ReadProjectHeader, which rejects a
 * header unless its keys carry values in range. RenameProject writes the new project file through
 * a hidden temporary file, then moves the IQ file, then removes the old project, undoing earlier
 * steps where a later one fails. moveHook_ and freeSpaceQuery_, when set, replace the real rename
 * and the real free space query.
 */
#include "Quorel2FileUtil/CQrFileManage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include <unistd.h>

#include "Quorel2FileUtil/CQrTempFile.h"
#include "Quorel2FileUtil/CQrTextReader.h"
#include "Quorel2FileUtil/CQrTextWriter.h"
#include "Quorel2FileUtil/QrFileOps.h"

namespace qr {

namespace {

// Saturates instead of wrapping: 3000000000 becomes 2147483647 and -3000000000 becomes
// -2147483648.
std::int32_t ToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Compares the field by exact name with the first kQrHeaderKeyCount entries and gives the first
// match's id; an empty field or an unknown name gives -1, which the header parser treats as a
// token to skip.
int KeyIdOf(const QrHeaderKey_t* keys, std::string_view field) {
    if (field.empty()) return -1;
    for (int i = 0; i < kQrHeaderKeyCount; ++i) {
        if (field == keys[i].szName) return keys[i].nId;
    }
    return -1;
}

}  // namespace

CQrFileManage::CQrFileManage() : m_pHeaderKeys(kQrHeaderKeys.data()) {}

void CQrFileManage::ScanFolder(const path& folder) {
    // The list is rebuilt from scratch, so a folder that cannot be opened leaves it empty, and an
    // error while stepping through the listing keeps only the files seen before it.
    m_vecProject.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    std::vector<path> projects;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code typeEc;
        // A type query that fails returns false, so the entry is treated as a file and left to the
        // extension and header checks.
        if (it->is_directory(typeEc)) continue;
        const std::string name = it->path().filename().string();
        const std::size_t dot = name.rfind('.');
        // With no dot the whole name stands as the extension, so a file named just the extension
        // text is taken too.
        const std::string_view ext = dot == std::string::npos ? std::string_view(name)
                                                              : std::string_view(name).substr(dot + 1);
        if (ext != kQrProjectExtension) continue;
        projects.push_back(it->path());
    }
    // The order of a folder listing here carries no meaning; users expect names in order.
    std::sort(projects.begin(), projects.end(),
              [](const path& a, const path& b) { return a.filename().string() < b.filename().string(); });
    for (const path& project : projects) {
        QrProjectInfo_t info;
        // Scanned entries carry index -1; a file whose header is rejected is left out of the list.
        if (ReadProjectHeader(project, -1, info)) m_vecProject.push_back(std::move(info));
    }
}

// Reads only the first line and walks it as key tokens each followed by a value token; fields are
// filled as pairs are met, and the result is true only when every key was accepted.
bool CQrFileManage::ReadProjectHeader(const path& projectPath, std::int32_t index, QrProjectInfo_t& info) const {
    CQrTextReader reader;
    if (!reader.Open(projectPath, QrTextDialect::Utility)) return false;
    std::string line;
    const CQrTextReader::Status status = reader.ReadLine(line);

    // Cleared only once the file has opened, so an open failure leaves the caller's info as it
    // was; after this, fields keep what the pairs set even when the result is false.
    info = QrProjectInfo_t{};
    info.nIndex = index;
    if (status != CQrTextReader::Status::Line) return false;
    const std::string projectName = projectPath.filename().string();
    const path folder = QrFolderOf(projectPath);

    std::array<int, kQrHeaderKeyCount> accepted{};
    const std::vector<std::string_view> fields = QrSplitFields(line);
    bool stop = false;
    std::size_t k = 0;
    // A token that is not a key moves on by one, so stray tokens are skipped: for "x, Version, 3"
    // the x is passed over and Version takes 3; a key takes the next token as its value whatever
    // it holds.
    while (!stop && k < fields.size()) {
        const int id = KeyIdOf(m_pHeaderKeys, fields[k]);
        if (id < 0) {
            ++k;
            continue;
        }
        // A key as the last token has no value; parsing ends and that key stays unaccepted.
        if (k + 1 >= fields.size()) break;
        const std::string_view value = fields[k + 1];
        k += 2;
        switch (id) {
        case kQrKeyVersion:
            info.nVersion = ToInt32(QrParseDecimal(value));
            ++accepted[id];
            break;
        case kQrKeyIqFileName: {
            std::uint64_t size = 0;
            // A name that is not plain could reach outside the folder: the pair is not valid.
            if (!QrIsPlainFileName(value) || !QrIsRegularFile(folder / std::string(value), &size)) {
                stop = true;
                break;
            }
            info.nIQFileSize = size;
            // A smaller IQ file still records its size but gets no name and no acceptance, so the
            // header fails and the pair is not listed.
            if (size >= kQrMinListedIqBytes) {
                info.szProjectName = projectName;
                info.szIQFileName = std::string(value);
                ++accepted[id];
            }
            break;
        }
        case kQrKeyIqRate: {
            const std::int64_t rate = QrParseDecimal(value);
            // An out-of-range rate leaves nIQRate at its default and the key unaccepted.
            if (rate >= m_nMinIQRate && rate <= m_nMaxIQRate) {
                info.nIQRate = static_cast<std::uint32_t>(rate);
                ++accepted[id];
            }
            break;
        }
        case kQrKeyCenter: {
            // Negative values become 0 before the range check, so they pass only when the minimum
            // is 0.
            const std::int64_t center = std::max<std::int64_t>(QrParseDecimal(value), 0);
            if (center >= m_nMinCenterFreq && center <= m_nMaxCenterFreq) {
                info.nCenterFreq = static_cast<std::uint32_t>(center);
                ++accepted[id];
            }
            break;
        }
        case kQrKeyTracking:
            info.nTracking = ToInt32(QrParseDecimal(value));
            ++accepted[id];
            break;
        case kQrKeyAgc: {
            const std::int64_t agc = QrParseDecimal(value);
            // Any other value, such as 2, leaves the key unaccepted.
            if (agc == 0 || agc == 1) {
                info.nAGC = static_cast<std::int32_t>(agc);
                ++accepted[id];
            }
            break;
        }
        default:
            break;
        }
    }
    // From the final values, whatever order the keys came in: a "Tracking" or "IQ Rate"
    // pair written before the pairs it depends on still gives the file's own class and length.
    const std::uint64_t seconds = QrTotalSeconds(info.nIQFileSize, info.nIQRate);
    // Saturates at the largest 32-bit value rather than wrapping.
    info.nTotalSeconds = static_cast<std::uint32_t>(std::min<std::uint64_t>(seconds, std::numeric_limits<std::uint32_t>::max()));
    info.nRateClass = QrRateClassOf(info.nIQRate);
    // Each of the six keys exactly once: a plain count of six would take six pairs of one
    // key as a whole header and list a pair whose rate and centre are only defaults.
    return std::all_of(accepted.begin(), accepted.end(), [](int n) { return n == 1; });
}

// Gives the code of the first failing check in this order: header, IQ file present, project
// writable, IQ writable; iqPath is set only once the header passes.
int CQrFileManage::CheckPairAccess(const path& projectPath, QrProjectInfo_t& info, path& iqPath) const {
    if (!ReadProjectHeader(projectPath, 0, info)) return kQrFileNoProjectInfo;
    iqPath = QrFolderOf(projectPath) / info.szIQFileName;
    if (!QrIsRegularFile(iqPath)) return kQrFileNoIqFile;
    if (!QrIsWritableFile(projectPath)) return kQrFileProjectAccess;
    if (!QrIsWritableFile(iqPath)) return kQrFileIqAccess;
    return kQrFileOk;
}

// The header result is not checked: the old IQ path is filled whenever an IQ name was accepted and
// left empty otherwise.
QrPairPaths CQrFileManage::MakePairPaths(const path& oldProjectPath, const path& newProjectPath) const {
    QrPairPaths paths;
    paths.oldProject = oldProjectPath;
    paths.newProject = newProjectPath;
    paths.newIq = MakeIQFileName(newProjectPath);
    QrProjectInfo_t info;
    ReadProjectHeader(oldProjectPath, 0, info);
    if (!info.szIQFileName.empty()) paths.oldIq = QrFolderOf(oldProjectPath) / info.szIQFileName;
    return paths;
}

int CQrFileManage::RenameProject(const path& oldProjectPath, const path& newProjectPath) {
    QrProjectInfo_t info;
    path oldIq;
    if (const int code = CheckPairAccess(oldProjectPath, info, oldIq)) return code;
    if (QrPathTaken(newProjectPath)) return kQrFileProjectExists;
    // Both new paths are checked before anything is written, so a taken name costs no file work.
    const path newIq = MakeIQFileName(newProjectPath);
    if (QrPathTaken(newIq)) return kQrFileIqExists;

    const std::string newIqName = newIq.filename().string();
    if (!QrIsWritableFileName(newProjectPath.filename().string()) || !QrIsWritableFileName(newIqName)) {
        return kQrFileNewProjectError;
    }
    // The new project file names the new IQ file before that file exists; the IQ move comes next.
    if (const int code = WriteRenamedProject(oldProjectPath, newProjectPath, info, newIqName)) return code;

    // Move takes the destination first, so this renames oldIq to newIq without replacing; on
    // failure the new project file is removed so the old pair stays the only one.
    if (!Move(newIq, oldIq)) {
        ::unlink(newProjectPath.c_str());
        QrSyncFolder(QrFolderOf(newProjectPath));
        return kQrFileIqMoveFailed;
    }
    if (!RemoveFile(oldProjectPath)) {
        // Put the IQ file back so that the old pair is whole again; if even that
        // fails, the new pair is the complete one and stays.
        if (Move(oldIq, newIq)) ::unlink(newProjectPath.c_str());
        return kQrFileOldProjectRemove;
    }
    // Syncing both folders makes the new names and the removal durable.
    QrSyncFolder(QrFolderOf(oldProjectPath));
    QrSyncFolder(QrFolderOf(newProjectPath));
    return kQrFileOk;
}

// Copies the old project with its first line replaced by a header naming the new IQ file, written
// after a byte order mark through a temporary file beside the new path; any early return leaves
// that temporary file to its destructor, which removes it.
int CQrFileManage::WriteRenamedProject(const path& oldProjectPath, const path& newProjectPath,
                                       const QrProjectInfo_t& info, const std::string& newIqName) {
    CQrTextReader reader;
    if (!reader.Open(oldProjectPath, QrTextDialect::Utility)) return kQrFileOldProjectError;
    std::string line;
    if (reader.ReadLine(line) != CQrTextReader::Status::Line) return kQrFileOldProjectError;

    CQrTempFile temp;
    if (temp.Create(newProjectPath) != 0) return kQrFileNewProjectError;
    CQrTextWriter writer(temp.Fd());
    bool ok = writer.WriteBom() &&
              writer.WriteLine(QrFormatProjectHeader(newIqName, info.nIQRate, info.nCenterFreq, info.nAGC != 0));
    // Starts at Line so that a failed write ends the loop without being taken for a read error.
    CQrTextReader::Status status = CQrTextReader::Status::Line;
    while (ok && (status = reader.ReadLine(line)) == CQrTextReader::Status::Line) ok = writer.WriteLine(line);
    if (status == CQrTextReader::Status::Error) return kQrFileOldProjectError;
    if (!ok || !writer.Flush()) return kQrFileNewProjectError;
    // No replace: a file that appeared at the new path since the earlier check gives EEXIST,
    // mapped to the project-exists code.
    const int err = temp.Commit(false);
    if (err == EEXIST) return kQrFileProjectExists;
    return err == 0 ? kQrFileOk : kQrFileNewProjectError;
}

// Checks the pair first, then compares free space in the source project's folder with the bytes to
// write; a zero or negative count needs no space.
int CQrFileManage::CheckPartialSave(const path& sourceProjectPath, std::int64_t bytesToWrite) const {
    QrProjectInfo_t info;
    path iqPath;
    if (const int code = CheckPairAccess(sourceProjectPath, info, iqPath)) return code;
    std::uint64_t freeBytes = 0;
    // A folder that cannot be asked is not a full one: say what is wrong with it.
    if (const int err = QueryFreeBytes(QrFolderOf(sourceProjectPath), freeBytes)) return QrFolderErrorCode(err);
    const std::uint64_t needed = bytesToWrite > 0 ? static_cast<std::uint64_t>(bytesToWrite) : 0;
    return freeBytes < needed ? kQrFileFreeSpace : kQrFileOk;
}

bool CQrFileManage::FileExists(const path& p) { return QrPathTaken(p); }

bool CQrFileManage::GetDiskFreeBytes(const path& p, std::uint64_t& freeBytes) {
    return QrQueryWritableBytes(p, freeBytes) == 0;
}

int CQrFileManage::QueryFreeBytes(const path& folder, std::uint64_t& freeBytes) const {
    // freeSpaceQuery_ keeps the same convention as the disk query: 0 for success, otherwise an
    // error number.
    return freeSpaceQuery_ ? freeSpaceQuery_(folder, freeBytes) : QrQueryWritableBytes(folder, freeBytes);
}

bool CQrFileManage::RemoveFile(const path& p) { return ::unlink(p.c_str()) == 0; }

// Destination first; the rename does not replace, so false covers an existing destination as well
// as any other failure.
bool CQrFileManage::MoveFileTo(const path& newPath, const path& oldPath) {
    return QrRenameNoReplace(oldPath, newPath) == 0;
}

bool CQrFileManage::Move(const path& newPath, const path& oldPath) const {
    // moveHook_ takes the same arguments in the same order as MoveFileTo.
    return moveHook_ ? moveHook_(newPath, oldPath) : MoveFileTo(newPath, oldPath);
}

// replace_extension swaps the last extension for kQrIqSuffix, or appends it when the project path
// has none; folder and stem stay.
CQrFileManage::path CQrFileManage::MakeIQFileName(const path& projectPath) {
    path iq = projectPath;
    iq.replace_extension(kQrIqSuffix);
    return iq;
}

std::string CQrFileManage::GetFileNameOfPath(const path& p) { return p.filename().string(); }

// Gives name in the same folder as p.
CQrFileManage::path CQrFileManage::GetSiblingPath(const path& p, std::string_view name) {
    return p.parent_path() / std::string(name);
}

}  // namespace qr
