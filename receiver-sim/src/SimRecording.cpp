// Manual recording: the record name, start, stop (by the host, by time, or when the
// drive fills) and end, and the writing of each recorded second. The black box and
// event recording write their files through the same steps.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "Quorel2FileUtil/QrProjectFormat.h"
#include "QuorelMFC/QrText.h"
#include "receiversim/CReceiverSim.h"

namespace qrsim {
namespace {

// First-generation recording rate when RecordBW is 1.
constexpr std::uint32_t kGen1WideRate = 30'000'000;
// First-generation rate for any RecordBW other than 1.
constexpr std::uint32_t kGen1NarrowRate = 10'000'000;
constexpr std::uint32_t kStopTypeAuto = 1;
constexpr std::uint32_t kRunStateRecording = 2;
constexpr std::uint32_t kRunStateStopped = 3;
constexpr std::uint32_t kRunStatePreview = 5;
constexpr std::uint64_t kBytesPerMB = 1ull << 20;
// Free space must exceed one more second of IQ data plus this margin, or the recording stops.
constexpr std::uint64_t kSpaceMargin = 1ull << 20;  // beyond the next second, for the project file
// Name and extension must fit a file record's name field with its terminator.
constexpr std::size_t kMaxNameUnits = kFileNameUnits - 1 - qr::kQrProjectSuffix.size();

// A case-insensitive suffix test. A text shorter than the suffix never matches.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char a = text[text.size() - end.size() + i];
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(end[i]))) {
            return false;
        }
    }
    return true;
}

// Pads to two digits, so 7 gives "07" and 12 stays "12".
std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

// The second generation records at the status IQ rate as it stands. The first generation picks
// between its two fixed rates by RecordBW.
std::uint32_t CReceiverSim::RecordRate() const {
    if (IsSecondGeneration()) return m_Status.IQRate;
    return m_Status.RecordBW == 1 ? kGen1WideRate : kGen1NarrowRate;
}

// Builds a stamp from local time as year, month and day, an underscore, then hours, minutes and
// seconds. When a .qpj or .iqq of that name exists, "_1", then "_2" and so on is appended until
// neither exists.
std::string CReceiverSim::UniqueDefaultName(const std::filesystem::path& folder) const {
    // The receiver's own name for a recording: the moment it started.
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    const std::string stamp = std::to_string(t.tm_year + 1900) + Two(t.tm_mon + 1) + Two(t.tm_mday) + "_" +
                              Two(t.tm_hour) + Two(t.tm_min) + Two(t.tm_sec);
    std::string name = stamp;
    for (int n = 1; CSimDrives::FindEntry(folder, name + ".qpj") || CSimDrives::FindEntry(folder, name + ".iqq"); ++n) {
        name = stamp + "_" + std::to_string(n);
    }
    return name;
}

// An empty name only registers the host and gets no reply. The pending name is cleared before any
// check, so a rejected name leaves none for the next start.
void CReceiverSim::OnRecordName(const SimJournalEntry& e) {
    const std::string text = qr::QrUtf16LeToUtf8(e.payload);
    if (text.empty()) {
        Note("no name: the host registers for the replies");
        return;
    }
    m_Rec.pendingName.clear();
    if (TakeFailure(e.cmd)) return Fail(kErrRecordFile, "injected failure");
    std::string base = text;
    // A ".qpj" ending in any case is dropped, so the base names both files of the pair.
    if (EndsWithNoCase(base, qr::kQrProjectSuffix)) base.resize(base.size() - qr::kQrProjectSuffix.size());
    // Dividing the UTF-16 byte count by 2 gives code units. The base must leave room for the
    // suffix and the terminator in the record's name field.
    if (!qr::QrIsWritableFileName(base) || qr::QrUtf8ToUtf16Le(base, false).size() / 2 > kMaxNameUnits) {
        return Fail(kErrRecordFile, "not a plain file name");
    }
    std::uint32_t drive = 0;
    {
        std::lock_guard lock(m_Mutex);
        drive = m_Status.RecordDrive;
    }
    const auto folder = m_Drives.RecordFolder(drive);
    if (!folder) return Fail(kErrNoDrive, "no drive " + CSimDrives::DriveText(drive));
    // A clash is answered with RW_RECORD_FILE_EXISTS and a note rather than a device error. No
    // pending name is kept.
    if (CSimDrives::FindEntry(*folder, base + ".qpj") || CSimDrives::FindEntry(*folder, base + ".iqq")) {
        SendToHost(qr::CMD_RECORD_NAME, qr::RW_RECORD_FILE_EXISTS, nullptr, 0);
        return Note("exists");
    }
    m_Rec.pendingName = base;
    SendText(qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT, base);
    SendToHost(qr::CMD_RECORD_NAME, qr::RW_REPLY_OK, nullptr, 0);
}

void CReceiverSim::OnRecordStart(const SimJournalEntry& e) {
    // A second manual start is acknowledged without restarting the recording.
    if (m_Rec.kind == SimRecordKind::Manual) {
        Reply(e);
        return Note("already recording");
    }
    if (m_Rec.kind != SimRecordKind::None) return Fail(kErrMode, "another recording runs");
    if (Stream() == SimStream::Play) return Fail(kErrMode, "in play mode");
    if (TakeFailure(e.cmd)) return Fail(kErrCreateRecFile, "injected failure");
    std::uint32_t drive = 0, stopAfter = 0;
    {
        std::lock_guard lock(m_Mutex);
        drive = m_Status.RecordDrive;
        // With the automatic stop type, a stop time of 0 is raised to 1 second.
        if (m_Status.RecordStopType == kStopTypeAuto) stopAfter = std::max<std::uint32_t>(m_Status.RecordStopTime, 1);
    }
    const auto folder = m_Drives.RecordFolder(drive);
    if (!folder) return Fail(kErrNoDrive, "no drive " + CSimDrives::DriveText(drive));
    // A host-given name is used once. It is cleared, so the next start without a name gets a
    // timestamp name.
    const bool named = !m_Rec.pendingName.empty();
    const std::string base = named ? m_Rec.pendingName : UniqueDefaultName(*folder);
    m_Rec.pendingName.clear();
    // BeginRecording reports its own failure, so no reply is sent here.
    if (!BeginRecording(SimRecordKind::Manual, base)) return;
    // Set after BeginRecording, which resets stopAfter to 0.
    m_Rec.stopAfter = stopAfter;
    Reply(e);
    // The host learns the default name only when it did not name the recording itself.
    if (!named) SendText(qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT, base);
    if (stopAfter > 0) Note("stops by itself after " + std::to_string(stopAfter) + " s");
}

void CReceiverSim::OnRecordStop(const SimJournalEntry& e) {
    if (m_Rec.kind == SimRecordKind::BlackBox || m_Rec.kind == SimRecordKind::Event) {
        return Fail(kErrMode, "the black box or event recording runs");
    }
    // Only a manual recording is ended. With nothing running, the run state is still set to
    // stopped and the reply sent.
    if (m_Rec.kind == SimRecordKind::Manual) EndRecording("stopped by the host");
    SetRunState(kRunStateStopped);
    Reply(e);
}

void CReceiverSim::OnRecordEnd(const SimJournalEntry& e) {
    // Returns to preview only when nothing is recording. The reply is always sent.
    if (m_Rec.kind == SimRecordKind::None) SetRunState(kRunStatePreview);
    Reply(e);
}

// Snapshots drive, rate, centre and AGC under the lock; a nonzero option rate overrides the
// computed one. The writer is created before kind is set, so a failed create leaves the state as
// it was. ENOSPC maps to the disk-full code.
bool CReceiverSim::BeginRecording(SimRecordKind kind, const std::string& base) {
    {
        std::lock_guard lock(m_Mutex);
        m_Rec.drive = m_Status.RecordDrive;
        m_Rec.rate = m_Options.recordIqRate != 0 ? m_Options.recordIqRate : RecordRate();
        m_Rec.center = m_Status.RecordFreq;
        m_Rec.agc = m_Status.RecordAGCEnb != 0;
    }
    const auto folder = m_Drives.RecordFolder(m_Rec.drive);
    if (!folder) {
        Fail(kErrNoDrive, "no drive " + CSimDrives::DriveText(m_Rec.drive));
        return false;
    }
    m_Rec.folder = *folder;
    if (const int err = m_Rec.writer.Create(m_Rec.folder, base, m_Rec.rate, m_Rec.center, m_Rec.agc)) {
        Fail(err == ENOSPC ? kErrDiskFull : kErrCreateRecFile, "cannot create " + base + ": " + std::strerror(err));
        return false;
    }
    m_Rec.kind = kind;
    m_Rec.seconds = 0;
    m_Rec.stopAfter = 0;
    m_Rec.warned = m_Rec.warned2 = false;
    m_RecordingKind.store(kind);
    SetRunState(kRunStateRecording);
    Note("recording " + m_Drives.WindowsPath(m_Rec.drive, m_Rec.writer.ProjectPath()) + " at " +
         std::to_string(m_Rec.rate) + " Hz");
    return true;
}

// Closes the current file pair and starts the next with the same settings. A close failure is only
// logged. A create failure sends a device error but leaves the recording kind set, and the caller
// decides what follows.
bool CReceiverSim::NextRecordFile(const std::string& base) {
    const std::string before = m_Rec.writer.Base();
    if (const int err = m_Rec.writer.Close()) Event("closing " + before + " failed: " + std::strerror(err));
    if (const int err = m_Rec.writer.Create(m_Rec.folder, base, m_Rec.rate, m_Rec.center, m_Rec.agc)) {
        SendU32(qr::CMD_DEVICE_ERROR, qr::RW_REQUEST, err == ENOSPC ? kErrDiskFull : kErrCreateRecFile);
        Event("cannot create " + base + ": " + std::strerror(err));
        return false;
    }
    return true;
}

void CReceiverSim::EndRecording(const std::string& why) {
    // The name is taken before Close, while the writer still holds its paths. It is empty when no
    // file is open.
    const std::string name = m_Rec.writer.IsOpen() ? m_Drives.WindowsPath(m_Rec.drive, m_Rec.writer.ProjectPath()) : "";
    const std::uint32_t seconds = m_Rec.seconds;
    if (const int err = m_Rec.writer.Close()) Event("closing " + name + " failed: " + std::strerror(err));
    m_Rec.kind = SimRecordKind::None;
    m_RecordingKind.store(SimRecordKind::None);
    Event("recording " + name + " ended after " + std::to_string(seconds) + " s: " + why);
}

void CReceiverSim::StopBySelf(std::uint32_t code, const std::string& why) {
    const SimRecordKind kind = m_Rec.kind;
    // The stop command matches the running kind: the black box and manual recording choose by
    // generation, and event recording has a single id.
    const std::uint32_t stop = kind == SimRecordKind::BlackBox ? GenId(qr::CMD_BBREC_STOP, qr::CMD2_BBREC_STOP)
                               : kind == SimRecordKind::Event  ? static_cast<std::uint32_t>(qr::CMD_EVTREC_STOP)
                                                               : GenId(qr::CMD_RECORD_STOP, qr::CMD2_RECORD_STOP);
    EndRecording(why);
    SetRunState(kRunStateStopped);
    SendToHost(stop, qr::RW_REQUEST, nullptr, 0);
    // The stop goes out first. A device error follows only for a nonzero code, so a timed stop
    // sends just the stop.
    if (code != 0) SendU32(qr::CMD_DEVICE_ERROR, qr::RW_REQUEST, code);
    Event("stopped by itself -> " + std::to_string(stop) + (code != 0 ? ", 45 (" + std::to_string(code) + ")" : ""));
}

void CReceiverSim::RecordSecond(const std::string& powerLine, const std::string& gpsLine) {
    const auto& pattern = m_RecordSignal.IqPattern(m_Rec.rate);
    // One second of IQ data is kQrBytesPerSample times the rate.
    const std::uint64_t bytes = std::uint64_t{qr::kQrBytesPerSample} * m_Rec.rate;
    if (const int err = m_Rec.writer.AppendSecond(powerLine, gpsLine, pattern, bytes)) {
        return StopBySelf(err == ENOSPC ? kErrDiskFull : kErrRecordFile,
                          std::string("cannot write: ") + std::strerror(err));
    }
    ++m_Rec.seconds;
    // Seconds count only after a successful write, so with stopAfter 5 the recording stops right
    // after the fifth second is written.
    if (m_Rec.kind == SimRecordKind::Manual && m_Rec.stopAfter != 0 && m_Rec.seconds >= m_Rec.stopAfter) {
        StopBySelf(0, "the stop time was reached");
    }
}

void CReceiverSim::CheckFreeSpace() {
    const SimDiskSpace space = m_Drives.DiskSpace(m_Rec.drive);
    const std::uint64_t nextSecond = std::uint64_t{qr::kQrBytesPerSample} * m_Rec.rate + kSpaceMargin;
    const std::uint64_t freeMB = space.free / kBytesPerMB;
    // Running out of room stops the recording. Otherwise each warning goes out once, and the
    // second warning also sets the first one's flag. With limits of 500 MB to warn and 100 MB to
    // stop, 300 MB free sends the first warning, 80 MB the second, and nothing after that.
    if (space.free < nextSecond) {
        StopBySelf(kErrDiskFull, "the drive is full");
    } else if (freeMB < m_Options.limitStopMB && !m_Rec.warned2) {
        m_Rec.warned = m_Rec.warned2 = true;
        SendToHost(qr::CMD_RECORD_LIMIT, qr::RW_RECORD_LIMIT2, nullptr, 0);
        Event("free space " + std::to_string(freeMB) + " MB -> 44/153");
    } else if (freeMB < m_Options.limitWarnMB && !m_Rec.warned) {
        m_Rec.warned = true;
        SendToHost(qr::CMD_RECORD_LIMIT, qr::RW_RECORD_LIMIT, nullptr, 0);
        Event("free space " + std::to_string(freeMB) + " MB -> 44/152");
    }
}

}  // namespace qrsim
