// A receiver stand-in that speaks the receiver's side of the UDP protocol on one
// loopback address, so every road of the suite can run end to end on one machine.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "QuorelMFC/DeviceStatus.h"
#include "QuorelMFC/QrProtocol.h"
#include "receiversim/CSimSignal.h"
#include "receiversim/CSimTrack.h"
#include "receiversim/SimOptions.h"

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

class CReceiverSim {
public:
    explicit CReceiverSim(SimOptions options);
    ~CReceiverSim();
    CReceiverSim(const CReceiverSim&) = delete;
    CReceiverSim& operator=(const CReceiverSim&) = delete;

    // Binds the command port and starts its threads; false (with a reason) when the
    // address or port cannot be bound.
    bool Start(std::string* error = nullptr);
    void Stop();
    bool IsRunning() const { return m_RxThread.joinable(); }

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

    // --- journal of everything received, for tests and the console
    std::vector<SimJournalEntry> Journal() const;
    std::optional<SimJournalEntry> WaitForCommand(std::uint32_t cmd, std::optional<std::uint32_t> subId,
                                                  std::chrono::milliseconds timeout);

    // --- things a receiver does on its own
    bool SendToHost(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length);
    bool SendToHostText(std::uint32_t cmd, std::uint32_t subId, const std::string& text);
    void DropLink(std::uint32_t how);  // CMD_DISCONNECT or CMD_LINK_CLOSED
    void SendEchoRequest();
    void SendDeviceError(std::uint32_t code);
    void SendRecordLimit(std::uint32_t subId);  // 152 or 153
    void SendDataRate(std::uint32_t rate);
    void SetDisk(std::uint32_t totalGB, std::uint32_t freeGB);
    void SendDiskInfo();
    void SetStreaming(bool on);  // frames on or off (on by default while connected)

    // --- faults, to exercise the host's checks
    void InjectFragmentFault(SimFragmentFault fault);
    void SendOverloadFrame();
    bool SendRawToHost(const std::vector<std::uint8_t>& datagram);
    // The same packet from another loopback address, which the host must ignore.
    bool SendForeignToHost(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length);

private:
    using Handler = std::function<void(const SimJournalEntry&)>;

    void RunReceive();
    void RunTimers();
    void Handle(const SimJournalEntry& entry);
    void InstallHandlers();
    void InstallSettings();
    bool SendTo(std::uint32_t address, std::uint16_t port, std::uint32_t cmd, std::uint32_t subId,
                const void* data, std::size_t length);
    bool IsSecondGeneration() const;
    std::uint32_t GenId(std::uint32_t gen1, std::uint32_t gen2) const;
    void Reply(const SimJournalEntry& e, std::uint32_t subId = qr::RW_REQUEST);
    void Wake();

    // Streaming, on the timer thread.
    void SendFrame();
    void SendFragments(std::uint32_t cmd, const std::vector<std::uint8_t>& frame);
    void SendFullBandStep();
    void SendSecondTick();
    double StreamRate() const;  // caller holds m_Mutex
    std::int32_t FullBandSteps() const;  // caller holds m_Mutex
    std::chrono::nanoseconds FramePeriod() const;  // caller holds m_Mutex

    // Command handlers.
    void OnDiscover(const SimJournalEntry& e);
    void OnConnect(const SimJournalEntry& e);
    void OnDisconnect(const SimJournalEntry& e);
    void OnOperatingMode(const SimJournalEntry& e);
    void OnSystemMode(const SimJournalEntry& e);
    void OnStorage(const SimJournalEntry& e);
    void OnCopyFile(const SimJournalEntry& e);
    void OnModuleCal(const SimJournalEntry& e);
    void OnFullBandStepCmd(const SimJournalEntry& e);
    void OnEcho(const SimJournalEntry& e);
    void OnPlay(const SimJournalEntry& e, bool playing);
    void OnEmptyList(const SimJournalEntry& e);

    SimOptions m_Options;
    std::uint32_t m_Address = 0;
    int m_Socket = -1;
    std::thread m_RxThread, m_TimerThread;
    std::atomic<bool> m_Stop{false};
    std::unordered_map<std::uint32_t, Handler> m_Handlers;  // by command id
    std::atomic<std::uint64_t> m_FramesSent{0};
    std::atomic<int> m_EchoAnswers{0};

    mutable std::mutex m_Mutex;  // everything below
    std::condition_variable m_Changed;
    std::vector<SimJournalEntry> m_Journal;
    std::vector<bool> m_JournalTaken;  // entries already returned by WaitForCommand
    qr::DeviceStatus_t m_Status{};
    bool m_Connected = false;
    bool m_Streaming = true;
    bool m_Playing = false;
    std::uint32_t m_HostAddress = 0;
    std::uint16_t m_HostDataPort = 0;
    SimStream m_Stream = SimStream::Capture;
    std::int32_t m_FullBandStep = 0;
    std::uint32_t m_FullBandStart = 48'000'000, m_FullBandEnd = 960'000'000;
    std::uint32_t m_CalValue[3] = {};
    std::int32_t m_Second = 0;  // receiver seconds since connect
    SimFragmentFault m_Fault;
    bool m_SendOverload = false;
    CSimSignal m_Signal;
    CSimTrack m_Track;
};

}  // namespace qrsim
