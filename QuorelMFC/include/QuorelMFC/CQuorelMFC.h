// The device link: the one way the application reaches a receiver. It owns the UDP
// sockets, the three link threads, the packet ring and the dispatcher, and exposes
// two public contexts that the application reads and writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CQrDeviceModel.h"
#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrContexts.h"
#include "QuorelMFC/QrProtocol.h"
#include "platform/MessageRouter.h"

namespace qr {

enum QR_CTRL_TYPE_e : std::int32_t { QR_CTRL_RX = 1 };

class CQuorelMFC {
public:
    using ErrorSink = std::function<void(const std::string&)>;

    explicit CQuorelMFC(LinkConfig config = LinkConfig::FromEnvironment(),
                        qrplat::MessageRouter& router = qrplat::MessageRouter::Instance());
    // Stops and joins every thread it started and closes its sockets.
    ~CQuorelMFC();
    // Copies would share the ring, the buffers and the FFT plan.
    CQuorelMFC(const CQuorelMFC&) = delete;
    CQuorelMFC& operator=(const CQuorelMFC&) = delete;

    // --- object and contexts
    void SetMainWndHandle(WndHandle wnd) { m_MainWnd.store(wnd); }
    WndHandle GetMainWndHandle() const { return m_MainWnd.load(); }
    _QrCtrlCtx_t* GetQrCCPtr() { return &m_QrCC; }
    const QrUpdateCtx_t* GetQrUCPtr() const { return &m_QrUC; }
    void QrCtxInit();
    void QrUdCtxInit();
    void UpdateContextAll();
    // Where the library's failure texts go; the application shows them on its GUI thread.
    void SetErrorSink(ErrorSink sink);
    void Show_MsgBox(const std::string& text);
    void SetMarkerCounts(MarkerCountsType_t counts) { m_QrCC.MarkerCounts = counts; }
    MarkerCountsType_t GetMarkerCounts() const { return m_QrCC.MarkerCounts; }
    void SetEvtPlayFileListBackUpNeed(int value) { m_QrCC.FileListReady = value; }
    int GetEvtPlayFileListBackUpNeed() const { return m_QrCC.FileListReady; }
    const LinkConfig& Config() const { return m_Config; }

    // --- command path
    unsigned QrAddCmd(std::uint32_t cmd, std::uint32_t subId, std::size_t length, const void* data,
                      WndHandle replyWnd);
    unsigned SendCmdData(std::uint32_t cmd, std::uint32_t subId, std::size_t length, const void* data);
    unsigned QrSendto(const _QrPacket_t& packet);
    unsigned QrSendtoBroadCast(std::uint32_t cmd, std::uint32_t subId, std::size_t length,
                               const void* data, WndHandle replyWnd);
    unsigned QrSetWindowHandleFromCmd(std::uint32_t cmd, WndHandle wnd);

    // --- link threads and packet queue
    unsigned BeginThread();
    void TerminateAllThread();
    unsigned BeginBroadCastRxThread();
    void CloseBroadCastRxThread();
    unsigned BeginConnectedUDPThread();
    void CloseConnectedUDPThread();
    bool CreateUDP_RxSocket();
    void CloseUDP_RxSocket();
    bool CreateUDP_TxSocket();
    void CloseUDP_TxSocket();
    void ClearRxPacket();
    bool IsBroadCastRxThreadRunning() const { return m_BroadcastThread.joinable(); }
    bool IsConnectedUDPThreadRunning() const { return m_ConnectedThread.joinable(); }

    // --- dispatcher
    void ProcessRxCmd(QR_CTRL_TYPE_e type, const _QrPacket_t* packet);
    unsigned AllocPlayPowerGPSLogBuffer(std::uint32_t seconds);
    void FreePlayPowerGPSLogBuffer();
    void SetFreeSizeGBIncrease(std::uint32_t gigabytes);
    // Copies taken under the lock that guards what the processing thread replaces.
    std::vector<std::array<std::uint8_t, kFolderRecordSize>> CopyFolderList() const;
    std::vector<std::array<std::uint8_t, kFileRecordSize>> CopyFileList() const;
    std::vector<std::array<std::uint8_t, kEventRecordSize>> CopyEventList() const;
    std::string CopyEvtText(int index) const;
    std::string CopyDeviceSection() const;
    std::vector<PowerLogEntry_t> CopyPowerLog() const;
    std::vector<GpsLogEntry_t> CopyGpsLog() const;

    // --- device model and system-mode limits
    void Qr2GetProductString(std::int32_t id, std::string& text) const {
        CQrDeviceModel::Qr2GetProductString(id, text);
    }
    std::uint32_t Qr2IQRateConfirm(std::uint32_t id, std::uint32_t rate) { return Model().Qr2IQRateConfirm(id, rate); }
    void Qr2InitMinMaxValueForSystemMode(std::uint32_t mode, _Qr2Spec_t* spec = nullptr) {
        Model().Qr2InitMinMaxValueForSystemMode(mode, spec);
    }
    void SetFrequencyStepHz(FrequencyStep_t step) { Model().SetFrequencyStepHz(step); }
    static _QrVer_u GetSWVer() { return CQrDeviceModel::GetSWVer(); }
    void HDRadio_UI_MFC_ResBW(std::int32_t rbw) { Model().HDRadio_UI_MFC_ResBW(rbw); }
    void HDRadio_SetQrFFTSetPoint(double rate, std::int32_t rbw, std::int32_t window) {
        Model().HDRadio_SetQrFFTSetPoint(rate, rbw, window);
    }

private:
    CQrDeviceModel Model() { return CQrDeviceModel(m_QrCC); }
    void RxCmdThreadProc();
    void BroadCastRxThreadProc();
    void ConnectedUDPThreadProc();
    // Accepts a received datagram into the ring by the rules of the link state.
    void AcceptDatagram(const std::uint8_t* data, std::size_t size, std::uint32_t source);
    bool SendWithRetries(int fd, std::uint32_t address, const void* data, std::size_t size);
    void StoreReplyWnd(std::uint32_t cmd, WndHandle wnd);
    WndHandle ReplyWnd(std::uint32_t cmd) const;
    bool Post(WndHandle wnd, qrplat::UINT msg, qrplat::WPARAM wParam, qrplat::LPARAM lParam = 0);
    qrplat::LRESULT Send(WndHandle wnd, qrplat::UINT msg, qrplat::WPARAM wParam,
                         qrplat::LPARAM lParam = 0);
    bool IsSecondGeneration() const;
    std::uint32_t PlayPositionSlot() const;

    // Dispatch helpers, one per family of commands.
    void OnDiscoveryReply(const _QrPacket_t& p);
    void OnConnectReply(const _QrPacket_t& p);
    void OnLinkDropped(const _QrPacket_t& p);
    void OnListTransfer(const _QrPacket_t& p);
    void OnPowerLog(const _QrPacket_t& p);
    void OnGpsLog(const _QrPacket_t& p);
    void OnPlayStatus(const _QrPacket_t& p);
    void OnBlackBoxStatus(const _QrPacket_t& p);
    void OnEventRecordText(const _QrPacket_t& p);
    void OnStreamFragment(const _QrPacket_t& p);
    void OnFullBandFragment(const _QrPacket_t& p);
    void OnFullBandStep(const _QrPacket_t& p);

    LinkConfig m_Config;
    qrplat::MessageRouter& m_Router;
    std::atomic<WndHandle> m_MainWnd{qrplat::kNullWnd};

public:
    _QrCtrlCtx_t m_QrCC;
    QrUpdateCtx_t m_QrUC;

private:
    std::mutex m_SinkMutex;
    ErrorSink m_ErrorSink;
    std::mutex m_SocketMutex;  // sockets are replaced on the UI thread while others send
    std::thread m_ProcessThread, m_BroadcastThread, m_ConnectedThread;
    std::atomic<bool> m_StopProcess{false}, m_StopBroadcast{false}, m_StopConnected{false};
    int m_EvtStatusZeroCount = 0;
    // Texts and lists the application reads after a posted message, while the
    // processing thread may already be writing the next ones.
    mutable std::mutex m_TextMutex;
    mutable std::mutex m_ListMutex;
    std::vector<std::array<std::uint8_t, kFolderRecordSize>> m_FolderStaging;
    std::vector<std::array<std::uint8_t, kFileRecordSize>> m_FileStaging;
    std::vector<std::array<std::uint8_t, kEventRecordSize>> m_EventStaging;
    // The play logs are sized on the UI thread and written on the processing thread.
    mutable std::mutex m_LogMutex;
};

}  // namespace qr
