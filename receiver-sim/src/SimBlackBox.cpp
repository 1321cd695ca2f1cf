// The black box (a ring of fixed-length units on the record drive; an event saves the
// units up to it) and event recording (continuous files of a fixed length; an event
// keeps the last few). Each saved event leaves a small text file that names the
// recordings it keeps: "bbr_event_0000.bbr", "evt_event_0000.qev".
#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>

#include "Quorel2FileUtil/CQrTempFile.h"
#include "Quorel2FileUtil/CQrTextWriter.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrText.h"
#include "receiversim/CReceiverSim.h"

namespace qrsim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRingPrefix = "bbr_record";
constexpr const char* kBlackBoxEventPrefix = "bbr_event";
constexpr const char* kEventFilePrefix = "evt_record";
constexpr const char* kEventPrefix = "evt_event";
constexpr std::uint32_t kMaxFileSeconds = 86'400;
constexpr std::uint32_t kMaxEventFiles = 64;
constexpr std::uint32_t kMaxNumbered = 9999;
constexpr std::uint32_t kMalformedCount = 0x7FFFFFFF;
constexpr std::uint32_t kRunStateStopped = 3;

// Pads to at least four digits, so 7 gives "bbr_record_0007". Numbers above 9999 print with more
// digits.
std::string Numbered(const char* prefix, std::uint32_t n) {
    std::string digits = std::to_string(n);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return std::string(prefix) + "_" + digits;
}

// Shortest round-trip form of the value. A conversion error yields "0".
std::string Decimal(double v) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// A small UTF-16 text file in the project files' form; it appears whole or not at all.
int WriteTextFile(const fs::path& target, const std::vector<std::string>& lines) {
    // The lines are written to a temporary file and only committed once the BOM, every line and
    // the flush succeed. Any non-zero return is an error code for strerror, and 0 means the target
    // now holds the full text.
    qr::CQrTempFile temp;
    if (const int e = temp.Create(target)) return e;
    qr::CQrTextWriter writer(temp.Fd());
    bool ok = writer.WriteBom();
    // Once a write fails, the && stops any further writes, and LastError reports the first
    // failure.
    for (const std::string& line : lines) ok = ok && writer.WriteLine(line);
    if (!(ok && writer.Flush())) return writer.LastError();
    if (const int e = temp.Finish()) return e;
    return temp.Commit(true);
}

// A file that is missing or unreadable counts as 0 bytes, so the size totals never fail.
std::uint64_t SizeOf(const fs::path& p) {
    std::error_code ec;
    const std::uint64_t size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

// An out-of-range value takes the default, not the nearest bound: a 0 seconds-per-unit becomes the
// default unit length, not 1.
std::uint32_t Clamp(std::uint32_t v, std::uint32_t low, std::uint32_t high, std::uint32_t otherwise) {
    return v >= low && v <= high ? v : otherwise;
}

}  // namespace

// Matching paths are collected before any removal so the directory iteration is not disturbed.
// Only regular files are considered: symlinks are looked at by their own status and skipped. Files
// in use are left in place and make the result false. An iteration error simply ends the scan. The
// optional counter is added to, not reset.
bool CReceiverSim::RemoveMatching(const fs::path& folder, const std::string& pattern, int* removed) {
    bool all = true;
    std::error_code ec;
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->symlink_status(typeEc).type() != fs::file_type::regular) continue;
        if (CSimDrives::MatchWildcard(pattern, it->path().filename().string())) matches.push_back(it->path());
    }
    for (const fs::path& p : matches) {
        std::error_code removeEc;
        if (InUse(p) || !fs::remove(p, removeEc)) {
            all = false;
        } else if (removed) {
            ++*removed;
        }
    }
    return all;
}

void CReceiverSim::SendRingStatus() {
    // Three LE32 words: the current unit, the ring length, and how many units hold a recording.
    // The ring length is replaced by kMalformedCount while m_Malformed is set.
    std::uint8_t v[kBBRingStatusSize];
    qr::PutLE32(v, m_BlackBox.unit);
    qr::PutLE32(v + 4, m_Malformed.load() ? kMalformedCount : m_BlackBox.units);
    qr::PutLE32(v + 8, m_BlackBox.unitsRecorded);
    SendToHost(qr::CMD_BBREC_STATUS, qr::RW_BB_RING_STATUS, v, sizeof v);
}

void CReceiverSim::OnBlackBoxParam(const SimJournalEntry& e) {
    const auto p = DecodeBBRecParam(e.payload);
    if (!p) return Note("short parameters ignored");
    // Only the unit length and the number of units an event keeps change here. The ring length
    // m_BlackBox.units is not set by these parameters.
    m_BlackBox.unitSeconds = Clamp(p->unitSeconds, 1, kMaxFileSeconds, SimBlackBox::kDefaultUnitSeconds);
    m_BlackBox.keepUnits = Clamp(p->keepUnits, 1, kBBEventSavedMaxUnits, SimBlackBox::kDefaultKeepUnits);
    Note(std::to_string(m_BlackBox.unitSeconds) + " s per unit, " + std::to_string(m_BlackBox.keepUnits) + " kept");
}

void CReceiverSim::OnBlackBoxStart(const SimJournalEntry& e) {
    if (m_Rec.kind != SimRecordKind::None) return Fail(kErrMode, "a recording runs");
    if (Stream() == SimStream::Play) return Fail(kErrMode, "in play mode");
    if (TakeFailure(e.cmd)) return Fail(kErrCreateRecFile, "injected failure");
    // The checks run in this order, so a running recording or play mode is reported before an
    // injected failure or a missing drive.
    const auto folder = m_Drives.RecordFolder(Status().RecordDrive);
    if (!folder) return Fail(kErrNoDrive, "no record drive");
    int removed = 0;
    // Every earlier ring unit and black-box event file is deleted before the ring restarts at unit
    // 0. The number actually removed goes into the note.
    RemoveMatching(*folder, std::string(kRingPrefix) + "_*.*", &removed);
    RemoveMatching(*folder, std::string(kBlackBoxEventPrefix) + "_*.*", &removed);
    m_BlackBox.unit = 0;
    // This is 1, not 0, because unit 0 starts recording right away and counts as holding data.
    m_BlackBox.unitsRecorded = 1;
    m_BlackBox.eventIndex = 0;
    m_BlackBox.pending.clear();
    const std::string name = Numbered(kRingPrefix, 0);
    // If the first unit cannot be opened, the start gets no reply and no status.
    if (!BeginRecording(SimRecordKind::BlackBox, name)) return;
    Reply(e);
    SendRingStatus();
    SendText(qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT, name);
    Note(std::to_string(removed) + " old ring files removed");
}

void CReceiverSim::BlackBoxSecond() {
    if (m_Rec.kind != SimRecordKind::BlackBox) return;
    std::uint8_t stamp[kBBFrameTimeSize];
    // A frame-time report goes out every second. It holds the current unit, the seconds in the
    // current unit file, the wall clock in seconds, and the recording's running second count.
    qr::PutLE32(stamp, m_BlackBox.unit);
    qr::PutLE32(stamp + 4, m_Rec.writer.Seconds());
    qr::PutLE32(stamp + 8, static_cast<std::uint32_t>(std::time(nullptr)));
    qr::PutLE32(stamp + 12, m_Rec.seconds);
    SendToHost(qr::CMD_BBREC_STATUS, qr::RW_BB_FRAME_TIME, stamp, sizeof stamp);
    if (m_Rec.writer.Seconds() < m_BlackBox.unitSeconds) return;

    const std::uint32_t done = m_BlackBox.unit;
    auto& pending = m_BlackBox.pending;
    // Events waiting on the unit that just filled are saved now, before the ring moves on, so
    // their kept units end with the complete one.
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->unit == done) {
            SaveBlackBoxEvent(*it);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    // With 10 units, unit 9 is followed by 0. The file that previously held the next number is
    // removed before it is reused.
    const std::uint32_t next = (done + 1) % m_BlackBox.units;
    const std::string name = Numbered(kRingPrefix, next);
    RemoveMatching(m_Rec.folder, name + ".*");
    // On failure the recording stops by itself and m_BlackBox.unit still names the finished unit.
    if (!NextRecordFile(name)) return StopBySelf(0, "cannot start ring unit " + name);
    m_BlackBox.unit = next;
    // The count grows by one per completed unit up to the ring length, which tells
    // SaveBlackBoxEvent how many units hold real data.
    m_BlackBox.unitsRecorded = std::min(m_BlackBox.unitsRecorded + 1, m_BlackBox.units);
    SendRingStatus();
    SendText(qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT, name);
}

void CReceiverSim::OnBlackBoxEvent(const SimJournalEntry& e) {
    if (m_Rec.kind != SimRecordKind::BlackBox) return Fail(kErrMode, "no black-box recording runs");
    const auto event = DecodeBBRecEvent(e.payload);
    if (!event) return Note("short event record ignored");
    // An event names its unit. A unit outside the ring is taken as the current one.
    SimBlackBox::Pending p{*event, event->unit < m_BlackBox.units ? event->unit : m_BlackBox.unit};
    // Any other unit is already closed, so the event is saved at once. An event on the current
    // unit waits until that unit is complete.
    if (p.unit != m_BlackBox.unit) return SaveBlackBoxEvent(p);  // its unit is complete already
    m_BlackBox.pending.push_back(p);
    Note("saved when unit " + std::to_string(p.unit) + " is complete");
}

void CReceiverSim::SaveBlackBoxEvent(const SimBlackBox::Pending& p) {
    const std::uint32_t keep = std::min(m_BlackBox.keepUnits, m_BlackBox.unitsRecorded);
    std::vector<std::uint32_t> units;
    // Lists the units oldest first, ending at the event's unit and wrapping around the ring. For a
    // 10-unit ring, keep 3 and unit 1, k runs 2, 1, 0 and gives 9, 0, 1.
    for (std::uint32_t k = keep; k-- > 0;) units.push_back((p.unit + m_BlackBox.units - k) % m_BlackBox.units);
    // The event index keeps counting, but the file name wraps after 9999. Index 10000 is written
    // as bbr_event_0000.bbr over the earlier file.
    const std::uint32_t index = m_BlackBox.eventIndex++;
    const std::string name = Numbered(kBlackBoxEventPrefix, index % (kMaxNumbered + 1)) + ".bbr";
    std::vector<std::string> lines = {
        "$BBR," + std::to_string(index) + ",TYPE," + std::to_string(p.event.type) + ",UNIT," + std::to_string(p.unit),
        "VALUES," + Decimal(p.event.values[0]) + "," + Decimal(p.event.values[1]) + "," +
            Decimal(p.event.values[2])};
    for (std::uint32_t u : units) lines.push_back("UNIT," + std::to_string(u) + "," + Numbered(kRingPrefix, u) + ".qpj");
    // A write failure is only logged. The host still receives the saved-event report below.
    if (const int err = WriteTextFile(m_Rec.folder / name, lines)) {
        Event("cannot write " + name + ": " + std::strerror(err));
    }
    std::uint8_t report[kBBEventSavedSize] = {};
    qr::PutLE32(report, index);
    qr::PutLE32(report + 4, m_Malformed.load() ? kMalformedCount : static_cast<std::uint32_t>(units.size()));
    // Unit slots beyond the listed units stay zero from the initialiser, and at most
    // kBBEventSavedMaxUnits are copied.
    for (std::size_t i = 0; i < units.size() && i < kBBEventSavedMaxUnits; ++i) qr::PutLE32(report + 8 + 4 * i, units[i]);
    SendToHost(qr::CMD_BBREC_STATUS, qr::RW_BB_EVENT_SAVED, report, sizeof report);
    Event("black-box event " + std::to_string(index) + " (type " + std::to_string(p.event.type) + ") saved as " +
          name + " -> 63/159");
}

void CReceiverSim::OnBlackBoxStop(const SimJournalEntry& e) {
    if (m_Rec.kind == SimRecordKind::BlackBox) {
        // Events still waiting on the unfinished unit are written before the recording ends, so
        // none are dropped.
        for (const auto& p : m_BlackBox.pending) SaveBlackBoxEvent(p);
        m_BlackBox.pending.clear();
        EndRecording("stopped by the host");
    } else if (m_Rec.kind != SimRecordKind::None) {
        return Fail(kErrMode, "another recording runs");
    }
    // A stop with nothing recording still sets the stopped run state and replies. Only a different
    // kind of recording is refused.
    SetRunState(kRunStateStopped);
    Reply(e);
}

void CReceiverSim::OnEventParam(const SimJournalEntry& e) {
    const auto p = DecodeBBRecParam(e.payload);  // the same two words: seconds per file, files kept
    if (!p) return Note("short parameters ignored");
    m_EventRec.fileSeconds = Clamp(p->unitSeconds, 1, kMaxFileSeconds, SimEventRecording::kDefaultFileSeconds);
    m_EventRec.keepFiles = Clamp(p->keepUnits, 1, kMaxEventFiles, SimEventRecording::kDefaultKeepFiles);
    Note(std::to_string(m_EventRec.fileSeconds) + " s per file, " + std::to_string(m_EventRec.keepFiles) + " kept");
}

void CReceiverSim::OnEventReady(const SimJournalEntry& e) {
    const std::uint32_t drive = Status().RecordDrive;
    SimEvtStatus s;
    const SimDiskSpace space = m_Drives.DiskSpace(drive);
    s.total = space.total;
    s.free = space.free;
    // The min keeps the subtraction from wrapping when the reported free space exceeds the total.
    s.used = space.total - std::min(space.free, space.total);
    s.foreverAvailable = s.eventAvailable = space.free;
    if (const auto folder = m_Drives.RecordFolder(drive)) {
        std::error_code ec;
        for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const bool iq = CSimDrives::MatchWildcard("*.iqq", name);
            // Every evt_record_ file adds to the continuous total, but only the .iqq ones are
            // counted as files. .qev event files make up the event totals.
            if (CSimDrives::MatchWildcard(std::string(kEventFilePrefix) + "_*", name)) {
                s.foreverUsed += SizeOf(it->path());
                if (iq) ++s.foreverFiles;
            } else if (CSimDrives::MatchWildcard("*.qev", name)) {
                s.eventUsed += SizeOf(it->path());
                ++s.eventFiles;
            }
        }
        // Recordings kept by saved events also add their .iqq size and count to the event totals.
        for (const std::string& kept : m_EventRec.kept) {
            s.eventUsed += SizeOf(*folder / (kept + ".iqq"));
            ++s.eventIqFiles;
        }
    }
    const auto bytes = EncodeEvtStatus(s);
    SendToHost(e.cmd, qr::RW_REQUEST, bytes.data(), bytes.size());
    Note(std::to_string(s.eventAvailable) + " bytes available");
}

void CReceiverSim::OnEventStart(const SimJournalEntry& e) {
    if (m_Rec.kind != SimRecordKind::None) return Fail(kErrMode, "a recording runs");
    if (Stream() == SimStream::Play) return Fail(kErrMode, "in play mode");
    if (TakeFailure(e.cmd)) return Fail(kErrCreateRecFile, "injected failure");
    const auto folder = m_Drives.RecordFolder(Status().RecordDrive);
    if (!folder) return Fail(kErrNoDrive, "no record drive");
    // The ring, the kept set and any pending event start empty for each recording.
    m_EventRec.ring.clear();
    m_EventRec.kept.clear();
    m_EventRec.pendingReason.reset();
    m_EventRec.fileNo = 0;
    // The file number restarts at the first evt_record_ number without a .qpj on the drive, capped
    // at 9999.
    while (m_EventRec.fileNo < kMaxNumbered &&
           CSimDrives::FindEntry(*folder, Numbered(kEventFilePrefix, m_EventRec.fileNo) + ".qpj")) {
        ++m_EventRec.fileNo;
    }
    // The event number is not reset here. It continues from its last value and skips past numbers
    // whose .qev already exists.
    while (m_EventRec.eventNo < kMaxNumbered &&
           CSimDrives::FindEntry(*folder, Numbered(kEventPrefix, m_EventRec.eventNo) + ".qev")) {
        ++m_EventRec.eventNo;
    }
    const std::string name = Numbered(kEventFilePrefix, m_EventRec.fileNo);
    if (!BeginRecording(SimRecordKind::Event, name)) return;
    Reply(e);
    SendText(qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT, name);
    SendText(qr::CMD_EVTREC_TEXT, qr::RW_EVT_STATUS_TEXT, name);
}

void CReceiverSim::EventSecond() {
    if (m_Rec.kind != SimRecordKind::Event) return;
    // Each second tells the host whether an event is waiting. A waiting event is saved before the
    // file rolls over, so the full file is listed as current.
    SendU32(qr::CMD_EVTREC_TEXT, qr::RW_EVT_STATUS_WORD, m_EventRec.pendingReason ? 1 : 0);
    if (m_EventRec.pendingReason) SaveEvent();
    if (m_Rec.writer.Seconds() < m_EventRec.fileSeconds) return;
    // The finished file joins the ring of completed files.
    m_EventRec.ring.push_back(m_Rec.writer.Base());
    // The oldest completed files drop out until at most keepFiles remain. A file that a saved
    // event listed is kept on the drive, while every other one is deleted.
    while (m_EventRec.ring.size() > m_EventRec.keepFiles) {
        const std::string oldest = m_EventRec.ring.front();
        m_EventRec.ring.pop_front();
        if (!m_EventRec.kept.count(oldest)) RemoveMatching(m_Rec.folder, oldest + ".*");
    }
    // The file number wraps from 9999 to 0, and any leftover file with the new number is deleted
    // first.
    m_EventRec.fileNo = (m_EventRec.fileNo + 1) % (kMaxNumbered + 1);
    const std::string name = Numbered(kEventFilePrefix, m_EventRec.fileNo);
    RemoveMatching(m_Rec.folder, name + ".*");
    if (!NextRecordFile(name)) return StopBySelf(0, "cannot start " + name);
    SendText(qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT, name);
    SendText(qr::CMD_EVTREC_TEXT, qr::RW_EVT_STATUS_TEXT, name);
}

void CReceiverSim::OnEventEvent(const SimJournalEntry& e) {
    if (m_Rec.kind != SimRecordKind::Event) return Fail(kErrMode, "no event recording runs");
    // Only one event can be pending at a time. A second one before the next second's save is
    // dropped.
    if (m_EventRec.pendingReason) return Note("an event is being written: ignored");
    std::string reason = qr::QrUtf16LeToUtf8(e.payload);
    std::replace(reason.begin(), reason.end(), ',', ' ');  // the event file is comma-separated
    // An empty reason is recorded as "event". The save happens on the next EventSecond or on stop.
    m_EventRec.pendingReason = reason.empty() ? std::string("event") : reason;
    SendText(qr::CMD_EVTREC_TEXT, qr::RW_EVT_WRITING_TEXT2, *m_EventRec.pendingReason);
}

void CReceiverSim::SaveEvent() {
    std::vector<std::string> files = {m_Rec.writer.Base()};
    // The current file plus the newest completed files, keepFiles in all, reversed to oldest
    // first. With keep 3, ring a,b,c,d and current e, the list is c,d,e.
    for (auto it = m_EventRec.ring.rbegin(); it != m_EventRec.ring.rend() && files.size() < m_EventRec.keepFiles; ++it) {
        files.push_back(*it);
    }
    std::reverse(files.begin(), files.end());
    const std::string name = Numbered(kEventPrefix, m_EventRec.eventNo) + ".qev";
    m_EventRec.eventNo = (m_EventRec.eventNo + 1) % (kMaxNumbered + 1);
    std::vector<std::string> lines = {"$QEV," + name + ",REASON," + *m_EventRec.pendingReason};
    for (const std::string& f : files) {
        // Inserting into the kept set stops EventSecond from deleting these files when they leave
        // the ring.
        m_EventRec.kept.insert(f);
        lines.push_back("FILE," + f + ".qpj");
    }
    // A write failure is only logged. The event number has already advanced and the event is still
    // cleared and reported.
    if (const int err = WriteTextFile(m_Rec.folder / name, lines)) {
        Event("cannot write " + name + ": " + std::strerror(err));
    }
    m_EventRec.pendingReason.reset();
    SendText(qr::CMD_EVTREC_TEXT, qr::RW_EVT_WRITING_TEXT, name);
    SendText(qr::CMD_EVTREC_TEXT, qr::RW_EVT_FURTHER_TEXT, "kept " + std::to_string(files.size()) + " files");
    Event("event saved as " + name + " -> 131/179, 131/182");
    SendEventList();
}

void CReceiverSim::OnEventStop(const SimJournalEntry& e) {
    if (m_Rec.kind == SimRecordKind::Event) {
        // A waiting event is saved before the recording ends, so it names the last file.
        if (m_EventRec.pendingReason) SaveEvent();
        EndRecording("stopped by the host");
    } else if (m_Rec.kind != SimRecordKind::None) {
        return Fail(kErrMode, "another recording runs");
    }
    SetRunState(kRunStateStopped);
    Reply(e);
}

void CReceiverSim::SendEventList() {
    std::vector<fs::path> events;
    if (const auto folder = m_Drives.RecordFolder(Status().RecordDrive)) {
        std::error_code ec;
        for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (CSimDrives::MatchWildcard("*.qev", it->path().filename().string())) events.push_back(it->path());
        }
    }
    // Sorting by path puts the zero-padded names in numeric order.
    std::sort(events.begin(), events.end());
    SendToHost(qr::CMD_EVENT_LIST, qr::RW_LIST_RESET, nullptr, 0);
    std::uint32_t index = 0;
    for (const fs::path& p : events) {
        std::error_code ec;
        const auto mtime = std::chrono::file_clock::to_sys(fs::last_write_time(p, ec));
        const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(mtime.time_since_epoch()).count();
        // The index advances even when a record is not encoded, so indices follow the sorted
        // files.
        if (auto r = EncodeEventRecord(index++, 0, SimFileTimeOfLocal(seconds), p.filename().string(), m_Malformed)) {
            SendToHost(qr::CMD_EVENT_LIST, qr::RW_LIST_RECORD, r->data(), r->size());
        }
    }
    SendToHost(qr::CMD_EVENT_LIST, qr::RW_LIST_END, nullptr, 0);
}

}  // namespace qrsim
