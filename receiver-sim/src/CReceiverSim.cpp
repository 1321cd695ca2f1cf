#include "receiversim/CReceiverSim.h"

#include <algorithm>
#include <cstring>

#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrUdp.h"

namespace qrsim {
namespace {

using namespace std::chrono_literals;
constexpr auto kReceivePoll = 50ms;
constexpr std::size_t kReceiveBuffer = 2048;

}  // namespace

CReceiverSim::CReceiverSim(SimOptions options) : m_Options(std::move(options)) {
    m_Status = qr::DeviceStatusDefaults();
    m_Status.ProductCatalog = m_Options.productCatalog;
    const std::size_t n = std::min(m_Options.deviceName.size(), qr::kDeviceNameSize - 1);
    std::memcpy(m_Status.DeviceName, m_Options.deviceName.data(), n);
    m_Status.SwVer[3] = 1;
    m_Status.HwVer[3] = 1;
    InstallHandlers();
}

CReceiverSim::~CReceiverSim() { Stop(); }

void CReceiverSim::InstallHandlers() {
    // Only commands with a defined answer get one; the rest are journalled and ignored,
    // never echoed back.
    m_Handlers[qr::CMD_DISCOVER] = [this](const SimJournalEntry& e) { OnDiscover(e); };
    m_Handlers[qr::CMD_CONNECT] = [this](const SimJournalEntry& e) { OnConnect(e); };
    m_Handlers[qr::CMD_DISCONNECT] = [this](const SimJournalEntry& e) { OnDisconnect(e); };
}

bool CReceiverSim::Start(std::string* error) {
    if (IsRunning()) return true;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        qr::QrUdpClose(m_Socket);
        return false;
    };
    if (!qr::ParseIPv4(m_Options.bindAddress, m_Address)) return fail("not an IPv4 address: " + m_Options.bindAddress);
    m_Socket = qr::QrUdpOpen();
    if (m_Socket == qr::kNoSocket) return fail("socket() failed");
    if (!qr::QrUdpBind(m_Socket, m_Address, m_Options.commandPort)) {
        return fail("cannot bind " + m_Options.bindAddress + ":" + std::to_string(m_Options.commandPort));
    }
    m_Stop.store(false);
    m_Thread = std::thread([this] { Run(); });
    return true;
}

void CReceiverSim::Stop() {
    m_Stop.store(true);
    if (m_Thread.joinable()) m_Thread.join();
    qr::QrUdpClose(m_Socket);
}

void CReceiverSim::Run() {
    std::array<std::uint8_t, kReceiveBuffer> buffer{};
    while (!m_Stop.load()) {
        qr::QrUdpDatagram d;
        if (!qr::QrUdpReceive(m_Socket, buffer.data(), buffer.size(), kReceivePoll, d)) continue;
        qr::_QrPacket_t packet;
        if (d.truncated || !qr::QrDecodePacket({buffer.data(), d.size}, packet)) continue;
        SimJournalEntry entry;
        entry.cmd = packet.CmdId;
        entry.subId = packet.SubId;
        entry.payload.assign(packet.Payload.begin(), packet.Payload.begin() + packet.Length);
        entry.sourceAddress = d.sourceAddress;
        entry.sourcePort = d.sourcePort;
        Handle(entry);
        {
            std::lock_guard lock(m_Mutex);
            m_Journal.push_back(std::move(entry));
            m_JournalTaken.push_back(false);
        }
        m_JournalChanged.notify_all();
    }
}

void CReceiverSim::Handle(const SimJournalEntry& entry) {
    auto it = m_Handlers.find(entry.cmd);
    if (it != m_Handlers.end()) it->second(entry);
}

bool CReceiverSim::SendTo(std::uint32_t address, std::uint16_t port, std::uint32_t cmd,
                          std::uint32_t subId, const void* data, std::size_t length) {
    // Replies may carry the full 1024 payload bytes a receiver is allowed to send.
    std::array<std::uint8_t, qr::kQrPacketSize> datagram{};
    const std::size_t payload = data == nullptr ? 0 : std::min(length, qr::kQrMaxPayload);
    qr::PutLE32(datagram.data(), qr::kQrMagic);
    qr::PutLE32(datagram.data() + 4, cmd);
    qr::PutLE32(datagram.data() + 8, subId);
    qr::PutLE32(datagram.data() + 12, static_cast<std::uint32_t>(payload));
    if (payload > 0) std::memcpy(datagram.data() + qr::kQrHeaderSize, data, payload);
    return qr::QrUdpSendTo(m_Socket, address, port, datagram.data(), qr::kQrHeaderSize + payload);
}

bool CReceiverSim::SendToHost(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Connected) return false;
        address = m_HostAddress;
        port = m_HostDataPort;
    }
    return SendTo(address, port, cmd, subId, data, length);
}

void CReceiverSim::OnDiscover(const SimJournalEntry& e) {
    if (e.subId != qr::RW_DISCOVER) return;
    const auto status = qr::DeviceStatusToBytes(Status());
    // The answer goes back to the port the request came from: the host's discovery port.
    SendTo(e.sourceAddress, e.sourcePort, qr::CMD_DISCOVER, qr::RW_REPLY_OK, status.data(), status.size());
}

void CReceiverSim::OnConnect(const SimJournalEntry& e) {
    if (e.payload.size() < 2) return;
    {
        std::lock_guard lock(m_Mutex);
        m_HostAddress = e.sourceAddress;
        m_HostDataPort = qr::GetLE16(e.payload.data());
        m_Connected = true;
    }
    const auto status = qr::DeviceStatusToBytes(Status());
    SendToHost(qr::CMD_CONNECT, qr::RW_REQUEST, status.data(), status.size());
}

void CReceiverSim::OnDisconnect(const SimJournalEntry&) {
    std::lock_guard lock(m_Mutex);
    m_Connected = false;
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

std::vector<SimJournalEntry> CReceiverSim::Journal() const {
    std::lock_guard lock(m_Mutex);
    return m_Journal;
}

std::optional<SimJournalEntry> CReceiverSim::WaitForCommand(std::uint32_t cmd, std::optional<std::uint32_t> subId,
                                                            std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_Mutex);
    std::optional<SimJournalEntry> found;
    m_JournalChanged.wait_for(lock, timeout, [&] {
        for (std::size_t i = 0; i < m_Journal.size(); ++i) {
            if (m_JournalTaken[i] || m_Journal[i].cmd != cmd) continue;
            if (subId && m_Journal[i].subId != *subId) continue;
            m_JournalTaken[i] = true;
            found = m_Journal[i];
            return true;
        }
        return false;
    });
    return found;
}

}  // namespace qrsim
