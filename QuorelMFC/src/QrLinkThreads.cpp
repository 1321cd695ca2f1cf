// The link's three threads: two receivers that filter datagrams into the packet ring
// and the processing thread that dispatches them in arrival order.
#include <chrono>
#include <thread>
#include <vector>

#include "QuorelMFC/CQrUdpBatch.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrUdp.h"

namespace qr {
namespace {

using namespace std::chrono_literals;

constexpr auto kReceivePoll = 50ms;      // how often a receive loop looks at its stop flag
constexpr auto kProcessIdleWait = 50ms;  // the processing thread's wait for a packet
constexpr auto kStartPollInterval = 50ms;
constexpr int kStartPolls = 101;
constexpr std::size_t kReceiveBuffer = 2048;
// Datagrams read, and packets dispatched, per lock of the ring: a full stream brings
// some hundred thousand fragments a second.
constexpr std::size_t kReceiveBatch = 32;
constexpr std::size_t kDispatchBatch = 32;
// The most fragments a stream frame has: one half of the frame buffer.
constexpr std::size_t kMaxFrameFragments = kFrameHalfBytes / kQrMaxPayload;
// Room for tens of milliseconds of a full stream, so that the receive thread may be
// kept from running for a moment without datagrams being lost; the system caps it.
constexpr int kDataReceiveBufferBytes = 8 * 1024 * 1024;
constexpr auto kBacklogPause = 100us;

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
    std::vector<_QrPacket_t> batch(kDispatchBatch);
    CQrPacketRing& ring = m_QrUC.RxRing;
    while (!m_StopProcess.load()) {
        std::uint64_t clears = 0;
        const std::size_t count = ring.PopBatch(batch, kProcessIdleWait, clears);
        for (std::size_t i = 0; i < count && !m_StopProcess.load(); ++i) {
            if (ring.Clears() != clears) break;  // cleared meanwhile: these are stale
            ProcessRxCmd(QR_CTRL_RX, &batch[i]);
        }
        SuperviseSilence();
    }
}

std::int64_t CQuorelMFC::SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::chrono::milliseconds CQuorelMFC::SinceLastHeard() const {
    return std::chrono::milliseconds(SteadyNowMs() - m_LastHeardMs.load());
}

void CQuorelMFC::SuperviseSilence() {
    // Packets already queued were heard in time: only an empty queue can mean silence.
    if (!m_Supervising.load() || m_SilenceReported.load() || m_QrUC.RxRing.Size() != 0) return;
    if (m_QrCC.LinkState.load() != LINK_CONNECTED) return;
    if (SinceLastHeard().count() <= m_SilenceLimitMs.load()) return;
    // Once per connection: the link state stays 2 until the application has taken the
    // report, and a second one would close a later link.
    m_SilenceReported.store(true);
    Post(m_MainWnd.load(), IsSecondGeneration() ? WM_LINK_STATE2 : WM_LINK_STATE, LINK_LOST);
}

bool CQuorelMFC::CreateUDP_RxSocket() {
    std::lock_guard lock(m_SocketMutex);
    if (m_QrUC.RxSocket == kNoSocket) m_QrUC.RxSocket = QrUdpOpen();
    return m_QrUC.RxSocket != kNoSocket;
}

void CQuorelMFC::CloseUDP_RxSocket() {
    // A receive thread polls this socket until it is joined; closing it under the thread
    // would leave it polling a dead (or reused) descriptor.
    if (IsBroadCastRxThreadRunning() || IsConnectedUDPThreadRunning()) return;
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
    // Both receivers share one socket bound to different ports: discovery waits until
    // the connected receiver has been closed.
    if (m_ConnectedThread.joinable()) return kQrRefused;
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
        bool failed = false;
        if (!QrUdpReceive(fd, buffer.data(), buffer.size(), kReceivePoll, d, &failed)) {
            if (failed) break;  // nothing more can arrive; polling on would spin
            continue;
        }
        // Discovery replies longer than a slot are cut to one.
        AcceptDatagram(buffer.data(), std::min(d.size, kQrPacketSize), d.sourceAddress);
    }
}

unsigned CQuorelMFC::BeginConnectedUDPThread() {
    if (m_ConnectedThread.joinable()) return kQrDone;
    // Connecting ends discovery: its socket is the one the data port is bound on.
    CloseBroadCastRxThread();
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
                QrUdpSetReceiveBuffer(m_QrUC.RxSocket, kDataReceiveBufferBytes);  // best effort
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
    // The silence of the new receiver counts from now.
    m_LastHeardMs.store(SteadyNowMs());
    m_SilenceReported.store(false);
    m_ConnectedThread = std::thread([this] { ConnectedUDPThreadProc(); });
    m_Supervising.store(true);
    return kQrDone;
}

void CQuorelMFC::CloseConnectedUDPThread() {
    m_Supervising.store(false);
    m_StopConnected.store(true);
    if (!m_ConnectedThread.joinable()) return;
    m_ConnectedThread.join();
    CloseUDP_RxSocket();
    CloseUDP_TxSocket();
    SetDevStatusField(&DeviceStatus_t::RunState, 0);
    ClearRxPacket();
    ForgetPlayFileOpens();
}

namespace {

bool IsStreamFragment(const _QrPacket_t& p) {
    return p.CmdId == CMD_STREAM_CAPTURE || p.CmdId == CMD_STREAM_PLAY || p.CmdId == CMD_STREAM_FULLBAND;
}

}  // namespace

void CQuorelMFC::ConnectedUDPThreadProc() {
    CQrUdpBatch datagrams(kReceiveBatch, kReceiveBuffer);
    std::vector<_QrPacket_t> packets(kReceiveBatch);
    const int fd = m_QrUC.RxSocket;
    CQrPacketRing& ring = m_QrUC.RxRing;
    // When the processing thread falls behind, whole stream frames are left out here
    // rather than the ring dropping single fragments, which would leave every frame
    // incomplete: a frame goes in only while the ring has room for all of it, and once
    // the ring has had to drop a fragment the rest of that frame stays out too.
    bool skipRestOfFrame = false;
    while (!m_StopConnected.load()) {
        const std::size_t got = datagrams.Receive(fd, kReceivePoll);
        if (got == 0) {
            if (datagrams.SocketFailed()) break;  // nothing more can arrive; polling on would spin
            continue;
        }
        const std::size_t room = ring.Room();
        std::size_t kept = 0;
        bool heard = false;
        for (std::size_t i = 0; i < got; ++i) {
            const QrUdpDatagram& d = datagrams.Info(i);
            // Only the connected receiver may feed the link.
            if (d.sourceAddress != m_QrCC.DeviceIP.load()) continue;
            heard = true;  // whatever it sent, it is still there
            if (d.truncated || d.size > kQrPacketSize) continue;
            _QrPacket_t& packet = packets[kept];
            if (!AdmitDatagram(datagrams.Data(i), d.sourceAddress, packet)) continue;
            if (IsStreamFragment(packet)) {
                if (CQrFrameAssembler::IsFirst(packet.SubId)) {
                    skipRestOfFrame = room < kept + kMaxFrameFragments;
                    if (skipRestOfFrame) m_FramesTurnedAway.fetch_add(1, std::memory_order_relaxed);
                }
                if (skipRestOfFrame) continue;
            }
            ++kept;
        }
        if (heard) m_LastHeardMs.store(SteadyNowMs());
        if (kept == 0) continue;
        const std::size_t taken = ring.PushBatch({packets.data(), kept});  // a full ring drops the rest
        for (std::size_t i = taken; i < kept; ++i) {
            if (IsStreamFragment(packets[i])) skipRestOfFrame = true;
        }
        // While the processing thread has a backlog, datagrams read now would only wait
        // in the ring: let them gather in the socket for a moment instead of waking up
        // for each, which costs the busy processing thread its processor time.
        if (got < kReceiveBatch && room - taken >= kReceiveBatch && ring.Size() >= kReceiveBatch) {
            std::this_thread::sleep_for(kBacklogPause);
        }
    }
}

bool CQuorelMFC::AdmitDatagram(std::span<const std::uint8_t> datagram, std::uint32_t source, _QrPacket_t& packet) {
    if (!QrDecodePacket(datagram, packet)) return false;  // short or without the magic
    packet.Source = source;
    const std::int32_t state = m_QrCC.LinkState.load();
    if (state == LINK_OFF) return false;
    return state != LINK_CONNECTING || packet.CmdId == CMD_DISCOVER || packet.CmdId == CMD_CONNECT ||
           packet.CmdId == CMD_DISCONNECT;
}

void CQuorelMFC::AcceptDatagram(const std::uint8_t* data, std::size_t size, std::uint32_t source) {
    _QrPacket_t packet;
    if (AdmitDatagram({data, size}, source, packet)) m_QrUC.RxRing.Push(packet);  // a full ring drops it
}

}  // namespace qr
