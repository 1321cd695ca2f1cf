// RF-trigger state: a limit per spectrum bin (the mask), a band-power window with its
// limits, and the checks the main frame runs after each spectrum.
#include <algorithm>
#include <cmath>
#include <limits>

#include "QrSpectrumConst.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qr {
namespace {

constexpr double kNoLimit = std::numeric_limits<double>::infinity();
constexpr float kNoLimitF = std::numeric_limits<float>::infinity();

// The mask is drawn around this frequency, standing for the capture centre.
constexpr float kMaskOrigin = 100'000'000.0f;
constexpr double kBandOrigin = 100'000'000.0;
// Inner and outer shoulder edges from the centre, by mask bandwidth type 1..4.
constexpr struct {
    float inner, outer;
} kMaskEdges[] = {
    {2'375'000.0f, 2'625'000.0f},
    {2'850'000.0f, 3'150'000.0f},
    {3'325'000.0f, 3'675'000.0f},
    {3'800'000.0f, 4'200'000.0f},
};
constexpr float kShoulderLowDB = -83.0f;   // limit at the outer edge
constexpr double kShoulderHighDB = -32.8;  // limit at the inner edge
constexpr double kShoulderRiseDB = 50.2;   // between the two
constexpr double kBandGridHz = 4000.0;     // the bins of the plan used while triggering

constexpr double kDefaultBWPowerMin = -200.0;
constexpr double kDefaultBWPowerMax = 0.0;
constexpr std::int32_t kDefaultBandPowerBW = 8'000'000;

bool IsMaskBin(std::int32_t bin) { return bin >= 0 && bin < kQrMaxPoints; }

}  // namespace

void CQuorelMFC::SetRFTriggerDataInit() {
    QrUpdateCtx_t& u = m_QrUC;
    u.RFMask.fill(kNoLimit);
    u.RFMaskF.fill(kNoLimitF);
    u.RFTriggerWnd.store(qrplat::kNullWnd);
    u.RFBWPowerMin = kDefaultBWPowerMin;
    u.RFBWPowerCurr = kDefaultBWPowerMin;
    u.RFBandPowerBW = kDefaultBandPowerBW;
    u.RFBWPowerMax = kDefaultBWPowerMax;
    u.RFMaskEnb = 0;
    u.RFBWPowerEnb = 0;
    u.RFEventProcessing.store(0);
    u.RFMaskType = MASK_TYPE_DVBT;
    u.RFMaskBWType = MASK_BW_8MHZ;
    SetMaskGraphDVBT8MHz();
}

void CQuorelMFC::SetRFTriggerMaskData(std::int32_t bin, double level) {
    if (!IsMaskBin(bin)) return;
    m_QrUC.RFMask[bin] = level;
    m_QrUC.RFMaskF[bin] = static_cast<float>(level);
}

double CQuorelMFC::GetRFTriggerMaskData(std::int32_t bin) const {
    return IsMaskBin(bin) ? m_QrUC.RFMask[bin] : kNoLimit;
}

const float* CQuorelMFC::GetRFTriggerMaskDataPoint() const {
    const std::int32_t first = std::clamp(m_QrUC.ExcludeCnt / 2, 0, kQrMaxPoints - 1);
    return m_QrUC.RFMaskF.data() + first;
}

int CQuorelMFC::CheckMaskData() {
    QrUpdateCtx_t& u = m_QrUC;
    // Bins past the current point count hold no part of this spectrum.
    const std::int32_t n = std::clamp(m_QrCC.Fft.PointCnt.load(), 0, kQrMaxPoints);
    for (std::int32_t k = 0; k < n; ++k) {
        const double limit = u.RFMask[k];
        if (limit == kNoLimit || !(limit < u.SpectrumDBm[k])) continue;
        if (u.RFEventProcessing.load() == 0) {
            const float span = static_cast<float>(CaptureSpanHz());
            const float halfSpan = span / 2;
            const float binWidth = span / static_cast<float>(n);
            const float centre = static_cast<float>(CopyDevStatus().RecordFreq);
            u.RFHit[0] = centre - halfSpan + static_cast<float>(k) * binWidth;
            u.RFHit[1] = u.SpectrumDBm[k];
            u.RFHit[2] = limit;
        }
        return 1;
    }
    return 0;
}

int CQuorelMFC::CheckBandPower() {
    QrUpdateCtx_t& u = m_QrUC;
    if (!(u.RFBWPowerCurr > u.RFBWPowerMax || u.RFBWPowerCurr < u.RFBWPowerMin)) return 0;
    if (u.RFEventProcessing.load() == 0) {
        u.RFHit[0] = u.RFBWPowerMax;
        u.RFHit[1] = u.RFBWPowerCurr;
        u.RFHit[2] = u.RFBWPowerMin;
    }
    return 1;
}

void CQuorelMFC::SetMaskGraphDVBT8MHz() {
    QrUpdateCtx_t& u = m_QrUC;
    u.RFMask.fill(kNoLimit);
    u.RFMaskF.fill(kNoLimitF);
    const std::int32_t type = u.RFMaskBWType;
    const std::int32_t n = m_QrCC.Fft.PointCnt.load();
    const float d = static_cast<float>(CaptureSpanHz());
    u.RFMaskPointCnt = n;
    if (type < MASK_BW_5MHZ || type > MASK_BW_8MHZ || n <= 0 || !(d > 0)) return;
    const float b = kMaskEdges[type - MASK_BW_5MHZ].inner;
    const float c = kMaskEdges[type - MASK_BW_5MHZ].outer;
    // Single precision throughout, as the graph layer's mask has always been drawn.
    const float a = d / static_cast<float>(n);
    const float h = static_cast<float>(kShoulderRiseDB / static_cast<double>((c - b) / a));
    const float lowerOuter = kMaskOrigin - c, lowerInner = kMaskOrigin - b;
    const float upperInner = kMaskOrigin + b, upperOuter = kMaskOrigin + c;
    const float end = kMaskOrigin + d / 2;
    // The walk covers n + 1 grid points at most; rounding never takes it past the mask.
    const std::int32_t bins = std::min(n + 1, kQrMaxPoints);
    float g = kMaskOrigin - d / 2;
    for (std::int32_t k = 0; k < bins && g <= end; ++k, g += a) {
        if (g >= lowerOuter && g <= lowerInner) {
            const float level = h * ((g - lowerOuter) / a) + kShoulderLowDB;
            u.RFMask[k] = level;
            u.RFMaskF[k] = level;
        } else if (g >= upperInner && g <= upperOuter) {
            const double level = kShoulderHighDB - h * ((g - upperInner) / a);
            u.RFMask[k] = level;
            u.RFMaskF[k] = static_cast<float>(level);
        }
    }
}

void CQuorelMFC::SetBandPowerArea() {
    QrUpdateCtx_t& u = m_QrUC;
    const std::int32_t n = std::clamp(m_QrCC.Fft.PointCnt.load(), 0, kQrMaxPoints);
    const double d = CaptureSpanHz();
    const double lo = kBandOrigin - u.RFBandPowerBW / 2;
    const double hi = kBandOrigin + u.RFBandPowerBW / 2;
    std::int32_t first = -1, last = -1;
    for (std::int32_t i = 0; i < n; ++i) {
        const double e = kBandOrigin - d / 2 + (i + 1) * kBandGridHz;
        if (first < 0 && e >= lo) first = i;
        if (e >= hi) {
            last = i;
            break;
        }
    }
    first = std::max(first, 0);
    last = std::max(last, 0);
    // Positions count from the first displayed bin; they stay inside the displayed bins.
    const std::int32_t shift = u.ExcludeCnt / 2;
    const std::int32_t shown = std::max(n - u.ExcludeCnt, 1);
    u.RFBandPowerPos[0] = std::clamp(first - shift + 1, 0, shown - 1);
    u.RFBandPowerPos[1] = std::clamp(last - shift, 0, shown - 1);
}

}  // namespace qr
