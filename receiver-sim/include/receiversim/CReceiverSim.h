// A receiver stand-in that speaks the receiver's side of the UDP protocol on one
// loopback address, so every road of the suite can run end to end on one machine.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "QuorelMFC/DeviceStatus.h"
#include "QuorelMFC/QrProtocol.h"

namespace qrsim {

struct SimOptions {
    std::string bindAddress = "127.0.0.2";  // a loopback address of its own
    std::uint16_t commandPort = qr::kQrCommandPort;
    std::uint32_t productCatalog = 9;  // second generation
    std::string deviceName = "SIM-A";  // at most 9 characters are kept
};

// One command the stand-in received, as it arrived.
struct SimJournalEntry {
    std::uint32_t cmd = 0;
    std::uint32_t subId = 0;
    std::vector<std::uint8_t> payload;  // the bytes the length field covers, bounded by arrival
    std::uint32_t sourceAddress = 0;    // network byte order
    std::uint16_t sourcePort = 0;
};

class CReceiverSim {
public:
    explicit CReceiverSim(SimOptions options);
    ~CReceiverSim();
    CReceiverSim(const CReceiverSim&) = delete;
    CReceiverSim& operator=(const CReceiverSim&) = delete;

    // Binds the command port and starts the receive thread; false (with a reason) when
    // the address or port cannot be bound.
    bool Start(std::string* error = nullptr);
    void Stop();
    bool IsRunning() const { return m_Thread.joinable(); }

    // The stand-in's own status record (what discovery and connect answer).
    qr::DeviceStatus_t Status() const;
    void SetStatus(const qr::DeviceStatus_t& status);
    std::uint32_t AddressNetworkOrder() const { return m_Address; }

    // The connected host, once a connect command came.
    bool IsConnected() const;
    std::uint16_t HostDataPort() const;

    // Journal of everything received, for tests and the console.
    std::vector<SimJournalEntry> Journal() const;
    std::optional<SimJournalEntry> WaitForCommand(std::uint32_t cmd, std::optional<std::uint32_t> subId,
                                                  std::chrono::milliseconds timeout);

    // Sends a packet to the connected host's data port; false when no host is connected.
    bool SendToHost(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length);

private:
    using Handler = std::function<void(const SimJournalEntry&)>;

    void Run();
    void Handle(const SimJournalEntry& entry);
    void InstallHandlers();
    bool SendTo(std::uint32_t address, std::uint16_t port, std::uint32_t cmd, std::uint32_t subId,
                const void* data, std::size_t length);

    void OnDiscover(const SimJournalEntry& e);
    void OnConnect(const SimJournalEntry& e);
    void OnDisconnect(const SimJournalEntry& e);

    SimOptions m_Options;
    std::uint32_t m_Address = 0;
    int m_Socket = -1;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::unordered_map<std::uint32_t, Handler> m_Handlers;  // by command id

    mutable std::mutex m_Mutex;
    std::condition_variable m_JournalChanged;
    std::vector<SimJournalEntry> m_Journal;
    std::vector<bool> m_JournalTaken;  // entries already returned by WaitForCommand
    qr::DeviceStatus_t m_Status{};
    bool m_Connected = false;
    std::uint32_t m_HostAddress = 0;
    std::uint16_t m_HostDataPort = 0;
};

}  // namespace qrsim
