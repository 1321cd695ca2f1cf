/*
 * Runs the simulated receiver and carries its commands and replies. One thread reads datagrams
 * into a bounded inbox and an engine thread handles them; HandleDatagram instead handles a
 * datagram on the caller's thread while neither runs. Each handled command goes through Handle,
 * which runs its installed handler, captures the replies sent meanwhile for one log line, and
 * appends the command to a journal that WaitForCommand consumes. Status, host endpoint, journal
 * and injected marks are shared under m_Mutex, and m_Changed wakes both the engine and waiters.
 * Start must come before the threads exist, and Stop joins them before it tears down recording,
 * playback and the socket.
 */
#include "receiversim/CReceiverSim.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrText.h"
#include "QuorelMFC/QrUdp.h"

namespace qrsim {
namespace {

using namespace std::chrono_literals;
// The receive call waits at most this long, so the receive thread sees a stop within about one
// poll.
constexpr auto kReceivePoll = 50ms;
constexpr std::size_t kReceiveBuffer = 2048;
constexpr std::size_t kMaxJournal = 100'000;
constexpr std::size_t kMaxInbox = 10'000;  // commands waiting for the engine  // entries kept; the oldest tenth goes beyond it
constexpr std::uint64_t kBytesPerGB = 1ull << 30;
// A double, so the copier pace below keeps its fraction instead of being cut to whole bytes.
constexpr double kBytesPerMB = 1 << 20;

// Replies sent while the engine handles one command, for its log line.
thread_local std::vector<CSimLog::Packet>* t_Capture = nullptr;

}  // namespace

CReceiverSim::CReceiverSim(SimOptions options)
    : m_Options(std::move(options)),
      m_Malformed(m_Options.malformed),
      m_Log(m_Options.log),
      m_Signal(m_Options),
      m_Track(m_Options.track, std::time(nullptr)),
      m_RecordSignal(m_Options) {
    m_Status = qr::DeviceStatusDefaults();
    m_Status.ProductCatalog = m_Options.productCatalog;
    // Copies at most one byte fewer than the field holds, so a long name is cut and the last byte
    // of the field stays free for a terminator.
    const std::size_t n = std::min(m_Options.deviceName.size(), qr::kDeviceNameSize - 1);
    std::memcpy(m_Status.DeviceName, m_Options.deviceName.data(), n);
    // Stored lowest byte first, shown highest first.
    auto version = [](const std::array<std::uint8_t, 4>& shown, std::uint8_t* stored) {
        // Reverses the four bytes: a shown version {1, 2, 3, 4} is stored as {4, 3, 2, 1}.
        for (std::size_t i = 0; i < shown.size(); ++i) stored[i] = shown[shown.size() - 1 - i];
    };
    version(m_Options.swVersion, m_Status.SwVer);
    version(m_Options.hwVersion, m_Status.HwVer);
    version(m_Options.pumpVersion, m_Status.PumpVer);
    version(m_Options.dspVersion, m_Status.DspVer);
    m_Status.HwRevision = m_Options.hwRevision;
    m_Status.Lock = m_Options.locked ? 1 : 0;
    if (m_Options.noiseGenerator) m_Status.Options |= kOptionNoiseGenerator;
    m_Status.SystemMode = 1;
    // A ring of zero units becomes one unit.
    m_BlackBox.units = std::max<std::uint32_t>(m_Options.blackBoxUnits, 1);
    InstallHandlers();
    InstallSettings();
    InstallFileHandlers();
}

CReceiverSim::~CReceiverSim() { Stop(); }

bool CReceiverSim::Start(std::string* error) {
    // Starting twice is harmless: the second call reports success and changes nothing.
    if (IsRunning()) return true;
    // Every failure path closes the socket, so a failed start leaves none open.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        qr::QrUdpClose(m_Socket);
        return false;
    };
    if (!qr::ParseIPv4(m_Options.bindAddress, m_Address)) return fail("not an IPv4 address: " + m_Options.bindAddress);
    {
        std::string why;
        if (!OpenDrives(&why)) return fail(why);
    }
    m_Socket = qr::QrUdpOpen();
    if (m_Socket == qr::kNoSocket) return fail("socket() failed");
    if (!qr::QrUdpBind(m_Socket, m_Address, m_Options.commandPort)) {
        return fail("cannot bind " + m_Options.bindAddress + ":" + std::to_string(m_Options.commandPort));
    }
    MakeCopier();
    // Must be cleared before the threads start, or after an earlier Stop both loops would see the
    // flag and return at once.
    m_Stop.store(false);
    m_RxThread = std::thread([this] { RunReceive(); });
    m_EngineThread = std::thread([this] { RunEngine(); });
    m_Log.Event("receiver " + m_Options.deviceName + " on " + m_Options.bindAddress + ":" +
                std::to_string(m_Options.commandPort) + ", drives in " + m_Drives.Root().string());
    return true;
}

bool CReceiverSim::OpenDrives(std::string* error) {
    // The drives open only once; a non-empty root means a start or a direct datagram already
    // opened them.
    if (!m_Drives.Root().empty()) return true;
    if (!m_Drives.Open(m_Options.drivesFolder, m_Options.drives, error)) return false;
    // Sizes in GB become bytes by multiplying with 2^30, so 500 GB is 536870912000 bytes; with
    // both at zero the disk is not configured here.
    if (m_Options.diskTotalGB != 0 || m_Options.diskFreeGB != 0) {
        m_Drives.ConfigureDisk(m_Options.diskTotalGB * kBytesPerGB, m_Options.diskFreeGB * kBytesPerGB);
    }
    return true;
}

void CReceiverSim::MakeCopier() {
    if (m_Copier) return;
    // Both callbacks run on the copier's own thread, not on the engine thread.
    m_Copier = std::make_unique<CSimCopier>(
        [this](const CSimCopier::Job& job, std::uint32_t percent) {
            SendU32(qr::CMD_COPY_FILE, qr::RW_REQUEST, percent);
            // The log line is written only for the final report, not for each intermediate step.
            if (percent == 100) Event("copied " + job.label + " -> 19 (100)");
        },
        [this](const CSimCopier::Job& job, const std::string& why) {
            SendU32(qr::CMD_DEVICE_ERROR, qr::RW_REQUEST, kErrCreateExtFile);
            Event("copy of " + job.label + " failed: " + why + " -> 45 (" + std::to_string(kErrCreateExtFile) + ")");
        });
    if (m_Options.copyMBPerSecond > 0 && m_Options.secondMs > 0) {
        // Bytes per millisecond of a simulated second: 10 MB/s with 1000 ms seconds gives 10 ×
        // 1048576 / 1000 = 10485.76.
        m_Copier->SetPace(m_Options.copyMBPerSecond * kBytesPerMB / m_Options.secondMs);
    }
}

void CReceiverSim::HandleDatagram(std::span<const std::uint8_t> datagram, std::uint32_t sourceAddress,
                                  std::uint16_t sourcePort) {
    // Direct handling applies only while the threads are stopped; it opens the drives and the
    // copier on first use and drops the datagram when the drives cannot open.
    if (IsRunning() || !OpenDrives(nullptr)) return;
    MakeCopier();
    qr::_QrPacket_t packet;
    if (!qr::QrDecodePacket(datagram, packet)) return;
    SimJournalEntry entry;
    entry.cmd = packet.CmdId;
    entry.subId = packet.SubId;
    // Only the Length bytes the header declares are kept, not the whole payload slot.
    entry.payload.assign(packet.Payload.begin(), packet.Payload.begin() + packet.Length);
    entry.sourceAddress = sourceAddress;
    entry.sourcePort = sourcePort;
    Handle(entry);
}

void CReceiverSim::Stop() {
    m_Stop.store(true);
    Wake();
    if (m_RxThread.joinable()) m_RxThread.join();
    if (m_EngineThread.joinable()) m_EngineThread.join();
    // Destroying the copier cancels its jobs and joins its thread, so no callback sends on the
    // socket after it is closed below.
    m_Copier.reset();
    // The threads are joined first because the recorder and player belong to the engine thread.
    if (m_Rec.kind != SimRecordKind::None) EndRecording("the receiver stopped");
    ClosePlayFile();
    qr::QrUdpClose(m_Socket);
}

void CReceiverSim::Wake() {
    {
        std::lock_guard lock(m_Mutex);
        // Set under the mutex so a waiter that checks the flag with the same lock cannot miss the
        // wake.
        m_Woken = true;  // the engine looks at its settings again now, not at its next tick
    }
    m_Changed.notify_all();
}

void CReceiverSim::RunReceive() {
    std::array<std::uint8_t, kReceiveBuffer> buffer{};
    while (!m_Stop.load()) {
        qr::QrUdpDatagram d;
        if (!qr::QrUdpReceive(m_Socket, buffer.data(), buffer.size(), kReceivePoll, d)) continue;
        qr::_QrPacket_t packet;
        // A truncated datagram or one that fails to decode is dropped without a reply.
        if (d.truncated || !qr::QrDecodePacket({buffer.data(), d.size}, packet)) continue;
        SimJournalEntry entry;
        entry.cmd = packet.CmdId;
        entry.subId = packet.SubId;
        entry.payload.assign(packet.Payload.begin(), packet.Payload.begin() + packet.Length);
        entry.sourceAddress = d.sourceAddress;
        entry.sourcePort = d.sourcePort;
        {
            std::lock_guard lock(m_Mutex);
            // Once the inbox holds kMaxInbox commands, new ones are dropped until the engine takes
            // some.
            if (m_Inbox.size() >= kMaxInbox) continue;  // a full socket buffer drops them too
            m_Inbox.push_back(std::move(entry));
        }
        m_Changed.notify_all();
    }
}

void CReceiverSim::Handle(const SimJournalEntry& entry) {
    std::vector<CSimLog::Packet> replies;
    m_Note.clear();
    auto it = m_Handlers.find(entry.cmd);
    t_Capture = &replies;
    // The greeting goes out before the handler's own reply, only for commands from the connected
    // host's address, and not for discover, connect or disconnect.
    if (m_GreetPending && entry.cmd != qr::CMD_DISCOVER && entry.cmd != qr::CMD_CONNECT &&
        entry.cmd != qr::CMD_DISCONNECT && entry.sourceAddress == m_HostAddress) {
        Greet(entry.cmd == qr::CMD_STATUS);
    }
    // A command with no handler gets no reply, but it is still logged (marked as not handled) and
    // journaled.
    if (it != m_Handlers.end()) it->second(entry);
    t_Capture = nullptr;
    m_Log.Command(entry.cmd, entry.subId, entry.payload, replies, it != m_Handlers.end(), m_Note);
    {
        std::lock_guard lock(m_Mutex);
        // At 100000 entries the oldest 10000 go, removed from both lists together so each taken
        // flag stays beside its entry.
        if (m_Journal.size() >= kMaxJournal) {
            const std::size_t drop = kMaxJournal / 10;
            m_Journal.erase(m_Journal.begin(), m_Journal.begin() + drop);
            m_JournalTaken.erase(m_JournalTaken.begin(), m_JournalTaken.begin() + drop);
        }
        m_Journal.push_back(entry);
        m_JournalTaken.push_back(false);
    }
    // Wakes any WaitForCommand caller so it scans the journal again.
    m_Changed.notify_all();
}

bool CReceiverSim::SendTo(std::uint32_t address, std::uint16_t port, std::uint32_t cmd, std::uint32_t subId,
                          const void* data, std::size_t length) {
    // While silent nothing is sent and nothing is captured for the log.
    if (m_Silent.load()) return false;
    std::array<std::uint8_t, qr::kQrPacketSize> datagram{};
    const std::size_t size = BuildDatagram(cmd, subId, data, length, datagram);
    // Records the reply for the current command's log line, if a command is being handled on this
    // thread.
    if (t_Capture != nullptr) t_Capture->emplace_back(cmd, subId);
    return qr::QrUdpSendTo(m_Socket, address, port, datagram.data(), size);
}

std::size_t CReceiverSim::BuildDatagram(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length,
                                        std::array<std::uint8_t, qr::kQrPacketSize>& datagram) {
    // A receiver may send the full 1024 payload bytes a slot holds.
    const std::size_t payload = data == nullptr ? 0 : std::min(length, qr::kQrMaxPayload);
    qr::QrPutHeader(datagram.data(), cmd, subId, static_cast<std::uint32_t>(payload));
    if (payload > 0) std::memcpy(datagram.data() + qr::kQrHeaderSize, data, payload);
    return qr::kQrHeaderSize + payload;
}

bool CReceiverSim::HostEndpoint(std::uint32_t& address, std::uint16_t& port) const {
    std::lock_guard lock(m_Mutex);
    address = m_HostAddress;
    port = m_HostDataPort;
    // The address and port are filled in even when not connected; callers look at the returned
    // flag.
    return m_Connected;
}

bool CReceiverSim::SendToHost(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (!HostEndpoint(address, port)) return false;
    return SendTo(address, port, cmd, subId, data, length);
}

bool CReceiverSim::SendToHostText(std::uint32_t cmd, std::uint32_t subId, const std::string& text) {
    const auto bytes = qr::QrUtf8ToUtf16Le(text, true);
    return SendToHost(cmd, subId, bytes.data(), bytes.size());
}

void CReceiverSim::SendText(std::uint32_t cmd, std::uint32_t subId, const std::string& text) {
    if (!m_Malformed.load()) {
        SendToHostText(cmd, subId, text);
        return;
    }
    // The whole slot, the text over and over, and no terminator anywhere.
    const auto unit = qr::QrUtf8ToUtf16Le(text.empty() ? std::string("?") : text, false);
    std::vector<std::uint8_t> bytes(qr::kQrMaxPayload);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = unit[i % unit.size()];
    SendToHost(cmd, subId, bytes.data(), bytes.size());
}

void CReceiverSim::SendU32(std::uint32_t cmd, std::uint32_t subId, std::uint32_t value) {
    std::uint8_t v[4];
    qr::PutLE32(v, value);
    SendToHost(cmd, subId, v, sizeof v);
}

bool CReceiverSim::SendRawToHost(const std::vector<std::uint8_t>& datagram) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (m_Silent.load() || !HostEndpoint(address, port)) return false;
    return qr::QrUdpSendTo(m_Socket, address, port, datagram.data(), datagram.size());
}

bool CReceiverSim::SendForeignToHost(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (!HostEndpoint(address, port)) return false;
    // Another loopback address next to ours: the host must not take it for the receiver.
    std::uint32_t foreign = 0;
    qr::ParseIPv4("127.0.0.250", foreign);
    int fd = qr::QrUdpOpen();
    bool sent = false;
    // Port 0 lets the system pick a free port; the socket is closed afterwards whether or not the
    // bind or send worked.
    if (fd != qr::kNoSocket && qr::QrUdpBind(fd, foreign, 0)) {
        std::array<std::uint8_t, qr::kQrPacketSize> datagram{};
        const std::size_t n = BuildDatagram(cmd, subId, data, length, datagram);
        sent = qr::QrUdpSendTo(fd, address, port, datagram.data(), n);
    }
    qr::QrUdpClose(fd);
    return sent;
}

bool CReceiverSim::IsSecondGeneration() const { return qr::QrIsSecondGeneration(m_Options.productCatalog); }

std::uint32_t CReceiverSim::GenId(std::uint32_t gen1, std::uint32_t gen2) const {
    return IsSecondGeneration() ? gen2 : gen1;
}

void CReceiverSim::Reply(const SimJournalEntry& e, std::uint32_t subId) {
    // A pending lost-answer mark for this command takes the place of the reply: nothing is sent
    // and the log line says why.
    if (TakeLostAnswer(e.cmd)) return Note("its answer is lost");
    SendToHost(e.cmd, subId, nullptr, 0);
}

void CReceiverSim::Fail(std::uint32_t code, const std::string& why) {
    SendU32(qr::CMD_DEVICE_ERROR, qr::RW_REQUEST, code);
    Note(why);
}

void CReceiverSim::Note(const std::string& text) {
    if (!m_Note.empty()) m_Note += "; ";
    m_Note += text;
}

void CReceiverSim::Event(const std::string& text) { m_Log.Event(text); }

namespace {

// Takes one mark for this command id from a list of marks (the caller holds the lock).
bool TakeMark(std::vector<std::uint32_t>& marks, std::uint32_t cmd) {
    // Only the first matching mark is removed, so injecting the same command twice affects its
    // next two arrivals.
    auto it = std::find(marks.begin(), marks.end(), cmd);
    if (it == marks.end()) return false;
    marks.erase(it);
    return true;
}

}  // namespace

bool CReceiverSim::TakeFailure(std::uint32_t cmd) {
    std::lock_guard lock(m_Mutex);
    return TakeMark(m_Failures, cmd);
}

void CReceiverSim::InjectFailure(std::uint32_t cmd) {
    std::lock_guard lock(m_Mutex);
    m_Failures.push_back(cmd);
}

bool CReceiverSim::TakeLostAnswer(std::uint32_t cmd) {
    std::lock_guard lock(m_Mutex);
    return TakeMark(m_LostAnswers, cmd);
}

void CReceiverSim::LoseNextAnswer(std::uint32_t cmd) {
    std::lock_guard lock(m_Mutex);
    m_LostAnswers.push_back(cmd);
}

void CReceiverSim::SetRunState(std::uint32_t state) {
    std::lock_guard lock(m_Mutex);
    m_Status.RunState = state;
}

qr::DeviceStatus_t CReceiverSim::Status() const {
    std::lock_guard lock(m_Mutex);
    return m_Status;
}

void CReceiverSim::SetStatus(const qr::DeviceStatus_t& status) {
    std::lock_guard lock(m_Mutex);
    m_Status = status;
}

bool CReceiverSim::IsConnected() const {
    std::lock_guard lock(m_Mutex);
    return m_Connected;
}

std::uint16_t CReceiverSim::HostDataPort() const {
    std::lock_guard lock(m_Mutex);
    return m_HostDataPort;
}

SimStream CReceiverSim::Stream() const {
    std::lock_guard lock(m_Mutex);
    return m_Stream;
}

std::pair<std::uint32_t, std::uint32_t> CReceiverSim::FullBandRange() const {
    std::lock_guard lock(m_Mutex);
    return {m_FullBandStart, m_FullBandEnd};
}

std::int32_t CReceiverSim::FullBandStepCount() const {
    std::lock_guard lock(m_Mutex);
    return FullBandSteps();
}

std::vector<SimJournalEntry> CReceiverSim::Journal() const {
    std::lock_guard lock(m_Mutex);
    return m_Journal;
}

std::optional<SimJournalEntry> CReceiverSim::WaitForCommand(std::uint32_t cmd, std::optional<std::uint32_t> subId,
                                                            std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_Mutex);
    std::optional<SimJournalEntry> found;
    // The predicate runs once before waiting, so a command already journaled is found at once; an
    // empty result means the timeout passed.
    m_Changed.wait_for(lock, timeout, [&] {
        for (std::size_t i = 0; i < m_Journal.size(); ++i) {
            if (m_JournalTaken[i] || m_Journal[i].cmd != cmd) continue;
            if (subId && m_Journal[i].subId != *subId) continue;
            // Marked taken so each journal entry satisfies only one wait.
            m_JournalTaken[i] = true;
            found = m_Journal[i];
            return true;
        }
        return false;
    });
    return found;
}

void CReceiverSim::DropLink(std::uint32_t how) {
    // Any value other than the link-closed command sends a disconnect; the message goes out before
    // the connected flag is cleared, since SendToHost sends nothing once it is cleared.
    SendToHost(how == qr::CMD_LINK_CLOSED ? qr::CMD_LINK_CLOSED : qr::CMD_DISCONNECT, qr::RW_REQUEST, nullptr, 0);
    std::lock_guard lock(m_Mutex);
    m_Connected = false;
}

void CReceiverSim::SetSilent(bool on) {
    m_Silent.store(on);
    m_Log.Event(on ? "silent: nothing more goes out" : "speaking again");
}

void CReceiverSim::HoldLoggedLines(bool on) {
    m_HoldLog.store(on);
    m_Log.Event(on ? "logged lines held" : "logged lines let go");
    Wake();
}

void CReceiverSim::HoldCommands(bool on) {
    m_HoldCommands.store(on);
    m_Log.Event(on ? "commands held" : "commands let go");
    Wake();
}

void CReceiverSim::SendEchoRequest() { SendToHost(qr::CMD_ECHO, qr::RW_REQUEST, nullptr, 0); }

void CReceiverSim::SendDeviceError(std::uint32_t code) { SendU32(qr::CMD_DEVICE_ERROR, qr::RW_REQUEST, code); }

void CReceiverSim::SendRecordLimit(std::uint32_t subId) { SendToHost(qr::CMD_RECORD_LIMIT, subId, nullptr, 0); }

void CReceiverSim::SendDataRate(std::uint32_t rate) { SendU32(qr::CMD_DATA_RATE, qr::RW_REQUEST, rate); }

void CReceiverSim::SendEventTriggerPort() {
    SendToHost(qr::CMD_EVTREC_TEXT, qr::RW_EVT_TRIGGER_PORT, nullptr, 0);
    m_Log.Event("trigger input high -> 131/177");
}

void CReceiverSim::SendBlackBoxEventEnd() {
    SendToHost(qr::CMD_BBREC_STATUS, qr::RW_BB_EVENT_END, nullptr, 0);
    m_Log.Event("black-box event end -> 63/160");
}

void CReceiverSim::SendStorageChanged() { SendToHost(qr::CMD_STORAGE, qr::RW_STORAGE_CHANGED, nullptr, 0); }

void CReceiverSim::SetDisk(std::uint32_t totalGB, std::uint32_t freeGB) {
    if (totalGB == 0 && freeGB == 0) {
        // Both at zero returns to the real disk's figures; otherwise free space is held to at most
        // the total.
        m_Drives.UseRealDisk();
    } else {
        m_Drives.ConfigureDisk(totalGB * kBytesPerGB, std::min(freeGB, totalGB) * kBytesPerGB);
    }
}

void CReceiverSim::SendDiskInfo() {
    std::uint32_t drive = 0;
    {
        std::lock_guard lock(m_Mutex);
        drive = m_Status.RecordDrive;
    }
    const SimDiskSpace space = m_Drives.DiskSpace(drive);
    std::uint8_t v[12];
    qr::PutLE32(v, static_cast<std::uint32_t>(space.total / kBytesPerGB));
    qr::PutLE32(v + 4, static_cast<std::uint32_t>(space.free / kBytesPerGB));
    // Used space is total minus free, with free held to the total so it never wraps: 500 GB total
    // and 120 GB free give 500, 120 and 380, each rounded down to whole GB.
    qr::PutLE32(v + 8, static_cast<std::uint32_t>((space.total - std::min(space.free, space.total)) / kBytesPerGB));
    SendToHost(qr::CMD_DISK_INFO, qr::RW_REQUEST, v, sizeof v);
}

void CReceiverSim::SetStreaming(bool on) {
    {
        std::lock_guard lock(m_Mutex);
        m_Streaming = on;
    }
    Wake();
}

void CReceiverSim::InjectFragmentFault(SimFragmentFault fault) {
    std::lock_guard lock(m_Mutex);
    m_Fault = fault;
}

void CReceiverSim::SendOverloadFrame() {
    std::lock_guard lock(m_Mutex);
    m_SendOverload = true;
}

}  // namespace qrsim
