// The device link: the one way the application reaches a receiver. It owns the UDP
// sockets, the three link threads, the packet ring and the dispatcher, and exposes
// two public contexts that the application reads and writes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "QuorelMFC/CQrDeviceModel.h"
#include "QuorelMFC/CQrFrameAssembler.h"
#include "QuorelMFC/CQrLoggedLines.h"
#include "QuorelMFC/CQrPlayFileOpens.h"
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

    // --- the status record (`DevStatus` of the control context)
    // The processing thread replaces it whole when a receiver connects and writes its
    // run state and data rate, so every access holds its lock and goes through these:
    // a copy to read, one field or a short edit to write (the field setter returns the
    // record as the write left it). An edit runs under the lock: it must not call into
    // the link, send a message or wait for a thread.
    DeviceStatus_t CopyDevStatus() const;
    template <class Field>
    DeviceStatus_t SetDevStatusField(Field DeviceStatus_t::*field, std::type_identity_t<Field> value) {
        DeviceStatus_t after;
        {
            std::lock_guard lock(m_DevStatusMutex);
            m_QrCC.DevStatus.m_Record.*field = value;
            after = m_QrCC.DevStatus.m_Record;
        }
        if (m_StoreObserverThread.load() == std::this_thread::get_id() && m_StoreObserver) {
            m_StoreObserver([field, value](DeviceStatus_t& copy) { copy.*field = value; });
        }
        return after;
    }
    // Told of every field that the observer's own thread stores with SetDevStatusField,
    // with that same write to make on a copy of the record. The application's UI thread
    // stores each setting there before it sends it, whichever window does so; the
    // application keeps its working copies of the record level with it this way. The
    // link's own threads' writes are not told. Set, and cleared (empty), on that thread.
    using StoreObserver = std::function<void(const std::function<void(DeviceStatus_t&)>& sameWrite)>;
    void SetStoreObserver(StoreObserver observer);
    template <class Edit>
    auto EditDevStatus(Edit&& edit) {
        std::lock_guard lock(m_DevStatusMutex);
        return std::forward<Edit>(edit)(m_QrCC.DevStatus.m_Record);
    }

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
    // Supervision of the connected receiver: the time of its last datagram, and the
    // silence after which the processing thread reports the link lost (link state 4,
    // as a drop message does), once per connection.
    void SetSilenceLimit(std::chrono::milliseconds limit) { m_SilenceLimitMs.store(limit.count()); }
    std::chrono::milliseconds SilenceLimit() const { return std::chrono::milliseconds(m_SilenceLimitMs.load()); }
    std::chrono::milliseconds SinceLastHeard() const;
    // Whole stream frames the connected receive thread left out because the ring had
    // no room for them while the processing thread was behind.
    std::uint64_t FramesTurnedAway() const { return m_FramesTurnedAway.load(); }

    // --- dispatcher
    void ProcessRxCmd(QR_CTRL_TYPE_e type, const _QrPacket_t* packet);
    // Decodes one datagram from `source`, admits it by the link state and dispatches it
    // on the caller's thread, as the receive and processing threads would one after the
    // other. For callers that feed datagrams without a socket; true when dispatched.
    bool DispatchDatagram(std::span<const std::uint8_t> datagram, std::uint32_t source);
    // Logs for the play file whose open is sent next. The receiver goes on sending the
    // log of the file it has until it takes that open: lines that come before its answer
    // (or, that lost, before the new log begins) are the file before's, kept aside and
    // never stored in these logs.
    unsigned AllocPlayPowerGPSLogBuffer(std::uint32_t seconds);
    void FreePlayPowerGPSLogBuffer();
    // The logs of the file loaded so far, handed out (the link is left with none) while
    // another file's open waits for the receiver's answer, and handed back when that
    // open came to nothing. The loaded file's lines that came in the meantime, kept
    // aside or stored after a refusing answer (a file that did not open sends none),
    // go into them; the receiver's lines are theirs again from then on.
    PlayLogs_t TakePlayPowerGPSLog();
    void RestorePlayPowerGPSLog(PlayLogs_t logs);
    // Every open sent is taken as answered, when the application gave up waiting for
    // the answers: lines are stored in the logs again as they come.
    void ForgetPlayFileOpens();
    // Whether an open sent is still to be taken by the receiver.
    bool PlayFileOpenWaiting() const;
    void SetFreeSizeGBIncrease(std::uint32_t gigabytes);
    // Copies taken under the lock that guards what the processing thread replaces.
    std::vector<std::array<std::uint8_t, kFolderRecordSize>> CopyFolderList() const;
    std::vector<std::array<std::uint8_t, kFileRecordSize>> CopyFileList() const;
    std::vector<std::array<std::uint8_t, kEventRecordSize>> CopyEventList() const;
    std::string CopyEvtText(int index) const;
    std::string CopyDeviceSection() const;
    std::vector<PowerLogEntry_t> CopyPowerLog() const;
    std::vector<GpsLogEntry_t> CopyGpsLog() const;
    // The logged lines stored since the main window last took them, oldest first. The
    // window takes them on WM_LOGGED_LINES and before any message of the processing
    // thread that has to come after them.
    void TakeLoggedLines(std::vector<LoggedLine_t>& out) { m_LoggedLines.Take(out); }
    std::uint64_t LoggedLinesDropped() const { return m_LoggedLines.Dropped(); }
    // Seconds 1..n of the open play file (n its length, within the logs) whose power or
    // GPS entry never came.
    PlayLogGaps_t CountPlayLogGaps() const;
    // Both entries of second k of the open play file, when both came.
    std::optional<PlayLogSecond_t> LoggedSecond(std::int32_t second) const;

    // --- spectrum chain: settings take effect at the next frame boundary
    // Windows `FftBuf` in place, transforms it into the engine's `Output` and converts
    // that into `SpectrumDBm`, lowest frequency first. Allocates nothing of its own.
    // The processing thread calls it holding the spectrum lock (see CopySpectrumDBm).
    void FFTConvertDBm(double scale);
    // The first `count` values of `SpectrumDBm`, for a reader outside the spectrum
    // message: taken under the lock the processing thread holds while it writes a
    // frame's spectrum, so the copy is one whole frame.
    std::vector<double> CopySpectrumDBm(std::int32_t count) const;
    // The full-band sweep array as it stands between two placed steps, for a reader
    // outside the spectrum message while the sweep goes on.
    std::vector<double> CopyFullBandSpectrum() const;
    void SetComponsationdBm();
    double ConvertChDBm(double power) const;
    // Band power over bins first..last of the mode's source spectrum, kept in
    // `RFBWPowerCurr`; minus infinity when no bin of the range exists.
    double CalcuBandPower(std::int32_t first, std::int32_t last);
    std::int32_t CalcuExcludeCnt(std::uint32_t spanHz, std::uint32_t excludedHz);
    std::int32_t GetExcludeCnt() const { return m_QrUC.ExcludeCnt; }
    unsigned InitAverageData(std::int32_t type);
    unsigned InitAverageType();
    unsigned SetAverageType(std::int32_t type, std::int32_t count);
    void UI_MFC_Average();
    void UI_MFC_ResBW(std::int32_t rbw);
    void UI_MFC_RecordBW();
    void SetQrFFTSetPoint(std::uint32_t rate, std::int32_t rbw, std::int32_t window);
    void SetPowerUnitdBType(Power_Unit_dB_e unit);
    Power_Unit_dB_e GetPowerUnitdBType() const { return m_QrCC.Fft.UnitdB.load(); }
    static std::int32_t GetAverageRelativePowerdB(std::int32_t from, std::int32_t to);
    void SetSpectralInv(std::int32_t value);

    // --- RF-trigger masks and band power
    void SetRFTriggerWindowHandle(WndHandle wnd) { m_QrUC.RFTriggerWnd.store(wnd); }
    WndHandle GetRFTriggerWindowHandle() const { return m_QrUC.RFTriggerWnd.load(); }
    void SetRFTriggerDataInit();
    // Bins outside the mask are ignored; reading one gives no limit (+inf).
    void SetRFTriggerMaskData(std::int32_t bin, double level);
    double GetRFTriggerMaskData(std::int32_t bin) const;
    // The mask from the first displayed bin on, for the graph layer.
    const float* GetRFTriggerMaskDataPoint() const;
    void SetRFTriggerMaskEnb(std::int32_t on) { m_QrUC.RFMaskEnb = on; }
    std::int32_t GetRFTriggerMaskEnb() const { return m_QrUC.RFMaskEnb; }
    void SetRFTriggerBWPowerEnb(std::int32_t on) { m_QrUC.RFBWPowerEnb = on; }
    std::int32_t GetRFTriggerBWPowerEnb() const { return m_QrUC.RFBWPowerEnb; }
    void SetRFTriggerBandPowerBW(std::int32_t hz) { m_QrUC.RFBandPowerBW = hz; }
    std::int32_t GetRFTriggerBandPowerBW() const { return m_QrUC.RFBandPowerBW; }
    void SetRFTriggerBandPowerPosition(std::int32_t first, std::int32_t last) {
        m_QrUC.RFBandPowerPos[0] = first;
        m_QrUC.RFBandPowerPos[1] = last;
    }
    void GetRFTriggerBandPowerPosition(std::int32_t& first, std::int32_t& last) const {
        first = m_QrUC.RFBandPowerPos[0];
        last = m_QrUC.RFBandPowerPos[1];
    }
    void SetRFTriggerBWPowerMin(double v) { m_QrUC.RFBWPowerMin = v; }
    double GetRFTriggerBWPowerMin() const { return m_QrUC.RFBWPowerMin; }
    void SetRFTriggerBWPowerCurr(double v) { m_QrUC.RFBWPowerCurr = v; }
    double GetRFTriggerBWPowerCurr() const { return m_QrUC.RFBWPowerCurr; }
    void SetRFTriggerBWPowerMax(double v) { m_QrUC.RFBWPowerMax = v; }
    double GetRFTriggerBWPowerMax() const { return m_QrUC.RFBWPowerMax; }
    void SetRFTriggerModulatorMaskType(std::int32_t type) { m_QrUC.RFMaskType = type; }
    std::int32_t GetRFTriggerModulatorMaskType() const { return m_QrUC.RFMaskType; }
    void SetRFTriggerModulatorMaskBWType(std::int32_t type) { m_QrUC.RFMaskBWType = type; }
    std::int32_t GetRFTriggerModulatorMaskBWType() const { return m_QrUC.RFMaskBWType; }
    // A new or ended event counts its zero status words afresh.
    void SetRFTriggerEventProcessing(std::int32_t on) {
        m_EvtStatusZeroCount.store(0);
        m_QrUC.RFEventProcessing.store(on);
    }
    std::int32_t GetRFTriggerEventProcessing() const { return m_QrUC.RFEventProcessing.load(); }
    int CheckMaskData();
    int CheckBandPower();
    void SetMaskGraphDVBT8MHz();
    // The point count the mask was last built for by SetMaskGraphDVBT8MHz.
    std::int32_t GetRFTriggerMaskPointCount() const { return m_QrUC.RFMaskPointCnt; }
    void SetBandPowerArea();

    // --- full-band sweep
    unsigned QrExtensionFullBandCalcuTotalCnt(std::uint32_t spanHz, std::uint32_t excludedHz);
    // All three arrays or none: on any failure none stays and the total is 0.
    unsigned QrExtensionFullBandSpectrumAlloc(std::int32_t count);
    void QrExtensionFullBandSpectrumFree();
    unsigned QrExtensionFullBandInitAverageData(std::int32_t type);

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
    CQrDeviceModel Model() { return CQrDeviceModel(m_QrCC, CopyDevStatus()); }
    void RxCmdThreadProc();
    // Reports a connected receiver that has gone silent (processing thread).
    void SuperviseSilence();
    static std::int64_t SteadyNowMs();
    void BroadCastRxThreadProc();
    void ConnectedUDPThreadProc();
    // Accepts a received datagram into the ring by the rules of the link state.
    void AcceptDatagram(const std::uint8_t* data, std::size_t size, std::uint32_t source);
    // Decodes a datagram into `packet`; true when the link state lets it in.
    bool AdmitDatagram(std::span<const std::uint8_t> datagram, std::uint32_t source, _QrPacket_t& packet);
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
    // Hands a stored logged line on to the main window without waiting for it.
    void PassLoggedLine(const LoggedLine_t& line);
    // The receiver's answer to a play-file open, and its refusal as a device error.
    void OnPlayFileAnswer(bool confirmed);
    void OnPlayFileRefusal();
    void OnPlayStatus(const _QrPacket_t& p);
    void OnBlackBoxStatus(const _QrPacket_t& p);
    void OnEventRecordText(const _QrPacket_t& p);
    void OnStreamFragment(const _QrPacket_t& p);
    void OnFullBandFragment(const _QrPacket_t& p);
    void OnFullBandStep(const _QrPacket_t& p);

    // Spectrum chain: one fragment into the current frame (true when it completed
    // the frame), the settings applied at a frame start, and the frame's samples into
    // the sample arrays and the FFT buffer (false, with nothing done, without a plan).
    bool AssembleFragment(const _QrPacket_t& p, bool fullBand);
    void ApplyFrameStartSettings(bool fullBand);
    bool LoadFrameSamples(bool fullBand);
    void TakeAveragingRequest();
    void CompleteStreamFrame();
    void CompleteFullBandFrame();
    // Places the converted step into the full-band arrays; false when it has no place.
    bool PlaceFullBandStep();
    std::uint32_t CaptureSpanHz() const;
    std::uint32_t FullBandTileHz() const;
    void FreeFullBandArrays();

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
    std::atomic<int> m_EvtStatusZeroCount{0};
    std::atomic<std::uint64_t> m_FramesTurnedAway{0};
    std::atomic<std::int64_t> m_SilenceLimitMs{kLinkSilenceLimitMs};
    std::atomic<std::int64_t> m_LastHeardMs{0};  // steady clock
    std::atomic<bool> m_Supervising{false};      // a connected receive thread runs
    std::atomic<bool> m_SilenceReported{false};
    mutable std::mutex m_DevStatusMutex;
    // Read on every thread that stores a field, used only on the thread named here.
    std::atomic<std::thread::id> m_StoreObserverThread{};
    StoreObserver m_StoreObserver;
    // Texts and lists the application reads after a posted message, while the
    // processing thread may already be writing the next ones.
    mutable std::mutex m_TextMutex;
    mutable std::mutex m_ListMutex;
    std::vector<std::array<std::uint8_t, kFolderRecordSize>> m_FolderStaging;
    std::vector<std::array<std::uint8_t, kFileRecordSize>> m_FileStaging;
    std::vector<std::array<std::uint8_t, kEventRecordSize>> m_EventStaging;
    // Records beyond kMaxListRecords left out of the transfer under way, per list.
    std::size_t m_FolderDropped = 0, m_FileDropped = 0, m_EventDropped = 0;
    // The play logs are sized on the UI thread and written on the processing thread.
    mutable std::mutex m_LogMutex;
    // Logged lines stored and not yet taken by the main window.
    CQrLoggedLines m_LoggedLines;
    // The opens the receiver has not taken yet, and the lines of the file before that
    // came meanwhile (under the log lock).
    CQrPlayFileOpens m_Opens;
    // The second of the logged power line whose GPS sentence is due next, 0 when none
    // is (processing thread only): a sentence is stored under its own line's second.
    std::int32_t m_GpsDueSecond = 0;
    // Stream-frame assembly, on the processing thread only.
    CQrFrameAssembler m_Frame;
    // The conversion's dB constant for the point count it was last worked out for.
    std::int32_t m_ConvertPoints = 0;
    double m_ConvertShiftDB = 0;
    // The full-band arrays and their bookkeeping: sized on the UI thread, filled on the
    // processing thread. Never held while a message is sent.
    mutable std::mutex m_FullBandMutex;
    // Held by the processing thread while it writes `SpectrumDBm` (and by a copy of it);
    // taken after the full-band lock where both are held. Never held while a message is sent.
    mutable std::mutex m_SpectrumMutex;
};

}  // namespace qr
