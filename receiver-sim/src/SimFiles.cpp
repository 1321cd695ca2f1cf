// The drives and their files as the host sees them: the drive list, folder and file
// lists, delete, remove by wildcard, rename and copy to another drive. A recording is
// a pair: deleting, renaming or copying its project file takes its IQ file along.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Quorel2FileUtil/CQrTempFile.h"
#include "Quorel2FileUtil/CQrTextReader.h"
#include "Quorel2FileUtil/CQrTextWriter.h"
#include "Quorel2FileUtil/QrFileOps.h"
#include "Quorel2FileUtil/QrProjectFormat.h"
#include "Quorel2FileUtil/QrProjectInfo.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrText.h"
#include "receiversim/CReceiverSim.h"

namespace qrsim {
namespace {

namespace fs = std::filesystem;

// Caps both folder and file lists: once this many records are collected, the remaining entries of
// the folder are left out, and the host still gets the list end.
constexpr std::size_t kMaxListRecords = 4000;
// 2^20 bytes. Free space goes to the host in whole MB, rounded down by integer division, so
// 3,500,000 free bytes report as 3.
constexpr std::uint64_t kBytesPerMB = 1ull << 20;
// Upper bound for values clamped into a 32-bit field, such as free MB and play seconds.
constexpr std::uint32_t kMaxU32 = 0xFFFFFFFF;
constexpr std::uint32_t kOversizedLength = 1024;  // a list record that claims more than it carries
// Bytes that actually follow the header of the oversized record sent in malformed mode, while that
// header claims kOversizedLength.
constexpr std::size_t kOversizedCarried = 8;
// Path text that, compared without case, asks the folder list for the drives themselves instead of
// a folder on one.
constexpr std::string_view kRootPath = "root";
// Only files with one of these extensions, in any case, appear in a file list. Every other file in
// the folder is skipped.
constexpr std::string_view kListedExtensions[] = {"qpj", "qev", "bbr"};

// Reads the first four payload bytes as a little-endian value. A payload shorter than four bytes
// reads as 0 and is never read past its end.
std::uint32_t U32(const SimJournalEntry& e) { return e.payload.size() >= 4 ? qr::GetLE32(e.payload.data()) : 0; }

// Compares byte by byte after tolower. The unsigned char cast keeps bytes above 127 from reaching
// tolower as negative values, which it does not accept.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns the text after the last dot, so "a.b.qpj" gives "qpj". A name without a dot gives an
// empty view, which matches no listed extension.
std::string_view Extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// A project is known by its extension alone, with case ignored, so "REC.QPJ" counts. Its content
// is not checked here.
bool IsProject(const fs::path& p) { return EqualNoCase(Extension(p.filename().string()), "qpj"); }

// A name the host can use in a receiver path; others (hidden files, names with
// characters the receiver's drives refuse) are not shown.
bool IsReceiverName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    return qr::QrIsPlainFileName(name) && name.find_first_of("<>\"|") == std::string_view::npos;
}

// Uses symlink_status, so a link is not followed: a link to a regular file counts as not regular.
// A failed lookup yields a type other than regular, so it returns false.
bool IsRegular(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() == fs::file_type::regular;
}

// Returns the last write time as seconds since the system clock's epoch, converted through
// file_clock::to_sys. When the time cannot be read, it returns 0.
std::int64_t MtimeSeconds(const fs::path& p) {
    std::error_code ec;
    const auto t = fs::last_write_time(p, ec);
    if (ec) return 0;
    const auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

// Entries of a folder of one kind, by name, without hidden or unusable names.
std::vector<fs::path> Entries(const fs::path& folder, bool folders) {
    std::vector<fs::path> out;
    std::error_code ec;
    // Iteration stops at the first error, whether in opening the folder or in advancing. The
    // entries gathered up to then are still returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsReceiverName(name)) continue;
        std::error_code typeEc;
        // Takes the type without following links, so links to folders or files are never listed. A
        // failed lookup gives a type that matches neither filter.
        const fs::file_type type = it->symlink_status(typeEc).type();
        if (folders ? type != fs::file_type::directory : type != fs::file_type::regular) continue;
        if (!folders && std::none_of(std::begin(kListedExtensions), std::end(kListedExtensions),
                                     [&](std::string_view ext) { return EqualNoCase(Extension(name), ext); })) {
            continue;
        }
        out.push_back(it->path());
    }
    // Sorts by path, so the host gets the same order for the same folder contents on every
    // request.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Fills m_Handlers with one closure per file command, keyed by command id. A later entry for the
// same id replaces an earlier one. The helper lambda binds a member-function pointer to this.
void CReceiverSim::InstallFileHandlers() {
    using namespace qr;
    auto on = [this](std::uint32_t cmd, void (CReceiverSim::*method)(const SimJournalEntry&)) {
        m_Handlers[cmd] = [this, method](const SimJournalEntry& e) { (this->*method)(e); };
    };
    on(CMD_STORAGE, &CReceiverSim::OnStorage);
    on(CMD_FOLDER_LIST, &CReceiverSim::OnFolderList);
    on(CMD_FILE_LIST, &CReceiverSim::OnFileList);
    on(CMD_FILE_DELETE, &CReceiverSim::OnFileDelete);
    on(CMD_FILE_REMOVE, &CReceiverSim::OnFileRemove);
    on(CMD_RENAME_FROM, &CReceiverSim::OnRenameFrom);
    on(CMD_RENAME_TO, &CReceiverSim::OnRenameTo);
    on(CMD_COPY_TO_DRIVE, &CReceiverSim::OnCopyToDrive);
    on(CMD_COPY_FILE, &CReceiverSim::OnCopyFile);
    on(CMD_COPY_CANCEL, &CReceiverSim::OnCopyCancel);
    // A disk rescan ignores its payload and only re-sends the disk info.
    m_Handlers[CMD_DISK_RESCAN] = [this](const SimJournalEntry&) { SendDiskInfo(); };
}

// Stores the payload's storage value, then always answers with the whole drive list between reset
// and end. The storage-changed notice follows only when the value differs from the stored one: 1
// after 1 sends no notice.
void CReceiverSim::OnStorage(const SimJournalEntry& e) {
    bool changed = false;
    {
        // The compare and the store happen under one lock, so the change test sees exactly the
        // value being replaced.
        std::lock_guard lock(m_Mutex);
        changed = m_Status.RecordStorage != U32(e);
        m_Status.RecordStorage = U32(e);
    }
    SendToHost(qr::CMD_STORAGE, qr::RW_DRIVE_LIST_RESET, nullptr, 0);
    for (std::uint32_t drive : m_Drives.Drives()) SendU32(qr::CMD_STORAGE, qr::RW_DRIVE_ENTRY, drive);
    SendToHost(qr::CMD_STORAGE, qr::RW_DRIVE_LIST_END, nullptr, 0);
    if (changed) SendToHost(qr::CMD_STORAGE, qr::RW_STORAGE_CHANGED, nullptr, 0);
}

void CReceiverSim::OnFolderList(const SimJournalEntry& e) {
    const SimListRequest request = DecodeListRequest(e.payload);
    // Reads the flag once, so every record of this reply is encoded in the same mode even if the
    // flag changes meanwhile.
    const bool malformed = m_Malformed.load();
    std::vector<SimFolderRecord> records;
    // Either a root tree item or the text "root" lists the drives. Any other path must resolve to
    // an existing folder. Otherwise the list goes out empty.
    if (request.treeItem == kRootTreeItem || EqualNoCase(request.path, kRootPath)) {
        for (std::uint32_t drive : m_Drives.Drives()) {
            // Any encoder result that tests false is skipped, and the list goes on with the next
            // entry.
            if (auto r = EncodeFolderRecord(request.treeItem, CSimDrives::DriveText(drive), malformed)) records.push_back(*r);
        }
    } else if (const auto folder = m_Drives.Resolve(request.path); folder && fs::is_directory(folder->path)) {
        for (const fs::path& p : Entries(folder->path, true)) {
            // The cap is checked before each add, so at most kMaxListRecords records are sent.
            if (records.size() >= kMaxListRecords) break;
            if (auto r = EncodeFolderRecord(request.treeItem, p.filename().string(), malformed)) records.push_back(*r);
        }
    } else {
        Note("no such folder");
    }
    // Reset and end go out even for an unknown folder, so the host's list is emptied rather than
    // left stale.
    SendToHost(qr::CMD_FOLDER_LIST, qr::RW_LIST_RESET, nullptr, 0);
    for (const auto& r : records) SendToHost(qr::CMD_FOLDER_LIST, qr::RW_LIST_RECORD, r.data(), r.size());
    SendToHost(qr::CMD_FOLDER_LIST, qr::RW_LIST_END, nullptr, 0);
}

// Builds one file-list entry. Non-project files get their own size and time and the note "event".
// A project with a readable header adds its IQ file's size and takes rate, band, centre, AGC and
// duration from the header. A project whose header fails keeps only its own size and time.
SimFileInfo CReceiverSim::FileInfo(const fs::path& p) const {
    SimFileInfo info;
    info.name = p.filename().string();
    std::uint64_t size = 0;
    qr::QrIsRegularFile(p, &size);
    info.sizeBytes = size;
    info.fileTime = SimFileTimeOfLocal(MtimeSeconds(p));
    if (!IsProject(p)) {
        info.note = "event";
        return info;
    }
    if (const auto header = CSimPlayFile::ReadHeader(p)) {
        std::uint64_t iqSize = 0;
        const fs::path iq = p.parent_path() / header->iqName;
        // The IQ size counts only when that file is regular. A missing IQ file leaves iqSize at 0,
        // so the listed seconds are computed from zero IQ bytes.
        if (IsRegular(iq)) qr::QrIsRegularFile(iq, &iqSize);
        info.sizeBytes += iqSize;
        info.iqRate = header->iqRate;
        info.bandType = static_cast<std::uint32_t>(qr::QrRateClassOf(header->iqRate));
        info.centerHz = header->centerHz;
        info.agc = header->agc ? 1 : 0;
        // Clamped so a very large IQ file at a low rate cannot wrap the 32-bit seconds field.
        info.seconds = static_cast<std::uint32_t>(std::min<std::uint64_t>(qr::QrTotalSeconds(iqSize, header->iqRate), kMaxU32));
    }
    return info;
}

void CReceiverSim::OnFileList(const SimJournalEntry& e) {
    const SimListRequest request = DecodeListRequest(e.payload);
    const bool malformed = m_Malformed.load();
    std::vector<SimFileRecord> records;
    if (const auto folder = m_Drives.Resolve(request.path); folder && fs::is_directory(folder->path)) {
        for (const fs::path& p : Entries(folder->path, false)) {
            if (records.size() >= kMaxListRecords) break;
            if (auto r = EncodeFileRecord(FileInfo(p), malformed)) records.push_back(*r);
        }
    } else {
        Note("no such folder");
    }
    SendToHost(qr::CMD_FILE_LIST, qr::RW_LIST_RESET, nullptr, 0);
    for (const auto& r : records) SendToHost(qr::CMD_FILE_LIST, qr::RW_LIST_RECORD, r.data(), r.size());
    // In malformed mode, one extra record goes out raw before the end. Its header claims
    // kOversizedLength bytes, but only kOversizedCarried bytes of 0xEE follow.
    if (malformed) {
        std::vector<std::uint8_t> raw(qr::kQrHeaderSize + kOversizedCarried, 0xEE);
        qr::QrPutHeader(raw.data(), qr::CMD_FILE_LIST, qr::RW_LIST_RECORD, kOversizedLength, 0xEEEEEEEE);
        SendRawToHost(raw);
    }
    SendToHost(qr::CMD_FILE_LIST, qr::RW_LIST_END, nullptr, 0);
    // The count covers only the encoded records, not the oversized one.
    Note(std::to_string(records.size()) + " files");
}

// True only while a recording of any kind has its writer open and p is that writer's project or IQ
// file.
bool CReceiverSim::BeingRecorded(const fs::path& p) const {
    if (m_Rec.kind == SimRecordKind::None || !m_Rec.writer.IsOpen()) return false;
    return qr::QrIsSameFile(m_Rec.writer.ProjectPath(), p) || qr::QrIsSameFile(m_Rec.writer.IqPath(), p);
}

// A file being recorded, or the open play file while playing or paused, is in use. When p is the
// open play file in any other state, that file is closed, which also empties m_Outbox. False is
// then returned so the caller can go on.
bool CReceiverSim::InUse(const fs::path& p) {
    if (BeingRecorded(p)) return true;
    if (!m_Player.file) return false;
    if (!qr::QrIsSameFile(m_Player.file->ProjectPath(), p) && !qr::QrIsSameFile(m_Player.file->IqPath(), p)) return false;
    if (m_Player.state == SimPlayState::Playing || m_Player.state == SimPlayState::Paused) return true;
    ClosePlayFile();
    return false;
}

// Returns p alone, or for a project with a readable header, p followed by the IQ file its header
// names in the same folder, if that file is regular.
std::vector<fs::path> CReceiverSim::PairOf(const fs::path& p) const {
    std::vector<fs::path> files = {p};
    if (!IsProject(p)) return files;
    if (const auto header = CSimPlayFile::ReadHeader(p)) {
        const fs::path iq = p.parent_path() / header->iqName;
        if (IsRegular(iq)) files.push_back(iq);
    }
    return files;
}

// Every check runs before anything is removed. In-use is tested for both files of a pair first, so
// a busy IQ file stops the delete before the project is touched.
void CReceiverSim::OnFileDelete(const SimJournalEntry& e) {
    if (TakeFailure(e.cmd)) return Fail(kErrDelete, "injected failure");
    const auto target = m_Drives.Resolve(qr::QrUtf16LeToUtf8(e.payload));
    if (!target) return Fail(kErrDelete, "not a path on a drive");
    if (!IsRegular(target->path)) return Fail(kErrDelete, "no such file");
    const auto files = PairOf(target->path);
    for (const fs::path& f : files) {
        if (InUse(f)) return Fail(kErrDelete, f.filename().string() + " is in use");
    }
    for (const fs::path& f : files) {
        std::error_code ec;
        // fs::remove also returns false when the file is already gone, so that case ends the
        // delete as a failure too.
        if (!fs::remove(f, ec)) return Fail(kErrDelete, "cannot remove " + f.filename().string() + ": " + ec.message());
    }
    // The folder is synced and the disk info sent only after every file of the pair has been
    // removed.
    qr::QrSyncFolder(target->path.parent_path());
    SendDiskInfo();
    Note(std::to_string(files.size()) + " files removed");
}

void CReceiverSim::OnFileRemove(const SimJournalEntry& e) {
    if (TakeFailure(e.cmd)) return Fail(kErrDelete, "injected failure");
    // The second argument lets the path carry a wildcard pattern, which Resolve may return
    // separately.
    const auto target = m_Drives.Resolve(qr::QrUtf16LeToUtf8(e.payload), true);
    if (!target) return Fail(kErrDelete, "not a path on a drive");
    // When no separate pattern comes back, the path's last component serves as the pattern within
    // its parent folder. Otherwise the pattern applies inside the resolved folder.
    const fs::path folder = target->pattern.empty() ? target->path.parent_path() : target->path;
    const std::string pattern = target->pattern.empty() ? target->path.filename().string() : target->pattern;
    int removed = 0;
    const bool all = RemoveMatching(folder, pattern, &removed);
    // Disk info goes out even on failure, since other matching files may already have been
    // removed.
    SendDiskInfo();
    if (!all) return Fail(kErrDelete, "files in use stay");
    Note(std::to_string(removed) + " files removed");
}

void CReceiverSim::OnRenameFrom(const SimJournalEntry& e) {
    // The first half of a two-step rename. An unresolvable path leaves m_RenameFrom empty, so the
    // next RenameTo fails with "no file to rename was named".
    m_RenameFrom = m_Drives.Resolve(qr::QrUtf16LeToUtf8(e.payload));
    if (!m_RenameFrom) Note("not a path on a drive");
}

void CReceiverSim::OnRenameTo(const SimJournalEntry& e) {
    // The source is taken and cleared first, so every RenameTo consumes it whatever the outcome.
    // Moving from an optional leaves it engaged, hence the reset.
    const auto from = std::move(m_RenameFrom);
    m_RenameFrom.reset();
    // Each failure sends the rename reply with RW_REQUEST before the error. Only success sends
    // RW_REPLY_OK.
    auto failed = [&](const std::string& why) {
        SendToHost(qr::CMD_RENAME_TO, qr::RW_REQUEST, nullptr, 0);
        Fail(kErrRename, why);
    };
    if (TakeFailure(e.cmd)) return failed("injected failure");
    if (!from) return failed("no file to rename was named");
    const auto to = m_Drives.Resolve(qr::QrUtf16LeToUtf8(e.payload));
    if (!to) return failed("not a path on a drive");
    if (to->drive != from->drive) return failed("a rename stays on its drive");
    if (!IsRegular(from->path)) return failed("no such file");
    for (const fs::path& f : PairOf(from->path)) {
        if (InUse(f)) return failed(f.filename().string() + " is in use");
    }
    if (const std::string why = RenamePair(from->path, to->path); !why.empty()) return failed(why);
    SendToHost(qr::CMD_RENAME_TO, qr::RW_REPLY_OK, nullptr, 0);
}

// Returns an empty string on success, otherwise the reason. A plain file gets a no-replace rename.
// For a recording, the project is rewritten to a temp file beside `to` with a header naming the
// new IQ file. The IQ file is then moved, the temp is committed as `to`, and the old project is
// unlinked.
std::string CReceiverSim::RenamePair(const fs::path& from, const fs::path& to) {
    // The same path is a success with nothing done.
    if (from == to) return {};
    const std::string toName = to.filename().string();
    if (!IsReceiverName(toName) || !qr::QrIsWritableFileName(toName)) return "not a plain file name";
    // An existing entry of that name blocks the rename unless it is the source file itself.
    if (auto taken = CSimDrives::FindEntry(to.parent_path(), toName); taken && !qr::QrIsSameFile(*taken, from)) {
        return toName + " exists";
    }
    // Only a project whose header reads is handled as a recording. A .qpj with an unreadable
    // header is renamed like any other file.
    const auto header = IsProject(from) ? CSimPlayFile::ReadHeader(from) : std::nullopt;
    if (!header) {
        const int err = qr::QrRenameNoReplace(from, to);
        return err == 0 ? std::string() : std::string("cannot rename: ") + std::strerror(err);
    }
    if (!IsProject(to)) return "a recording keeps its .qpj extension";
    // A recording: its IQ file takes the new name too, and the header names it.
    const fs::path oldIq = from.parent_path() / header->iqName;
    // The IQ name follows the new stem: renaming to "pass2.qpj" names the IQ file "pass2" followed
    // by kQrIqSuffix.
    const std::string newIqName = to.stem().string() + std::string(qr::kQrIqSuffix);
    const fs::path newIq = to.parent_path() / newIqName;
    const bool haveIq = IsRegular(oldIq);
    // The name clash is tested only when there is an IQ file to move.
    if (auto taken = CSimDrives::FindEntry(to.parent_path(), newIqName);
        haveIq && taken && !qr::QrIsSameFile(*taken, oldIq)) {
        return newIqName + " exists";
    }
    qr::CQrTempFile temp;
    if (const int err = temp.Create(to)) return std::string("cannot create: ") + std::strerror(err);
    qr::CQrTextReader reader;
    if (!reader.Open(from, qr::QrTextDialect::Utility)) return "cannot read the project file";
    qr::CQrTextWriter writer(temp.Fd());
    std::string line;
    // The BOM is written, then the old first line is read and dropped, and a header line naming
    // the new IQ file takes its place. A project with no first line fails here.
    bool ok = writer.WriteBom() && reader.ReadLine(line) == qr::CQrTextReader::Status::Line &&
              writer.WriteLine(qr::QrFormatProjectHeader(newIqName, header->iqRate, header->centerHz, header->agc));
    // Copies the remaining lines unchanged. Any reader status other than Line ends the loop, and
    // so does the first failed write.
    for (auto status = reader.ReadLine(line); ok && status == qr::CQrTextReader::Status::Line;
         status = reader.ReadLine(line)) {
        ok = writer.WriteLine(line);
    }
    if (!ok || !writer.Flush() || temp.Finish() != 0) return "cannot write the renamed project file";
    // The IQ file moves only when it exists and its path actually changes.
    const bool moveIq = haveIq && oldIq != newIq;
    if (moveIq) {
        // The move comes before the project is named, so a failed move returns while the old
        // project still names the old IQ file.
        if (const int err = qr::QrRenameNoReplace(oldIq, newIq)) return std::string("cannot move the IQ file: ") + std::strerror(err);
    }
    if (const int err = temp.Commit(false)) {
        // If the project cannot be named, the IQ file is moved back, so the old project's header
        // again names an existing file.
        if (moveIq) qr::QrRenameNoReplace(newIq, oldIq);
        return std::string("cannot name the project file: ") + std::strerror(err);
    }
    ::unlink(from.c_str());
    // Syncs the target folder only after the new project is named and the old one unlinked.
    qr::QrSyncFolder(to.parent_path());
    return {};
}

// Stores the target drive for the copies that follow, even when it is unknown. The reply then
// reports 0 MB, and a later CopyFile fails with "no target drive".
void CReceiverSim::OnCopyToDrive(const SimJournalEntry& e) {
    const std::uint32_t drive = U32(e);
    m_CopyTarget = drive;
    const std::uint64_t freeMB = m_Drives.HasDrive(drive) ? m_Drives.DiskSpace(drive).free / kBytesPerMB : 0;
    // Free MB are clamped to 32 bits before they are sent.
    SendU32(qr::CMD_COPY_TO_DRIVE, qr::RW_REQUEST, static_cast<std::uint32_t>(std::min<std::uint64_t>(freeMB, kMaxU32)));
    Note(CSimDrives::DriveText(drive) + " has " + std::to_string(freeMB) + " MB free");
}

// Maps each file of the pair to its place on the target drive before anything is queued, so a pair
// is queued whole or not at all. Only recording blocks a copy; a file being played can still be
// copied.
void CReceiverSim::OnCopyFile(const SimJournalEntry& e) {
    const std::string text = qr::QrUtf16LeToUtf8(e.payload);
    if (TakeFailure(e.cmd)) return Fail(kErrCreateExtFile, "injected failure");
    if (!m_CopyTarget || !m_Drives.HasDrive(*m_CopyTarget)) return Fail(kErrCreateExtFile, "no target drive");
    const auto source = m_Drives.Resolve(text);
    if (!source) return Fail(kErrCreateExtFile, "not a path on a drive");
    if (source->drive == *m_CopyTarget) return Fail(kErrCreateExtFile, "the target is the same drive");
    if (!IsRegular(source->path)) return Fail(kErrCreateExtFile, "no such file");
    CSimCopier::Job job;
    job.label = text;
    for (const fs::path& f : PairOf(source->path)) {
        if (BeingRecorded(f)) return Fail(kErrCreateExtFile, f.filename().string() + " is being recorded");
        const auto target = m_Drives.OnDrive(f, source->drive, *m_CopyTarget);
        if (!target) return Fail(kErrCreateExtFile, "no place for it on " + CSimDrives::DriveText(*m_CopyTarget));
        job.files.emplace_back(f, *target);
    }
    Note("to " + CSimDrives::DriveText(*m_CopyTarget) + ", " + std::to_string(job.files.size()) + " files queued");
    m_Copier->Add(std::move(job));
}

void CReceiverSim::OnCopyCancel(const SimJournalEntry&) {
    // Busy is read before Cancel, so the note tells whether a copy was actually running.
    const bool busy = m_Copier->Busy();
    m_Copier->Cancel();
    Note(busy ? "copy cancelled" : "nothing to cancel");
}

}  // namespace qrsim
