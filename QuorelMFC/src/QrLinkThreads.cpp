// The link's three threads: two receivers that filter datagrams into the packet ring
// and the processing thread that dispatches them in arrival order.
#include <chrono>
#include <thread>

#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrUdp.h"

namespace qr {
namespace {

using namespace std::chrono_literals;

constexpr auto kReceivePoll = 50ms;      // how often a receive loop looks at its stop flag
constexpr auto kProcessIdleWait = 50ms;  // the processing thread's wait for a packet
constexpr auto kStartPollInterval = 50ms;
constexpr int kStartPolls = 101;
constexpr std::size_t kReceiveBuffer = 2048;

}  // namespace

unsigned CQuorelMFC::BeginThread() {
    if (m_ProcessThread.joinable()) return kQrDone;
    m_StopProcess.store(false);
    m_ProcessThread = std::thread([this] { RxCmdThreadProc(); });
    return kQrDone;
}

void CQuorelMFC::TerminateAllThread() {
    m_StopProcess.store(true);
    if (m_ProcessThread.joinable()) m_ProcessThread.join();
}

void CQuorelMFC::RxCmdThreadProc() {
    _QrPacket_t packet;
    while (!m_StopProcess.load()) {
        if (m_QrUC.RxRing.Pop(packet, kProcessIdleWait)) ProcessRxCmd(QR_CTRL_RX, &packet);
    }
}

bool CQuorelMFC::CreateUDP_RxSocket() {
    std::lock_guard lock(m_SocketMutex);
    if (m_QrUC.RxSocket == kNoSocket) m_QrUC.RxSocket = QrUdpOpen();
    return m_QrUC.RxSocket != kNoSocket;
}

void CQuorelMFC::CloseUDP_RxSocket() {
    std::lock_guard lock(m_SocketMutex);
    QrUdpClose(m_QrUC.RxSocket);
    m_QrUC.DataPort.store(m_Config.dataPortFirst);
    m_QrUC.PortBound.store(0);
}

bool CQuorelMFC::CreateUDP_TxSocket() {
    std::lock_guard lock(m_SocketMutex);
    if (m_QrUC.TxSocket == kNoSocket) m_QrUC.TxSocket = QrUdpOpen();
    return m_QrUC.TxSocket != kNoSocket;
}

void CQuorelMFC::CloseUDP_TxSocket() {
    std::lock_guard lock(m_SocketMutex);
    QrUdpClose(m_QrUC.TxSocket);
}

void CQuorelMFC::ClearRxPacket() { m_QrUC.RxRing.Clear(); }

unsigned CQuorelMFC::BeginBroadCastRxThread() {
    if (m_BroadcastThread.joinable()) return kQrDone;
    // The socket is made and bound here rather than in the thread, so that a failure
    // is known before the caller goes on to send discovery requests.
    if (!CreateUDP_RxSocket()) {
        Show_MsgBox("socket() Error");
        return kQrRefused;
    }
    bool bound = false;
    {
        std::lock_guard lock(m_SocketMutex);
        bound = QrUdpBind(m_QrUC.RxSocket, 0, m_Config.discoveryPort);
    }
    if (!bound) {
        Show_MsgBox("bind() Error");
        CloseUDP_RxSocket();
        return kQrRefused;
    }
    m_StopBroadcast.store(false);
    m_BroadcastThread = std::thread([this] { BroadCastRxThreadProc(); });
    return kQrDone;
}

void CQuorelMFC::CloseBroadCastRxThread() {
    if (!m_BroadcastThread.joinable()) return;
    m_StopBroadcast.store(true);
    m_BroadcastThread.join();  // the loop polls, so this returns within one poll interval
    CloseUDP_RxSocket();
}

void CQuorelMFC::BroadCastRxThreadProc() {
    std::array<std::uint8_t, kReceiveBuffer> buffer{};
    const int fd = m_QrUC.RxSocket;  // owned by this thread until it is joined
    while (!m_StopBroadcast.load()) {
        QrUdpDatagram d;
        if (!QrUdpReceive(fd, buffer.data(), buffer.size(), kReceivePoll, d)) continue;
        // Discovery replies longer than a slot are cut to one.
        AcceptDatagram(buffer.data(), std::min(d.size, kQrPacketSize), d.sourceAddress);
    }
}

unsigned CQuorelMFC::BeginConnectedUDPThread() {
    if (m_ConnectedThread.joinable()) return kQrDone;
    if (!CreateUDP_RxSocket()) {
        Show_MsgBox("socket() Error");
        Show_MsgBox("Create Socket Fail");
        return kQrRefused;
    }
    {
        std::lock_guard lock(m_SocketMutex);
        std::uint16_t port = m_QrUC.DataPort.load();
        for (int tries = 0; tries < m_Config.dataPortTries; ++tries, ++port) {
            if (QrUdpBind(m_QrUC.RxSocket, 0, port)) {
                m_QrUC.DataPort.store(port);
                m_QrUC.PortBound.store(1);
                break;
            }
        }
    }
    if (m_QrUC.PortBound.load() != 1) {
        Show_MsgBox("bind() Error");
        Show_MsgBox("Connect Port Fail");
        CloseUDP_RxSocket();
        return kQrRefused;
    }
    if (!CreateUDP_TxSocket()) {
        Show_MsgBox("socket() Error");
        CloseUDP_RxSocket();
        return kQrRefused;
    }
    m_StopConnected.store(false);
    m_ConnectedThread = std::thread([this] { ConnectedUDPThreadProc(); });
    return kQrDone;
}

void CQuorelMFC::CloseConnectedUDPThread() {
    m_StopConnected.store(true);
    if (!m_ConnectedThread.joinable()) return;
    m_ConnectedThread.join();
    CloseUDP_RxSocket();
    CloseUDP_TxSocket();
    RunStateOf(m_QrCC.DevStatus).store(0);
    ClearRxPacket();
}

void CQuorelMFC::ConnectedUDPThreadProc() {
    std::array<std::uint8_t, kReceiveBuffer> buffer{};
    const int fd = m_QrUC.RxSocket;
    while (!m_StopConnected.load()) {
        QrUdpDatagram d;
        if (!QrUdpReceive(fd, buffer.data(), buffer.size(), kReceivePoll, d)) continue;
        if (d.truncated || d.size > kQrPacketSize) continue;
        // Only the connected receiver may feed the link.
        if (d.sourceAddress != m_QrCC.DeviceIP.load()) continue;
        AcceptDatagram(buffer.data(), d.size, d.sourceAddress);
    }
}

void CQuorelMFC::AcceptDatagram(const std::uint8_t* data, std::size_t size, std::uint32_t source) {
    _QrPacket_t packet;
    if (!QrDecodePacket({data, size}, packet)) return;  // short or without the magic
    packet.Source = source;
    const std::int32_t state = m_QrCC.LinkState.load();
    if (state == LINK_OFF) return;
    if (state == LINK_CONNECTING && packet.CmdId != CMD_DISCOVER && packet.CmdId != CMD_CONNECT &&
        packet.CmdId != CMD_DISCONNECT) {
        return;
    }
    m_QrUC.RxRing.Push(packet);  // a full ring drops the packet
}

}  // namespace qr
