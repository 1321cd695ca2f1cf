// The live spectrum chain on the processing thread: capture and play stream frames
// are reassembled, transformed, converted to the active power unit and averaged; the
// settings the UI requests take effect at frame boundaries.
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "QrSpectrumConst.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrSpectrumKernels.h"

namespace qr {
namespace {

// 20 log10(2^-15): full scale of a 16-bit sample.
constexpr double kSampleScaleDB = -30.0 * powerdb::kDBPerOctave;
// 20 log10(1.414 / 0.2236): magnitude to level, as calibrated.
constexpr double kLevelReferenceDB = 16.0195522049298983;
constexpr double kChannelPowerScale = 1.0 / 1073741824.0;  // 2^-30
constexpr double kCompensationBaseDB = 9.4;
constexpr double kPlayGainPerDB = 10.0;                  // play gain is in tenths of a dB
constexpr double kBandPowerBinDB = 5.6;
// I samples outside this range mean the receiver's converter was overdriven.
constexpr std::int16_t kOverloadMin = -32668;
constexpr std::int16_t kOverloadMax = 32667;
constexpr std::int32_t kAverageCountMin = 1;
constexpr std::int32_t kAverageCountMax = 100;

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

bool HasUsablePlan(const CFft& fft) {
    return fft.HasPlan() && fft.PointCnt > 0 && fft.PointCnt <= kQrMaxPoints && fft.Buffer != nullptr &&
           fft.Output != nullptr;
}

}  // namespace

// ---------------------------------------------------------------- frames

void CQuorelMFC::OnStreamFragment(const _QrPacket_t& p) {
    // Capture mode takes the capture stream, play mode the play stream; full band
    // has a stream of its own.
    const std::int32_t mode = m_QrCC.RecordPlayMode.load();
    if (mode == MODE_FULLBAND) return;
    if (p.CmdId == CMD_STREAM_CAPTURE && mode == MODE_PLAY) return;
    if (p.CmdId == CMD_STREAM_PLAY && mode == MODE_CAPTURE) return;
    if (AssembleFragment(p, false)) CompleteStreamFrame();
}

bool CQuorelMFC::AssembleFragment(const _QrPacket_t& p, bool fullBand) {
    if (CQrFrameAssembler::IsFirst(p.SubId)) {
        m_Frame.Begin();
        ApplyFrameStartSettings(fullBand);
    }
    const std::size_t frameBytes = static_cast<std::size_t>(std::max(m_QrCC.Fft.FrameBytes.load(), 0));
    const auto step = m_Frame.Add(p.SubId, std::span<const std::uint8_t, kQrMaxPayload>(p.Payload),
                                  frameBytes, m_QrUC.FrameBuf[m_Frame.Half()]);
    return step == CQrFrameAssembler::Step::Complete;
}

void CQuorelMFC::ApplyFrameStartSettings(bool fullBand) {
    _QrCtrlCtx_t& c = m_QrCC;
    CFft& fft = c.Fft;
    const WndHandle main = m_MainWnd.load();
    const std::uint32_t run = CopyDevStatus().RunState;
    const bool unitRunState = run == kRunStateRecording || run == kRunStatePreview || run == kRunStatePlaying;
    if (fft.UnitChangePending.load() == 1 && (fullBand || unitRunState)) {
        Send(main, WM_UNIT_CHANGING, 0);
        fft.ApplyUnitRequest();
        Post(main, WM_UNIT_CHANGED, 0);
        c.SettingsChanged.store(1);
    }
    if (fft.ReplanPending.load() == 1) {
        bool planned = false;
        if (!fullBand && m_QrUC.RFTriggerWnd.load() != qrplat::kNullWnd) {
            planned = fft.SetupFFT4kHz();  // the trigger masks work on 4 kHz bins
        } else {
            std::this_thread::sleep_for(kReplanSettleDelay);
            planned = fft.SetupFFT();
        }
        // A refused plan keeps the old one (the engine reports why): nothing changed.
        if (planned) {
            InitAverageData(c.AvrType.load());
            Send(main, WM_FFT_REPLANNED, 0);
            c.SettingsChanged.store(1);
        }
    }
}

bool CQuorelMFC::LoadFrameSamples(bool fullBand) {
    CFft& fft = m_QrCC.Fft;
    QrUpdateCtx_t& u = m_QrUC;
    if (!HasUsablePlan(fft) || u.FftBuf == nullptr) return false;
    if (fft.SpectInvPending.load() == 1) fft.ApplySpectInvRequest();
    SetComponsationdBm();
    // Only a play stream may come with I and Q exchanged.
    const bool exchange = !fullBand && fft.SpectInv == 1 && m_QrCC.RecordPlayMode.load() == MODE_PLAY;
    const std::int32_t n = fft.PointCnt;  // 4 x n bytes fit one half of the frame buffer
    const bool overload = QrSplitFrameSamples(u.FrameBuf[m_Frame.Half()].data(), n, exchange,
                                              {kOverloadMin, kOverloadMax}, u.SampleI.data(), u.SampleQ.data(),
                                              u.FftBuf);
    if (overload) Post(m_MainWnd.load(), WM_SAMPLE_OVERLOAD, 0);  // once per frame
    if (!fullBand) u.FrameTime = u.FrameTimeStaging;
    return true;
}

void CQuorelMFC::TakeAveragingRequest() {
    _QrCtrlCtx_t& c = m_QrCC;
    c.SettingsChanged.store(0);  // cleared first: a request made meanwhile waits for the next frame
    c.AvrType.store(c.AvrTypeReq.load());
    c.AvrCnt.store(c.AvrCntReq.load());
    c.AvrFactor.store(c.AvrFactorReq.load());
}

void CQuorelMFC::CompleteStreamFrame() {
    const bool loaded = LoadFrameSamples(false);
    m_Frame.NextHalf();
    if (!loaded) return;
    _QrCtrlCtx_t& c = m_QrCC;
    QrUpdateCtx_t& u = m_QrUC;
    const WndHandle main = m_MainWnd.load();
    if (c.SettingsChanged.load() != 0) {
        TakeAveragingRequest();
        {
            std::lock_guard lock(m_SpectrumMutex);
            FFTConvertDBm(1.0);
        }
        InitAverageData(c.AvrType.load());
        Post(main, WM_SETTINGS_APPLIED, 0);
        return;
    }
    const std::int32_t n = c.Fft.PointCnt;
    switch (c.AvrType.load()) {
    case AVR_NONE: {
        {
            std::lock_guard lock(m_SpectrumMutex);
            FFTConvertDBm(1.0);
        }
        Send(main, WM_SPECTRUM_DATA, 0);
        break;
    }
    case AVR_EXPONENTIAL: {
        {
            // The converted frame and its average under one lock: a copy is the averaged one.
            std::lock_guard lock(m_SpectrumMutex);
            FFTConvertDBm(1.0);
            std::copy_n(u.SpectrumDBm.begin(), n, u.SpectrumRaw.begin());
            const double f = c.AvrFactor.load();
            for (std::int32_t k = 0; k < n; ++k) {
                u.SpectrumDBm[k] = f * u.SpectrumDBm[k] + (1.0 - f) * u.SpectrumAvg[k];
            }
            std::copy_n(u.SpectrumDBm.begin(), n, u.SpectrumAvg.begin());
        }
        Send(main, WM_SPECTRUM_DATA, 0);
        break;
    }
    default: break;  // no spectrum for other averaging types
    }
}

// ---------------------------------------------------------------- conversion

void CQuorelMFC::FFTConvertDBm(double scale) {
    CFft& fft = m_QrCC.Fft;
    QrUpdateCtx_t& u = m_QrUC;
    if (!HasUsablePlan(fft) || u.FftBuf == nullptr) return;
    const std::int32_t n = fft.PointCnt;
    QrApplyWindow(u.FftBuf, fft.WindowPairs, n);
    // Out of place: `FftBuf` keeps the windowed samples, the transform lands in `Output`.
    fft.ExecuteToOutput();
    // 20 log10(|bin| / N x 2^-15 x ref) taken as 10 log10(|bin|^2) plus one constant;
    // a bin of no energy reads the silent level before the window, compensation and
    // unit terms.
    QrDBConversion_t conv;
    if (m_ConvertPoints != n) {  // a log per re-plan rather than per frame
        m_ConvertPoints = n;
        m_ConvertShiftDB = kLevelReferenceDB + kSampleScaleDB - 20.0 * std::log10(static_cast<double>(n));
    }
    conv.ShiftDB = m_ConvertShiftDB;
    conv.FloorDB = kSilentLevelDB;
    conv.OffsetDB = u.CompensationDBm + fft.UnitOffset - fft.WindowCorrDB;
    conv.Scale = scale;
    // The upper half of the transform holds the negative frequencies: it goes first.
    QrBinsToDBShifted(fft.Output, n, conv, u.SpectrumDBm.data());
}

std::vector<double> CQuorelMFC::CopySpectrumDBm(std::int32_t count) const {
    const auto n = static_cast<std::size_t>(std::clamp(count, 0, kQrMaxPoints));
    std::vector<double> copy(n);
    std::lock_guard lock(m_SpectrumMutex);
    std::copy_n(m_QrUC.SpectrumDBm.begin(), n, copy.begin());
    return copy;
}

void CQuorelMFC::SetComponsationdBm() {
    QrUpdateCtx_t& u = m_QrUC;
    const DeviceStatus_t s = CopyDevStatus();
    const float playCal = s.PlayCalDBm, recordCal = s.RecordCalDBm;
    const std::int16_t playGain = s.PlayGain;
    switch (m_QrCC.RecordPlayMode.load()) {
    case MODE_PLAY:
        u.CompensationDBm = u.PowerOffset - kCompensationBaseDB + playCal + playGain / kPlayGainPerDB;
        break;
    case MODE_CAPTURE:
    case MODE_FULLBAND: u.CompensationDBm = u.PowerOffset - kCompensationBaseDB + recordCal; break;
    default: u.CompensationDBm = 0; break;
    }
}

double CQuorelMFC::ConvertChDBm(double power) const {
    return 10.0 * std::log10(power * kChannelPowerScale) + m_QrUC.CompensationDBm;
}

namespace {

// Band power over the part of first..last that lies inside v[0..count-1].
double BandPowerOver(const double* v, std::int64_t count, std::int32_t first, std::int32_t last,
                     double unitOffset) {
    const std::int64_t lo = std::max<std::int64_t>(first, 0);
    const std::int64_t hi = std::min<std::int64_t>(last, count - 1);
    if (v == nullptr || lo > hi) return kMinusInfinity;
    double sum = 0;
    for (std::int64_t k = lo; k <= hi; ++k) sum += std::pow(10.0, (v[k] - kBandPowerBinDB - unitOffset) / 10.0);
    return 10.0 * std::log10(sum) + unitOffset;
}

}  // namespace

double CQuorelMFC::CalcuBandPower(std::int32_t first, std::int32_t last) {
    const _QrCtrlCtx_t& c = m_QrCC;
    QrUpdateCtx_t& u = m_QrUC;
    const double unit = c.Fft.UnitOffset;
    const bool averaged = c.AvrType.load() == AVR_EXPONENTIAL;
    const std::int32_t mode = c.RecordPlayMode.load();
    double result = kMinusInfinity;
    if (last >= first) {
        if (mode == MODE_FULLBAND) {
            std::lock_guard lock(m_FullBandMutex);
            const std::vector<double>& v = averaged ? u.FullBandRaw : u.FullBandSpectrum;
            const std::int64_t count = std::min<std::int64_t>(std::max(u.FullBandTotalCnt, 0), v.size());
            result = BandPowerOver(v.empty() ? nullptr : v.data(), count, first, last, unit);
        } else {
            const bool raw = averaged && (mode == MODE_PLAY || mode == MODE_CAPTURE);
            const auto& v = raw ? u.SpectrumRaw : u.SpectrumDBm;
            result = BandPowerOver(v.data(), std::clamp(c.Fft.PointCnt.load(), 0, kQrMaxPoints), first, last, unit);
        }
    }
    u.RFBWPowerCurr = result;
    return result;
}

std::int32_t CQuorelMFC::CalcuExcludeCnt(std::uint32_t spanHz, std::uint32_t excludedHz) {
    const std::int32_t n = std::clamp(m_QrCC.Fft.PointCnt.load(), 0, kQrMaxPoints);
    std::int32_t count = 0;
    if (n > 0 && spanHz > 0) {
        const double x = excludedHz / (static_cast<double>(spanHz) / n) + 0.5;
        // No more bins can be left out than there are.
        count = x >= n ? n : static_cast<std::int32_t>(x);
        if (count % 2 != 0) ++count;
    }
    m_QrUC.ExcludeCnt = count;
    return count;
}

// ---------------------------------------------------------------- averaging and settings

unsigned CQuorelMFC::InitAverageData(std::int32_t type) {
    if (type == AVR_EXPONENTIAL) {
        // The UI thread restarts the average too (UI_MFC_Average) while the processing
        // thread averages into it: both hold the spectrum lock.
        std::lock_guard lock(m_SpectrumMutex);
        const std::int32_t n = std::clamp(m_QrCC.Fft.PointCnt.load(), 0, kQrMaxPoints);
        std::copy_n(m_QrUC.SpectrumDBm.begin(), n, m_QrUC.SpectrumAvg.begin());
    }
    return kQrDone;
}

unsigned CQuorelMFC::InitAverageType() {
    _QrCtrlCtx_t& c = m_QrCC;
    c.AvrType.store(AVR_NONE);
    c.AvrTypeReq.store(AVR_NONE);
    c.AvrCntReq.store(10);
    c.AvrFactorReq.store(0.1);
    c.SettingsChanged.store(1);
    return kQrDone;
}

unsigned CQuorelMFC::SetAverageType(std::int32_t type, std::int32_t count) {
    _QrCtrlCtx_t& c = m_QrCC;
    c.AvrTypeReq.store(type);
    if (type == AVR_EXPONENTIAL && (count < kAverageCountMin || count > kAverageCountMax)) return kQrRefused;
    c.AvrCntReq.store(count);
    if (count != 0) c.AvrFactorReq.store(1.0 / count);
    c.SettingsChanged.store(1);
    return kQrDone;
}

void CQuorelMFC::UI_MFC_Average() {
    if (m_QrCC.AvrType.load() == AVR_EXPONENTIAL) InitAverageData(AVR_EXPONENTIAL);
}

void CQuorelMFC::SetQrFFTSetPoint(std::uint32_t rate, std::int32_t rbw, std::int32_t window) {
    CFft& fft = m_QrCC.Fft;
    // The request values first, the pending flag last: the processing thread reads
    // them once it sees the flag.
    fft.SampleRateReq.store(rate);
    fft.ResBWReq.store(static_cast<_QrResBWType_e>(rbw));
    fft.WindowType.store(static_cast<WINDOW_TYPE_e>(window));
    // An ordinary plan leaves the HD Radio path until that path is asked for again.
    fft.HDMode.store(0);
    fft.ReplanPending.store(1);
}

void CQuorelMFC::UI_MFC_ResBW(std::int32_t rbw) {
    const DeviceStatus_t s = CopyDevStatus();
    std::uint32_t rate = 0;
    if (m_QrCC.RecordPlayMode.load() == MODE_PLAY) {
        rate = s.PlayIQRate;
    } else if (QrIsSecondGeneration(s.ProductCatalog)) {
        rate = s.IQRate;
    } else {
        rate = s.RecordBW == kGen1RecordBWWide ? kGen1RateWideHz : kGen1RateNarrowHz;
    }
    SetQrFFTSetPoint(rate, rbw, WINDOW_FLATTOP);
}

void CQuorelMFC::UI_MFC_RecordBW() { Send(m_MainWnd.load(), WM_RECORD_BW_CHANGED, 0); }

void CQuorelMFC::SetPowerUnitdBType(Power_Unit_dB_e unit) {
    m_QrCC.Fft.UnitdBReq.store(unit);
    m_QrCC.Fft.UnitChangePending.store(1);
    m_QrCC.SettingsChanged.store(1);
}

std::int32_t CQuorelMFC::GetAverageRelativePowerdB(std::int32_t from, std::int32_t to) {
    std::int32_t fromOffset = 0, toOffset = 0;
    if (CFft::UnitOffsetOf(static_cast<Power_Unit_dB_e>(from), fromOffset) &&
        CFft::UnitOffsetOf(static_cast<Power_Unit_dB_e>(to), toOffset)) {
        return toOffset - fromOffset;
    }
    return to;
}

void CQuorelMFC::SetSpectralInv(std::int32_t value) {
    m_QrCC.Fft.SpectInvReq.store(value);
    m_QrCC.Fft.SpectInvPending.store(1);
}

std::uint32_t CQuorelMFC::CaptureSpanHz() const {
    const DeviceStatus_t s = CopyDevStatus();
    if (QrIsSecondGeneration(s.ProductCatalog)) return s.IQRate;
    return s.RecordBW == kGen1RecordBWWide ? kGen1RateWideHz : kGen1RateNarrowHz;
}

}  // namespace qr
