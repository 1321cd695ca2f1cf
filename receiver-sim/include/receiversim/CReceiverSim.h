// A receiver stand-in that speaks the receiver's side of the UDP protocol on one
// loopback address, records to and plays from drive folders of its own, so every road
// of the suite can run end to end on one machine.
//
// Two threads: one receives datagrams; the other does everything a receiver does, one
// command at a time in arrival order, and between commands its timed work (sample
// frames, the once-a-second logs, recording, playback). A third one copies files.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "QuorelMFC/DeviceStatus.h"
#include "QuorelMFC/QrProtocol.h"
#include "receiversim/CSimCopier.h"
#include "receiversim/CSimDrives.h"
#include "receiversim/CSimLog.h"
#include "receiversim/CSimSignal.h"
#include "receiversim/CSimTrack.h"
#include "receiversim/SimOptions.h"
#include "receiversim/SimState.h"

namespace qrsim {

// One command the stand-in received, as it arrived.
struct SimJournalEntry {
    std::uint32_t cmd = 0;
    std::uint32_t subId = 0;
    std::vector<std::uint8_t> payload;  // the bytes the length field covers, bounded by arrival
    std::uint32_t sourceAddress = 0;    // network byte order
    std::uint16_t sourcePort = 0;
};

// What the stand-in streams: it follows the host's operating-mode commands.
enum class SimStream { Capture, Play, FullBand };

// A fault for the next sample frame, to exercise the host's reassembly.
struct SimFragmentFault {
    enum Kind { None, Drop, Duplicate, SwapWithNext } kind = None;
    int fragment = 0;  // index within the frame, 0 = the first fragment (sub-id 5)
};

// Receiver error codes the stand-in reports with CMD_DEVICE_ERROR.
enum SimDeviceError : std::uint32_t {
    kErrPlayFile = 6912,
    kErrRecordFile = 6913,
    kErrDelete = 6914,
    kErrCreateRecFile = 6916,
    kErrCreateExtFile = 6917,
    kErrMode = 6920,
    kErrNoDrive = 6923,
    kErrDiskFull = 6924,
    kErrRename = 6925,
};

class CReceiverSim {
public:
    static constexpr std::uint32_t kOptionNoiseGenerator = 0x1;

    explicit CReceiverSim(SimOptions options);
    ~CReceiverSim();
    CReceiverSim(const CReceiverSim&) = delete;
    CReceiverSim& operator=(const CReceiverSim&) = delete;

    // Opens the drives, binds the command port and starts its threads; false (with a
    // reason) when the drives folder is unusable or the address cannot be bound.
    bool Start(std::string* error = nullptr);
    void Stop();
    bool IsRunning() const { return m_RxThread.joinable(); }
    // Handles one datagram from the given source on the caller's thread, as the engine
    // would, for a caller that feeds commands without a socket or the threads (the
    // fuzz target). The first call opens the drives; replies go nowhere. Nothing
    // happens while the stand-in runs.
    void HandleDatagram(std::span<const std::uint8_t> datagram, std::uint32_t sourceAddress,
                        std::uint16_t sourcePort);

    // --- state
    qr::DeviceStatus_t Status() const;
    void SetStatus(const qr::DeviceStatus_t& status);
    std::uint32_t AddressNetworkOrder() const { return m_Address; }
    bool IsConnected() const;
    std::uint16_t HostDataPort() const;
    SimStream Stream() const;
    std::int32_t PointCount() const;  // N of the frames now streamed, 0 when none
    std::uint64_t FramesSent() const { return m_FramesSent.load(); }
    int EchoAnswers() const { return m_EchoAnswers.load(); }
    SimRecordKind Recording() const { return m_RecordingKind.load(); }
    SimPlayState Playing() const { return m_PlayState.load(); }
    // The full-band sweep range (Hz) last taken from the host.
    std::pair<std::uint32_t, std::uint32_t> FullBandRange() const;
    // Steps of the sweep over that range.
    std::int32_t FullBandStepCount() const;
    // The drives folder: <folder>/D is drive D:.
    std::filesystem::path DrivesFolder() const { return m_Drives.Root(); }

    // --- journal of everything received (after it was handled), for tests and the console
    std::vector<SimJournalEntry> Journal() const;
    std::optional<SimJournalEntry> WaitForCommand(std::uint32_t cmd, std::optional<std::uint32_t> subId,
                                                  std::chrono::milliseconds timeout);

    // --- things a receiver does on its own
    bool SendToHost(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length);
    bool SendToHostText(std::uint32_t cmd, std::uint32_t subId, const std::string& text);
    void DropLink(std::uint32_t how);  // CMD_DISCONNECT or CMD_LINK_CLOSED
    // Silent: nothing more goes to the host, not even a drop message, as when the
    // receiver is switched off or its cable pulled; what arrives is still journalled.
    void SetSilent(bool on);
    bool IsSilent() const { return m_Silent.load(); }
    // Held, an opened file's logged lines wait in the receiver, as on one that is slow
    // to read its log; let go, they follow in their order.
    void HoldLoggedLines(bool on);
    // Held, commands wait unhandled and unanswered, as on a receiver busy with its
    // disk; let go, they are handled in arrival order.
    void HoldCommands(bool on);
    void SendEchoRequest();
    void SendDeviceError(std::uint32_t code);
    void SendRecordLimit(std::uint32_t subId);  // 152 or 153
    void SendDataRate(std::uint32_t rate);
    void SendEventTriggerPort();   // the trigger input went high (event recording)
    void SendBlackBoxEventEnd();   // the receiver's own black-box event
    void SendStorageChanged();
    // Disk sizes of every drive from now on; 0 and 0 for the file system's own.
    void SetDisk(std::uint32_t totalGB, std::uint32_t freeGB);
    void SendDiskInfo();
    void SetStreaming(bool on);  // frames on or off (on by default while connected)
    // The GPS fix: lost, the sentences go on with status V; regained, with A again.
    void SetGpsFix(bool on) { m_GpsFix.store(on); }
    bool HasGpsFix() const { return m_GpsFix.load(); }

    // --- faults, to exercise the host's checks
    void InjectFragmentFault(SimFragmentFault fault);
    void SendOverloadFrame();
    bool SendRawToHost(const std::vector<std::uint8_t>& datagram);
    // The same packet from another loopback address, which the host must ignore.
    bool SendForeignToHost(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length);
    // The next command with this id fails as it would on a receiver whose disk refuses:
    // an error report instead of its answer.
    void InjectFailure(std::uint32_t cmd);
    // The next command with this id is handled, but its answer never reaches the host,
    // as one lost datagram.
    void LoseNextAnswer(std::uint32_t cmd);
    // Names without terminators and counts beyond their records from now on.
    void SetMalformed(bool on) { m_Malformed.store(on); }

private:
    using Handler = std::function<void(const SimJournalEntry&)>;

    void RunReceive();
    bool OpenDrives(std::string* error);
    void MakeCopier();
    void RunEngine();
    void Handle(const SimJournalEntry& entry);
    void InstallHandlers();
    void InstallSettings();
    void InstallFileHandlers();
    // The connected host's data port; false when no host is connected.
    bool HostEndpoint(std::uint32_t& address, std::uint16_t& port) const;
    static std::size_t BuildDatagram(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length,
                                     std::array<std::uint8_t, qr::kQrPacketSize>& datagram);
    bool SendTo(std::uint32_t address, std::uint16_t port, std::uint32_t cmd, std::uint32_t subId,
                const void* data, std::size_t length);
    bool IsSecondGeneration() const;
    std::uint32_t GenId(std::uint32_t gen1, std::uint32_t gen2) const;
    void Reply(const SimJournalEntry& e, std::uint32_t subId = qr::RW_REQUEST);
    void SendU32(std::uint32_t cmd, std::uint32_t subId, std::uint32_t value);
    // A receiver text: UTF-16 with its terminator, or in malformed mode without one.
    void SendText(std::uint32_t cmd, std::uint32_t subId, const std::string& text);
    void Fail(std::uint32_t code, const std::string& why);  // device error and a note
    void Note(const std::string& text);
    void Event(const std::string& text);
    bool TakeFailure(std::uint32_t cmd);
    bool TakeLostAnswer(std::uint32_t cmd);
    void Wake();
    void SetRunState(std::uint32_t state);

    // Streaming and the receiver's second, on the engine thread (SimStreaming.cpp).
    void SendFrame();
    void SendFragments(std::uint32_t cmd, const std::vector<std::uint8_t>& frame);
    void SendFullBandStep();
    // Waiting for the host's word on the step just sent: asks again now and then.
    void QueryFullBandStep();
    void SecondTick();
    void DrainOutbox();
    double StreamRate() const;           // caller holds m_Mutex
    std::int32_t FullBandSteps() const;  // caller holds m_Mutex
    std::chrono::nanoseconds FramePeriod() const;  // caller holds m_Mutex

    // Command handlers (SimCommands.cpp).
    void OnDiscover(const SimJournalEntry& e);
    void OnConnect(const SimJournalEntry& e);
    void OnDisconnect(const SimJournalEntry& e);
    void OnOperatingMode(const SimJournalEntry& e);
    void OnSystemMode(const SimJournalEntry& e);
    void OnModuleCal(const SimJournalEntry& e);
    void OnFullBandStepCmd(const SimJournalEntry& e);
    void OnEcho(const SimJournalEntry& e);
    void EnterStream(SimStream stream);
    void Greet(bool statusAsked);  // what follows a connect, once the host listens

    // Recording (SimRecording.cpp).
    void OnRecordName(const SimJournalEntry& e);
    void OnRecordStart(const SimJournalEntry& e);
    void OnRecordStop(const SimJournalEntry& e);
    void OnRecordEnd(const SimJournalEntry& e);
    std::uint32_t RecordRate() const;  // caller holds m_Mutex
    bool BeginRecording(SimRecordKind kind, const std::string& base);
    bool NextRecordFile(const std::string& base);  // the black box's and event recording's next file
    void EndRecording(const std::string& why);
    // The recording ends without the host asking: the stop report, and an error code
    // unless it is 0.
    void StopBySelf(std::uint32_t code, const std::string& why);
    void RecordSecond(const std::string& powerLine, const std::string& gpsLine);
    void CheckFreeSpace();
    std::string UniqueDefaultName(const std::filesystem::path& folder) const;

    // Black box and event recording (SimBlackBox.cpp).
    void OnBlackBoxParam(const SimJournalEntry& e);
    void OnBlackBoxStart(const SimJournalEntry& e);
    void OnBlackBoxStop(const SimJournalEntry& e);
    void OnBlackBoxEvent(const SimJournalEntry& e);
    void BlackBoxSecond();
    void SendRingStatus();
    void SaveBlackBoxEvent(const SimBlackBox::Pending& pending);
    void OnEventParam(const SimJournalEntry& e);
    void OnEventReady(const SimJournalEntry& e);
    void OnEventStart(const SimJournalEntry& e);
    void OnEventStop(const SimJournalEntry& e);
    void OnEventEvent(const SimJournalEntry& e);
    void EventSecond();
    void SaveEvent();
    void SendEventList();
    bool RemoveMatching(const std::filesystem::path& folder, const std::string& pattern, int* removed = nullptr);

    // Playback (SimPlayback.cpp).
    void OnFileOpen(const SimJournalEntry& e);
    void OnPlayCommand(const SimJournalEntry& e);
    void OnPlaySeek(const SimJournalEntry& e);
    void OnPlayRepeat(const SimJournalEntry& e);
    void PlaySecond();
    void ClosePlayFile();
    void ReportPosition(std::uint32_t subId, std::uint32_t position);

    // Drives and files (SimFiles.cpp).
    void OnStorage(const SimJournalEntry& e);
    void OnFolderList(const SimJournalEntry& e);
    void OnFileList(const SimJournalEntry& e);
    void OnFileDelete(const SimJournalEntry& e);
    void OnFileRemove(const SimJournalEntry& e);
    void OnRenameFrom(const SimJournalEntry& e);
    void OnRenameTo(const SimJournalEntry& e);
    void OnCopyToDrive(const SimJournalEntry& e);
    void OnCopyFile(const SimJournalEntry& e);
    void OnCopyCancel(const SimJournalEntry& e);
    // A file the stand-in writes, or plays now. A file loaded for playback but not
    // playing is let go of instead, so that it can be renamed or deleted.
    bool InUse(const std::filesystem::path& p);
    bool BeingRecorded(const std::filesystem::path& p) const;
    std::vector<std::filesystem::path> PairOf(const std::filesystem::path& p) const;
    std::string RenamePair(const std::filesystem::path& from, const std::filesystem::path& to);
    SimFileInfo FileInfo(const std::filesystem::path& p) const;

    SimOptions m_Options;
    std::uint32_t m_Address = 0;
    int m_Socket = -1;
    std::thread m_RxThread, m_EngineThread;
    std::atomic<bool> m_Stop{false};
    std::unordered_map<std::uint32_t, Handler> m_Handlers;  // by command id
    std::atomic<std::uint64_t> m_FramesSent{0};
    std::atomic<int> m_EchoAnswers{0};
    std::atomic<bool> m_Malformed{false};
    std::atomic<bool> m_Silent{false};
    std::atomic<bool> m_HoldLog{false};
    std::atomic<bool> m_HoldCommands{false};
    std::atomic<bool> m_GpsFix{true};
    std::atomic<SimRecordKind> m_RecordingKind{SimRecordKind::None};
    std::atomic<SimPlayState> m_PlayState{SimPlayState::Closed};
    CSimLog m_Log;
    CSimDrives m_Drives;

    mutable std::mutex m_Mutex;  // everything below
    // Sample-frame datagrams, kept from frame to frame (engine thread only).
    std::vector<std::size_t> m_FragmentOrder;
    std::vector<std::uint8_t> m_FragmentBytes;
    std::vector<std::span<const std::uint8_t>> m_FragmentViews;
    std::condition_variable m_Changed;
    bool m_Woken = false;
    std::deque<SimJournalEntry> m_Inbox;  // received, not yet handled
    std::vector<SimJournalEntry> m_Journal;
    std::vector<bool> m_JournalTaken;  // entries already returned by WaitForCommand
    std::vector<std::uint32_t> m_Failures;  // injected, by command id
    std::vector<std::uint32_t> m_LostAnswers;  // by command id
    qr::DeviceStatus_t m_Status{};
    bool m_Connected = false;
    bool m_Streaming = true;
    std::uint32_t m_HostAddress = 0;
    std::uint16_t m_HostDataPort = 0;
    SimStream m_Stream = SimStream::Capture;
    std::int32_t m_FullBandStep = 0;
    // A step's frame went out and the host has not yet said where to go on.
    bool m_FullBandWaiting = false;
    std::chrono::steady_clock::time_point m_FullBandAskedAt{};
    std::uint32_t m_FullBandStart = 48'000'000, m_FullBandEnd = 960'000'000;
    std::uint32_t m_CalValue[3] = {};
    std::int32_t m_Second = 0;  // receiver seconds since connect
    SimFragmentFault m_Fault;
    bool m_SendOverload = false;
    CSimSignal m_Signal;
    CSimTrack m_Track;

    // Engine thread only.
    std::int64_t m_Clock = 0;  // receiver seconds since start, for the GPS time
    SimRecorder m_Rec;
    SimBlackBox m_BlackBox;
    SimEventRecording m_EventRec;
    SimPlayer m_Player;
    CSimSignal m_RecordSignal;
    std::deque<SimOutPacket> m_Outbox;
    std::optional<SimResolved> m_RenameFrom;
    std::optional<std::uint32_t> m_CopyTarget;
    std::string m_Note;  // what the command being handled adds to its log line
    bool m_GreetPending = false;
    std::unique_ptr<CSimCopier> m_Copier;  // last: its thread sends through the members above
};

}  // namespace qrsim
