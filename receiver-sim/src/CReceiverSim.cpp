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
constexpr auto kReceivePoll = 50ms;
constexpr std::size_t kReceiveBuffer = 2048;

}  // namespace

CReceiverSim::CReceiverSim(SimOptions options)
    : m_Options(std::move(options)), m_Signal(m_Options), m_Track(m_Options.track, std::time(nullptr)) {
    m_Status = qr::DeviceStatusDefaults();
    m_Status.ProductCatalog = m_Options.productCatalog;
    const std::size_t n = std::min(m_Options.deviceName.size(), qr::kDeviceNameSize - 1);
    std::memcpy(m_Status.DeviceName, m_Options.deviceName.data(), n);
    m_Status.SwVer[3] = 1;
    m_Status.HwVer[3] = 1;
    m_Status.SystemMode = 1;
    InstallHandlers();
    InstallSettings();
}

CReceiverSim::~CReceiverSim() { Stop(); }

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
    m_RxThread = std::thread([this] { RunReceive(); });
    m_TimerThread = std::thread([this] { RunTimers(); });
    return true;
}

void CReceiverSim::Stop() {
    m_Stop.store(true);
    Wake();
    if (m_RxThread.joinable()) m_RxThread.join();
    if (m_TimerThread.joinable()) m_TimerThread.join();
    qr::QrUdpClose(m_Socket);
}

void CReceiverSim::Wake() {
    { std::lock_guard lock(m_Mutex); }
    m_Changed.notify_all();
}

void CReceiverSim::RunReceive() {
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
        m_Changed.notify_all();
    }
}

void CReceiverSim::Handle(const SimJournalEntry& entry) {
    auto it = m_Handlers.find(entry.cmd);
    if (it != m_Handlers.end()) it->second(entry);
}

bool CReceiverSim::SendTo(std::uint32_t address, std::uint16_t port, std::uint32_t cmd, std::uint32_t subId,
                          const void* data, std::size_t length) {
    // A receiver may send the full 1024 payload bytes a slot holds.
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

bool CReceiverSim::SendToHostText(std::uint32_t cmd, std::uint32_t subId, const std::string& text) {
    const auto bytes = qr::QrUtf8ToUtf16Le(text, true);
    return SendToHost(cmd, subId, bytes.data(), bytes.size());
}

bool CReceiverSim::SendRawToHost(const std::vector<std::uint8_t>& datagram) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Connected) return false;
        address = m_HostAddress;
        port = m_HostDataPort;
    }
    return qr::QrUdpSendTo(m_Socket, address, port, datagram.data(), datagram.size());
}

bool CReceiverSim::SendForeignToHost(std::uint32_t cmd, std::uint32_t subId, const void* data, std::size_t length) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Connected) return false;
        address = m_HostAddress;
        port = m_HostDataPort;
    }
    // Another loopback address next to ours: the host must not take it for the receiver.
    std::uint32_t foreign = 0;
    qr::ParseIPv4("127.0.0.250", foreign);
    int fd = qr::QrUdpOpen();
    bool sent = false;
    if (fd != qr::kNoSocket && qr::QrUdpBind(fd, foreign, 0)) {
        std::array<std::uint8_t, qr::kQrPacketSize> datagram{};
        const std::size_t payload = data == nullptr ? 0 : std::min(length, qr::kQrMaxPayload);
        qr::PutLE32(datagram.data(), qr::kQrMagic);
        qr::PutLE32(datagram.data() + 4, cmd);
        qr::PutLE32(datagram.data() + 8, subId);
        qr::PutLE32(datagram.data() + 12, static_cast<std::uint32_t>(payload));
        if (payload > 0) std::memcpy(datagram.data() + qr::kQrHeaderSize, data, payload);
        sent = qr::QrUdpSendTo(fd, address, port, datagram.data(), qr::kQrHeaderSize + payload);
    }
    qr::QrUdpClose(fd);
    return sent;
}

bool CReceiverSim::IsSecondGeneration() const { return qr::QrIsSecondGeneration(m_Options.productCatalog); }

std::uint32_t CReceiverSim::GenId(std::uint32_t gen1, std::uint32_t gen2) const {
    return IsSecondGeneration() ? gen2 : gen1;
}

void CReceiverSim::Reply(const SimJournalEntry& e, std::uint32_t subId) { SendToHost(e.cmd, subId, nullptr, 0); }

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

std::vector<SimJournalEntry> CReceiverSim::Journal() const {
    std::lock_guard lock(m_Mutex);
    return m_Journal;
}

std::optional<SimJournalEntry> CReceiverSim::WaitForCommand(std::uint32_t cmd, std::optional<std::uint32_t> subId,
                                                            std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_Mutex);
    std::optional<SimJournalEntry> found;
    m_Changed.wait_for(lock, timeout, [&] {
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

void CReceiverSim::DropLink(std::uint32_t how) {
    SendToHost(how == qr::CMD_LINK_CLOSED ? qr::CMD_LINK_CLOSED : qr::CMD_DISCONNECT, qr::RW_REQUEST, nullptr, 0);
    std::lock_guard lock(m_Mutex);
    m_Connected = false;
}

void CReceiverSim::SendEchoRequest() { SendToHost(qr::CMD_ECHO, qr::RW_REQUEST, nullptr, 0); }

void CReceiverSim::SendDeviceError(std::uint32_t code) {
    std::uint8_t v[4];
    qr::PutLE32(v, code);
    SendToHost(qr::CMD_DEVICE_ERROR, qr::RW_REQUEST, v, sizeof v);
}

void CReceiverSim::SendRecordLimit(std::uint32_t subId) { SendToHost(qr::CMD_RECORD_LIMIT, subId, nullptr, 0); }

void CReceiverSim::SendDataRate(std::uint32_t rate) {
    std::uint8_t v[4];
    qr::PutLE32(v, rate);
    SendToHost(qr::CMD_DATA_RATE, qr::RW_REQUEST, v, sizeof v);
}

void CReceiverSim::SetDisk(std::uint32_t totalGB, std::uint32_t freeGB) {
    std::lock_guard lock(m_Mutex);
    m_Options.diskTotalGB = totalGB;
    m_Options.diskFreeGB = std::min(freeGB, totalGB);
}

void CReceiverSim::SendDiskInfo() {
    std::uint8_t v[12];
    {
        std::lock_guard lock(m_Mutex);
        qr::PutLE32(v, m_Options.diskTotalGB);
        qr::PutLE32(v + 4, m_Options.diskFreeGB);
        qr::PutLE32(v + 8, m_Options.diskTotalGB - m_Options.diskFreeGB);
    }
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
