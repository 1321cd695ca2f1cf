// The full-band sweep: the receiver steps its tuner across a wide range and streams
// one frame per step; each step's usable bins are placed side by side in one long
// spectrum, averaged across sweeps.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "QrSpectrumConst.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"

namespace qr {
namespace {

constexpr std::int32_t kNoStep = -1;  // the reported step lies outside the sweep

void SendStepValue(CQuorelMFC& link, std::uint32_t cmd, std::uint32_t value) {
    std::array<std::uint8_t, 4> payload{};
    PutLE32(payload.data(), value);
    link.SendCmdData(cmd, RW_REQUEST, payload.size(), payload.data());
}

}  // namespace

std::uint32_t CQuorelMFC::FullBandTileHz() const {
    return CopyDevStatus().PumpVer[kPumpVerTileByte] < kPumpVerTile56 ? kFullBandTile48Hz : kFullBandTile56Hz;
}

unsigned CQuorelMFC::QrExtensionFullBandCalcuTotalCnt(std::uint32_t spanHz, std::uint32_t excludedHz) {
    const _QrCtrlCtx_t& c = m_QrCC;
    const std::int32_t n = std::clamp(c.Fft.PointCnt.load(), 0, kQrMaxPoints);
    const std::uint32_t binHz = n > 0 ? spanHz / static_cast<std::uint32_t>(n) : 0;
    std::int64_t steps = 0;
    if (!IsSecondGeneration()) {
        steps = spanHz == kGen1RateWideHz ? kGen1FullBandStepsWide : kGen1FullBandSteps;
    } else if (c.FullBandEnd >= c.FullBandStart) {
        steps = (c.FullBandEnd - c.FullBandStart) / FullBandTileHz();
    }
    // The excluded count truncates, unlike the display's own count, which rounds.
    std::int64_t exclude = binHz > 0 ? excludedHz / binHz : 0;
    if (exclude % 2 != 0) ++exclude;
    const std::int64_t stepBins = n - exclude;
    const bool usable = binHz > 0 && steps > 0 && stepBins > 0 &&
                        stepBins * steps <= std::numeric_limits<std::int32_t>::max();
    {
        std::lock_guard lock(m_FullBandMutex);
        QrUpdateCtx_t& u = m_QrUC;
        u.FullBandStepIdx = 0;
        u.FullBandPos = 0;
        u.FullBandFirstPass = 0;
        if (!usable) {
            // An empty range or a span without bins makes no sweep.
            u.FullBandStepBins = 0;
            u.FullBandBinOffset = 0;
            u.FullBandTotalCnt = 0;
            FreeFullBandArrays();
            return kQrRefused;
        }
        u.ExcludeCnt = static_cast<std::int32_t>(exclude);
        u.FullBandStepBins = static_cast<std::int32_t>(stepBins);
        u.FullBandBinOffset = static_cast<std::int32_t>(exclude / 2);
        u.FullBandTotalCnt = static_cast<std::int32_t>(stepBins * steps);
    }
    return QrExtensionFullBandSpectrumAlloc(m_QrUC.FullBandTotalCnt);
}

unsigned CQuorelMFC::QrExtensionFullBandSpectrumAlloc(std::int32_t count) {
    int failures = 0;
    {
        std::lock_guard lock(m_FullBandMutex);
        QrUpdateCtx_t& u = m_QrUC;
        FreeFullBandArrays();
        if (count <= 0) {
            u.FullBandTotalCnt = 0;
            return kQrRefused;
        }
        for (std::vector<double>* array : {&u.FullBandRaw, &u.FullBandAvg, &u.FullBandSpectrum}) {
            try {
                array->assign(static_cast<std::size_t>(count), 0.0);
            } catch (const std::bad_alloc&) {
                ++failures;
            }
        }
        if (failures == 0) {
            std::fill(u.FullBandSpectrum.begin(), u.FullBandSpectrum.end(), kFullBandEmptyDBm);
            u.FullBandTotalCnt = count;
        } else {
            // Without all three there is nowhere to place a step.
            FreeFullBandArrays();
            u.FullBandTotalCnt = 0;
        }
    }
    for (int i = 0; i < failures; ++i) Show_MsgBox("Alloc Failed");
    return failures == 0 ? kQrDone : kQrRefused;
}

std::vector<double> CQuorelMFC::CopyFullBandSpectrum() const {
    std::lock_guard lock(m_FullBandMutex);
    return m_QrUC.FullBandSpectrum;
}

void CQuorelMFC::QrExtensionFullBandSpectrumFree() {
    std::lock_guard lock(m_FullBandMutex);
    FreeFullBandArrays();
}

void CQuorelMFC::FreeFullBandArrays() {
    QrUpdateCtx_t& u = m_QrUC;
    std::vector<double>().swap(u.FullBandRaw);
    std::vector<double>().swap(u.FullBandAvg);
    std::vector<double>().swap(u.FullBandSpectrum);
}

unsigned CQuorelMFC::QrExtensionFullBandInitAverageData(std::int32_t type) {
    if (type == AVR_EXPONENTIAL) {
        std::lock_guard lock(m_FullBandMutex);
        QrUpdateCtx_t& u = m_QrUC;
        const std::size_t n = static_cast<std::size_t>(std::clamp(m_QrCC.Fft.PointCnt.load(), 0, kQrMaxPoints));
        std::copy_n(u.SpectrumDBm.begin(), std::min(n, u.FullBandAvg.size()), u.FullBandAvg.begin());
    }
    return kQrDone;
}

void CQuorelMFC::OnFullBandStep(const _QrPacket_t& p) {
    const std::uint32_t stepCmd = IsSecondGeneration() ? CMD2_FULLBAND_STEP : CMD_FULLBAND_STEP;
    if (p.SubId == RW_FULLBAND_QUERY) {
        // The receiver asks whether the host is still there; the library answers itself.
        SendStepValue(*this, stepCmd, 1);
        return;
    }
    if (p.SubId != RW_FULLBAND_STEP || p.Length < 4) return;
    const std::uint64_t k = GetLE32(p.Payload.data());
    std::lock_guard lock(m_FullBandMutex);
    QrUpdateCtx_t& u = m_QrUC;
    if (IsSecondGeneration()) {
        // A step whose centre is not below the end starts the sweep again. Computed
        // wide, so that a huge step cannot wrap around into the range.
        const std::uint64_t tile = FullBandTileHz();
        const bool inside = tile * k + tile / 2 + m_QrCC.FullBandStart < m_QrCC.FullBandEnd;
        u.FullBandStepIdx = inside ? static_cast<std::int32_t>(k) : 0;
    } else {
        // A step past the sweep has no place: its frames are not placed.
        const std::int64_t steps = u.FullBandStepBins > 0 ? u.FullBandTotalCnt / u.FullBandStepBins : 0;
        u.FullBandStepIdx = static_cast<std::int64_t>(k) < steps ? static_cast<std::int32_t>(k) : kNoStep;
    }
}

void CQuorelMFC::OnFullBandFragment(const _QrPacket_t& p) {
    if (m_QrCC.RecordPlayMode.load() != MODE_FULLBAND) return;
    if (CQrFrameAssembler::IsFirst(p.SubId)) {
        std::lock_guard lock(m_FullBandMutex);
        QrUpdateCtx_t& u = m_QrUC;
        const std::int64_t pos = static_cast<std::int64_t>(u.FullBandStepBins) * u.FullBandStepIdx;
        u.FullBandPos = pos >= 0 && pos <= std::numeric_limits<std::int32_t>::max()
                            ? static_cast<std::int32_t>(pos)
                            : -1;
    }
    if (AssembleFragment(p, true)) CompleteFullBandFrame();
}

void CQuorelMFC::CompleteFullBandFrame() {
    const bool loaded = LoadFrameSamples(true);
    m_Frame.NextHalf();
    if (!loaded) return;
    _QrCtrlCtx_t& c = m_QrCC;
    const WndHandle main = m_MainWnd.load();
    if (c.SettingsChanged.load() != 0) {
        // New settings: the sweep starts again at step 0 and its first pass seeds
        // the average. This frame is not placed.
        TakeAveragingRequest();
        {
            std::lock_guard lock(m_FullBandMutex);
            m_QrUC.FullBandFirstPass = 1;
        }
        Post(main, WM_SETTINGS_APPLIED, 0);
        SendStepValue(*this, IsSecondGeneration() ? CMD2_FULLBAND_STEP : CMD_FULLBAND_STEP, 0);
        return;
    }
    const std::int32_t type = c.AvrType.load();
    if (type != AVR_NONE && type != AVR_EXPONENTIAL) return;
    if (PlaceFullBandStep()) Send(main, WM_FULLBAND_DATA, 0);
}

bool CQuorelMFC::PlaceFullBandStep() {
    std::lock_guard lock(m_FullBandMutex);
    QrUpdateCtx_t& u = m_QrUC;
    const std::int64_t b = u.FullBandStepBins;
    const std::int64_t p = u.FullBandPos;
    const std::int64_t o = u.FullBandBinOffset;
    const std::int64_t total = std::min<std::int64_t>(u.FullBandTotalCnt, u.FullBandSpectrum.size());
    const bool allocated = u.FullBandRaw.size() == u.FullBandSpectrum.size() &&
                           u.FullBandAvg.size() == u.FullBandSpectrum.size();
    // The step and its bins must lie inside both the sweep and this frame's spectrum.
    if (!allocated || b <= 0 || p < 0 || o < 0 || p + b > total || o + b > m_QrCC.Fft.PointCnt.load()) return false;

    std::lock_guard spectrumLock(m_SpectrumMutex);
    FFTConvertDBm(1.0);
    const double* step = u.SpectrumDBm.data() + o;
    double* shown = u.FullBandSpectrum.data() + p;
    std::copy_n(step, b, shown);
    if (m_QrCC.AvrType.load() == AVR_EXPONENTIAL) {
        std::copy_n(step, b, u.FullBandRaw.data() + p);
        double* avg = u.FullBandAvg.data() + p;
        if (u.FullBandFirstPass == 1) {
            std::copy_n(step, b, avg);
            if (p + b + b / 2 > u.FullBandTotalCnt) u.FullBandFirstPass = 0;  // the sweep's last step
        } else {
            const double f = m_QrCC.AvrFactor.load();
            for (std::int64_t j = 0; j < b; ++j) shown[j] = f * shown[j] + (1.0 - f) * avg[j];
            std::copy_n(shown, b, avg);
        }
    }
    return true;
}

}  // namespace qr
