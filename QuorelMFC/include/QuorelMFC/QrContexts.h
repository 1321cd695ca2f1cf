// The two public contexts of the link object: the control context (settings, status,
// link state, reply windows, limits) and the update context (received data).
//
// The processing thread writes received data while the UI thread reads it. Values a
// receive or processing thread reads while the UI thread may write them are atomics;
// the bulk results are read by handlers of sent messages, while the writer waits.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "CFft.h"
#include "QuorelMFC/CQrPacketRing.h"
#include "QuorelMFC/DeviceStatus.h"
#include "QuorelMFC/QrLogTypes.h"
#include "QuorelMFC/QrProtocol.h"
#include "platform/WindowMessages.h"

namespace qr {

using qrplat::WndHandle;
struct QrCatalogEntry_t;

inline constexpr int kQrMaxPoints = 30720;  // largest FFT point count
inline constexpr std::size_t kFrameHalfBytes = 122'880;
inline constexpr std::size_t kFolderRecordSize = 524;
inline constexpr std::size_t kFileRecordSize = 664;
inline constexpr std::size_t kEventRecordSize = 256;
inline constexpr std::size_t kEvtStatusSize = 72;
// A list transfer keeps at most this many records; a receiver's folder or file list is
// a few thousand entries, so anything beyond is a fault of the sender and is dropped.
inline constexpr std::size_t kMaxListRecords = 8192;
inline constexpr int kGraphCount = 4;
inline constexpr int kGraphColorRoles = 11;

enum LinkState_e : std::int32_t {
    LINK_OFF = 0,         // receive threads drop every packet
    LINK_CONNECTING = 1,  // only command ids 0, 1, 2 are accepted
    LINK_CONNECTED = 2,
    LINK_LOST = 4,        // packets accepted, QrAddCmd refused
};

enum RecordPlayMode_e : std::int32_t {
    MODE_PLAY = 0,
    MODE_CAPTURE = 1,
    MODE_FULLBAND = 3,
};

// Averaging of the spectrum; other values produce no spectrum at all.
enum _QrAverageType_e : std::int32_t {
    AVR_NONE = 0,
    AVR_EXPONENTIAL = 1,
};

// Broadcast standard of the RF-trigger mask, as the trigger dialogs list them.
enum _QrBlackBoxRecordMaskType_e : std::int32_t {
    MASK_TYPE_UNKNOWN = 0,
    MASK_TYPE_ATSC = 1,
    MASK_TYPE_DVBT = 2,
    MASK_TYPE_DVBC = 3,
    MASK_TYPE_ISDBT = 4,
    MASK_TYPE_DTMB = 5,
};

// Channel bandwidth of the RF-trigger mask.
enum _QrBlackBoxRecordMaskTypeBW_e : std::int32_t {
    MASK_BW_5MHZ = 1,
    MASK_BW_6MHZ = 2,
    MASK_BW_7MHZ = 3,
    MASK_BW_8MHZ = 4,
};

using MarkerCountsType_t = std::int32_t;
using FrequencyStep_t = std::int32_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

class CQuorelMFC;

// The status record's place in the control context. The processing thread replaces
// the record whole when a receiver connects, so only the link reaches inside: every
// other reader and writer goes through CQuorelMFC::CopyDevStatus, SetDevStatusField
// and EditDevStatus, which hold the record's lock.
class CQrDevStatusSlot {
public:
    CQrDevStatusSlot() = default;
    // A copy made here would be read without the lock.
    CQrDevStatusSlot(const CQrDevStatusSlot&) = delete;
    CQrDevStatusSlot& operator=(const CQrDevStatusSlot&) = delete;

private:
    friend class CQuorelMFC;
    DeviceStatus_t m_Record{};
};
static_assert(sizeof(CQrDevStatusSlot) == sizeof(DeviceStatus_t));
static_assert(alignof(CQrDevStatusSlot) == alignof(DeviceStatus_t));

struct _QrCtrlCtx_t {
    std::array<std::atomic<WndHandle>, kQrCmdWndCount> CmdWnd{};
    std::atomic<std::int32_t> LinkState{LINK_OFF};
    CQrDevStatusSlot DevStatus;  // reached through the link's status accessors
    std::atomic<std::uint32_t> DeviceIP{0};  // network byte order
    // Averaging: the active values belong to the processing thread, which takes the
    // requested ones over at a frame end once `SettingsChanged` is raised.
    std::atomic<std::int32_t> AvrType{AVR_NONE};
    std::atomic<std::int32_t> AvrCnt{0};
    std::atomic<double> AvrFactor{0};
    std::atomic<std::int32_t> AvrTypeReq{AVR_NONE};
    std::atomic<std::int32_t> AvrCntReq{0};
    std::atomic<double> AvrFactorReq{0};
    std::atomic<std::int32_t> SettingsChanged{0};
    std::atomic<std::int32_t> RecordPlayMode{0};
    std::int32_t SpectrumMode = 0;
    MarkerCountsType_t MarkerCounts = 0;
    FrequencyStep_t FrequencyStepIdx = 0;
    std::int32_t FrequencyStepHz = 0;
    std::string DeviceSection;
    CFft Fft;
    std::int32_t PeakSearch = 0;
    COLORREF GraphColor[kGraphCount][kGraphColorRoles] = {};
    std::int32_t Cmd2Base = 0;
    std::uint32_t FreqMin = 0, FreqMax = 0;
    std::uint32_t IQRateMin = 0, IQRateMax = 0;
    std::int32_t RangeMin = 0, RangeMax = 0;
    std::int32_t GainMin = 0, GainMax = 0;
    std::uint32_t FullBandStart = 0, FullBandEnd = 0;
    std::uint32_t FullBandLimit[4] = {};
    std::int32_t GoogleMapReachable = 0, BaiduMapReachable = 0;
    std::int16_t Gen1GainMin = 0, Gen1GainMax = 0;
    // Written by the play-folder dialog, read by the processing thread at a file's end.
    std::atomic<std::int32_t> PlayListCount{0};
    std::atomic<std::int32_t> PlayContinuous{0};
    std::atomic<std::int32_t> PlayNextPending{0};
    std::atomic<std::int32_t> FileListReady{0};
    std::uint32_t FileSort[4] = {};
    std::uint32_t EvtRecTime = 0;
    std::uint32_t EvtKeepFiles = 0;
    std::int32_t EvtUdpEnb = 0;
    std::uint16_t EvtUdpPort = 0;
    std::string EvtLogPath;
    std::string EvtFileName;
};

struct QrUpdateCtx_t {
    int RxSocket = -1;
    int TxSocket = -1;
    std::atomic<std::uint16_t> DataPort{kQrDataPortFirst};
    std::atomic<std::int32_t> PortBound{0};
    std::array<double, kQrMaxPoints> SpectrumRaw{};
    std::array<double, kQrMaxPoints> SpectrumAvg{};
    std::array<double, kQrMaxPoints> SpectrumDBm{};
    std::array<std::int16_t, kQrMaxPoints> SampleI{};
    std::array<std::int16_t, kQrMaxPoints> SampleQ{};
    fftw_complex* FftBuf = nullptr;  // the engine's `Buffer`: a frame's samples, then windowed
    std::array<std::array<std::uint8_t, kFrameHalfBytes>, 2> FrameBuf{};
    float PowerOffset = 0;
    std::int16_t PlayGainMin = 0, PlayGainMax = 0;
    double PowerValue = 0;
    std::atomic<std::int32_t> LogIndex{0};
    std::int32_t PowerLogCount = 0;
    GpsInfo_t GpsInfo{};
    std::vector<std::array<std::uint8_t, kFileRecordSize>> FileList;
    std::vector<std::array<std::uint8_t, kFolderRecordSize>> FolderList;
    double CompensationDBm = 0;
    // Written by the processing thread (and the free size also by the UI thread after a
    // clean-up), read on the UI thread.
    std::atomic<std::uint32_t> DiskTotalGB{0}, DiskFreeGB{0}, DiskUsedGB{0};
    std::vector<GpsLogEntry_t> GpsLog;      // n + 10 entries for a play file of n seconds
    std::vector<PowerLogEntry_t> PowerLog;  // empty when no play file is open
    CQrPacketRing RxRing;                   // the ring and its queue
    std::int32_t ExcludeCnt = 0;
    std::array<std::uint8_t, 16> FrameTime{};
    std::array<std::uint8_t, 16> FrameTimeStaging{};
    struct { std::array<std::uint8_t, 8> Time{}; std::uint32_t Value = 0; } BBRecRing;
    struct {
        std::array<std::uint8_t, 16> Time{};
        std::array<std::uint8_t, 8> Extra{};
        std::uint32_t Value = 0;
    } BBRecEvent;
    // Full-band arrays: sized on the UI thread, filled on the processing thread, both
    // under the link's full-band lock; empty when not allocated.
    std::vector<double> FullBandRaw, FullBandAvg, FullBandSpectrum;
    std::int32_t FullBandTotalCnt = 0, FullBandStepBins = 0, FullBandStepIdx = 0;
    std::int32_t FullBandPos = 0, FullBandBinOffset = 0, FullBandFirstPass = 0;
    std::atomic<WndHandle> RFTriggerWnd{qrplat::kNullWnd};
    std::array<float, kQrMaxPoints> RFMaskF{};
    std::array<double, kQrMaxPoints> RFMask{};
    std::int32_t RFMaskPointCnt = 0;  // the point count the mask was built for
    std::int32_t RFMaskEnb = 0, RFMaskType = 0, RFMaskBWType = 0, RFBWPowerEnb = 0;
    std::int32_t RFBandPowerBW = 0;
    std::int32_t RFBandPowerPos[2] = {};
    double RFBWPowerMin = 0, RFBWPowerCurr = 0, RFBWPowerMax = 0;
    std::atomic<std::int32_t> RFEventProcessing{0};
    double RFHit[3] = {};
    const QrCatalogEntry_t* CatalogTable = nullptr;  // the model table
    std::vector<std::array<std::uint8_t, kEventRecordSize>> EventList;
    std::string EvtText[4];
    std::array<std::uint8_t, kEvtStatusSize> EvtStatus{};
};

}  // namespace qr
