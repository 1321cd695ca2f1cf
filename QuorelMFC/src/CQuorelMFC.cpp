#include "QuorelMFC/CQuorelMFC.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "QuorelMFC/QrUdp.h"

namespace qr {
namespace {

constexpr int kSendRetries = 5;  // further tries after a failed sendto
constexpr auto kDiscoveryUnicastDelay = std::chrono::milliseconds(100);

}  // namespace

CQuorelMFC::CQuorelMFC(LinkConfig config, qrplat::MessageRouter& router)
    : m_Config(std::move(config)), m_Router(router) {
    m_SilenceLimitMs.store(m_Config.silenceLimitMs);
    m_QrCC.Fft.SetErrorCallback([this](const std::string& text) { Show_MsgBox(text); });
    QrCtxInit();
    QrUdCtxInit();
    if (!m_QrUC.RxRing.IsAllocated()) Show_MsgBox("Alloc Failed");
    m_QrUC.RxRing.Clear();
    BeginThread();
}

CQuorelMFC::~CQuorelMFC() {
    // The application normally disconnects first; whatever still runs is stopped here,
    // since a thread must never outlive the object it works on.
    CloseBroadCastRxThread();
    CloseConnectedUDPThread();
    TerminateAllThread();
    CloseUDP_RxSocket();
    CloseUDP_TxSocket();
    ClearRxPacket();
    FreePlayPowerGPSLogBuffer();
}

void CQuorelMFC::QrCtxInit() {
    _QrCtrlCtx_t& c = m_QrCC;
    for (auto& wnd : c.CmdWnd) wnd.store(qrplat::kNullWnd);
    c.LinkState.store(LINK_OFF);
    EditDevStatus([](DeviceStatus_t& s) { s = DeviceStatusDefaults(); });
    c.AvrType = 0;
    c.AvrTypeReq = 0;
    c.AvrCntReq = 10;
    c.AvrFactorReq = 0.1;
    c.SettingsChanged.store(1);
    c.RecordPlayMode.store(MODE_CAPTURE);
    c.SpectrumMode = 0;
    c.MarkerCounts = 0;
    c.FrequencyStepIdx = 0;
    c.FrequencyStepHz = 1'000'000;
    c.DeviceSection.clear();
    c.GainMin = -300;
    c.GainMax = 300;
    c.FullBandStart = 48'000'000;
    c.FullBandEnd = 960'000'000;
    c.FullBandLimit[0] = 48'000'000;
    c.FullBandLimit[1] = 904'000'000;
    c.FullBandLimit[2] = 144'000'000;
    c.FullBandLimit[3] = 1'000'000'000;
    c.Gen1GainMin = -300;
    c.Gen1GainMax = 300;
    c.PlayListCount = 0;
    c.PlayContinuous = 1;
    c.PlayNextPending.store(0);
    c.FileListReady = 1;
    c.FileSort[0] = 0;
    c.FileSort[1] = 5;
    c.FileSort[2] = 0;
    c.FileSort[3] = 0;
    c.EvtRecTime = 3;
    c.EvtUdpEnb = 1;
    c.EvtUdpPort = 50400;
    c.EvtLogPath.clear();
    c.EvtFileName.clear();
    // The default mask is drawn for the span and point count current now.
    SetRFTriggerDataInit();
}

void CQuorelMFC::QrUdCtxInit() {
    QrUpdateCtx_t& u = m_QrUC;
    // The first stream frame builds a plan for 10 MHz, RBW index 1, flat-top window.
    CFft& fft = m_QrCC.Fft;
    fft.ResBWReq.store(QR_RBW_5KHZ);
    fft.SampleRateReq.store(10'000'000);
    fft.WindowType.store(WINDOW_FLATTOP);
    fft.ReplanPending.store(1);
    u.FftBuf = fft.Buffer;
    u.CatalogTable = CQrDeviceModel::CatalogTable();
    // Sockets belong to the receive threads; re-initialising never leaks them.
    if (!IsBroadCastRxThreadRunning() && !IsConnectedUDPThreadRunning()) {
        CloseUDP_RxSocket();
        CloseUDP_TxSocket();
    }
    u.DataPort.store(m_Config.dataPortFirst);
    u.PortBound.store(0);
}

void CQuorelMFC::UpdateContextAll() {
    QrCtxInit();
    QrUdCtxInit();
}

void CQuorelMFC::SetErrorSink(ErrorSink sink) {
    std::lock_guard lock(m_SinkMutex);
    m_ErrorSink = std::move(sink);
}

void CQuorelMFC::SetStoreObserver(StoreObserver observer) {
    // The thread is named only while an observer stands, so no other thread uses it.
    m_StoreObserverThread.store(std::thread::id{});
    m_StoreObserver = std::move(observer);
    if (m_StoreObserver) m_StoreObserverThread.store(std::this_thread::get_id());
}

void CQuorelMFC::Show_MsgBox(const std::string& text) {
    ErrorSink sink;
    {
        std::lock_guard lock(m_SinkMutex);
        sink = m_ErrorSink;
    }
    if (sink) {
        sink(text);
    } else {
        std::fprintf(stderr, "QuorelMFC: %s\n", text.c_str());
    }
}

// ---------------------------------------------------------------- command path

void CQuorelMFC::StoreReplyWnd(std::uint32_t cmd, WndHandle wnd) {
    if (cmd < static_cast<std::uint32_t>(kQrCmdWndCount)) m_QrCC.CmdWnd[cmd].store(wnd);
}

WndHandle CQuorelMFC::ReplyWnd(std::uint32_t cmd) const {
    return cmd < static_cast<std::uint32_t>(kQrCmdWndCount) ? m_QrCC.CmdWnd[cmd].load()
                                                           : qrplat::kNullWnd;
}

bool CQuorelMFC::SendWithRetries(int fd, std::uint32_t address, const void* data, std::size_t size) {
    for (int attempt = 0; attempt <= kSendRetries; ++attempt) {
        if (QrUdpSendTo(fd, address, m_Config.commandPort, data, size)) return true;
        std::this_thread::yield();
    }
    return false;
}

unsigned CQuorelMFC::QrAddCmd(std::uint32_t cmd, std::uint32_t subId, std::size_t length,
                              const void* data, WndHandle replyWnd) {
    // Ids past the table would write outside the reply-window slots.
    if (cmd >= static_cast<std::uint32_t>(kQrCmdWndCount)) return kQrRefused;
    if (m_QrCC.LinkState.load() != LINK_CONNECTED && cmd != CMD_CONNECT) return kQrRefused;
    StoreReplyWnd(cmd, replyWnd);
    return SendCmdData(cmd, subId, length, data);
}

unsigned CQuorelMFC::SendCmdData(std::uint32_t cmd, std::uint32_t subId, std::size_t length,
                                 const void* data) {
    std::array<std::uint8_t, kQrPacketSize> datagram{};
    const std::size_t size = QrEncodePacket(cmd, subId, length, data, datagram);
    std::lock_guard lock(m_SocketMutex);
    const std::uint32_t device = m_QrCC.DeviceIP.load();
    // Callers that care see the failure; the others go on as before.
    if (m_QrUC.TxSocket == kNoSocket || device == 0) return kQrSendFailed;
    return SendWithRetries(m_QrUC.TxSocket, device, datagram.data(), size) ? kQrDone : kQrSendFailed;
}

unsigned CQuorelMFC::QrSendto(const _QrPacket_t& packet) {
    if (packet.Length > kQrMaxPayload) return kQrRefused;
    std::array<std::uint8_t, kQrPacketSize> datagram{};
    const std::size_t size = QrEncodePacket(packet, datagram);
    std::lock_guard lock(m_SocketMutex);
    const std::uint32_t device = m_QrCC.DeviceIP.load();
    if (device == 0 || m_QrUC.TxSocket == kNoSocket) return kQrDone;  // nothing to send to
    return SendWithRetries(m_QrUC.TxSocket, device, datagram.data(), size) ? kQrDone : kQrSendFailed;
}

unsigned CQuorelMFC::QrSendtoBroadCast(std::uint32_t cmd, std::uint32_t subId, std::size_t length,
                                       const void* data, WndHandle replyWnd) {
    if (cmd >= static_cast<std::uint32_t>(kQrCmdWndCount)) return kQrRefused;
    StoreReplyWnd(cmd, replyWnd);
    std::array<std::uint8_t, kQrPacketSize> datagram{};
    const std::size_t size = QrEncodePacket(cmd, subId, length, data, datagram);
    bool broadcastRefused = false;
    {
        std::lock_guard lock(m_SocketMutex);
        if (m_QrUC.RxSocket == kNoSocket) return kQrDone;  // no discovery thread: nothing to send from
        broadcastRefused = !QrUdpEnableBroadcast(m_QrUC.RxSocket);
        std::uint32_t broadcast = 0;
        // A broadcast can fail where there is no route; the unicast copies still go out.
        if (!broadcastRefused && ParseIPv4(m_Config.broadcastAddress, broadcast)) {
            SendWithRetries(m_QrUC.RxSocket, broadcast, datagram.data(), size);
        }
    }
    // Reported with no lock held: a box shown on the GUI thread runs a loop in which
    // a timer's send takes the socket lock again.
    if (broadcastRefused) {
        Show_MsgBox("setsockopt()");
        return kQrDone;
    }
    for (const std::string& target : m_Config.unicastDiscovery) {
        std::this_thread::sleep_for(kDiscoveryUnicastDelay);
        std::uint32_t address = 0;
        if (!ParseIPv4(target, address)) continue;
        std::lock_guard lock(m_SocketMutex);
        if (m_QrUC.RxSocket == kNoSocket) break;
        QrUdpSendTo(m_QrUC.RxSocket, address, m_Config.commandPort, datagram.data(), size);
    }
    return kQrDone;
}

unsigned CQuorelMFC::QrSetWindowHandleFromCmd(std::uint32_t cmd, WndHandle wnd) {
    if (cmd >= static_cast<std::uint32_t>(kQrCmdWndCount)) return kQrRefused;
    StoreReplyWnd(cmd, wnd);
    return kQrDone;
}

// ---------------------------------------------------------------- messages

bool CQuorelMFC::Post(WndHandle wnd, qrplat::UINT msg, qrplat::WPARAM wParam, qrplat::LPARAM lParam) {
    return m_Router.PostMessage(wnd, msg, wParam, lParam);
}

qrplat::LRESULT CQuorelMFC::Send(WndHandle wnd, qrplat::UINT msg, qrplat::WPARAM wParam,
                                 qrplat::LPARAM lParam) {
    return m_Router.SendMessage(wnd, msg, wParam, lParam);
}

bool CQuorelMFC::IsSecondGeneration() const {
    return QrIsSecondGeneration(CopyDevStatus().ProductCatalog);
}

}  // namespace qr
