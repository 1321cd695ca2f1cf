// The FFT engine: point count from sample rate and resolution bandwidth, the window
// table with its dB correction, one in-place complex buffer and the current FFTW plan.
// It also carries the power-unit and spectral-inversion settings that the frame logic
// applies at frame boundaries.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <fftw3.h>

#include "QrFftTypes.h"

namespace qr {

class CFft {
public:
    using ErrorCallback = std::function<void(const std::string&)>;

    explicit CFft(CFftVariant variant = CFftVariant::Link);
    virtual ~CFft();

    // A copy would share the buffer and the plan.
    CFft(const CFft&) = delete;
    CFft& operator=(const CFft&) = delete;
    CFft(CFft&&) = delete;
    CFft& operator=(CFft&&) = delete;

    // N for the active RBW index `ResBW` at the given rate; see RbwPointCount.
    std::int32_t CalcuFFTPoint(std::uint32_t rate) const;

    // Makes the plan for the requested RBW, rate and window (or for `HDRate` while
    // `HDMode` is 1). Returns false, keeping the old plan, when the point count is
    // outside 1..kFftMaxPoints or FFTW gives no plan; the error callback is told.
    bool SetupFFT();
    // The same with bins of 4 kHz and without the HD Radio path.
    bool SetupFFT4kHz();
    // Fills Window[0..PointCnt-1] and WindowPairs[0..2 PointCnt-1]; an unknown type
    // leaves both tables unchanged.
    void MakeWindow(WINDOW_TYPE_e type);

    // Runs the current plan over `Buffer`; false when there is no plan.
    bool Execute();
    // Transforms `Buffer` into `Output`, leaving `Buffer` as it was; false when there
    // is no plan. The frame path uses it: FFTW's in-place plans allocate on every run
    // at most sizes and the out-of-place ones do not, and they are faster.
    bool ExecuteToOutput();
    bool HasPlan() const { return Plan != nullptr && PlanToOutput != nullptr; }

    // Applies `UnitdBReq` (clears `UnitChangePending`, sets `UnitOffset`).
    void ApplyUnitRequest();
    // Applies `SpectInvReq` (clears `SpectInvPending`).
    void ApplySpectInvRequest();

    void SetErrorCallback(ErrorCallback callback);
    CFftVariant Variant() const { return m_variant; }

    // Point counts: x = rate / divisor, N = int(x + 0.5), plus 1 when odd. An index
    // without a divisor gives 0; a rate that makes no sensible count gives -1.
    static std::int32_t RbwPointCount(double rate, std::int32_t rbwIndex,
                                      CFftVariant variant = CFftVariant::Link);
    static std::int32_t FourKHzPointCount(double rate);
    static std::int32_t HDPointCount(double hdRate, std::int32_t rbwIndex);
    // dB offset of a unit; false for an unknown unit.
    static bool UnitOffsetOf(Power_Unit_dB_e unit, std::int32_t& offset);

    // Serialises FFTW's planner, which is not thread-safe, across the process.
    static std::mutex& PlannerMutex();

    // Members in their historical order. The request fields and the pending flags
    // are written by the UI thread and read by the processing thread; the point count
    // (with the frame size) and the active unit (with its offset) are written by the
    // processing thread at a frame boundary and read by the UI thread at any time.
    std::atomic<double> HDRate{46511.7188};
    double HDRateUsed = 46511.7188;
    std::atomic<std::int32_t> HDMode{0};
    std::atomic<std::int32_t> PointCnt{2000};
    std::atomic<std::int32_t> PointCnt2{0};
    std::atomic<Power_Unit_dB_e> UnitdB{POWER_UNIT_DBM};
    std::atomic<Power_Unit_dB_e> UnitdBReq{POWER_UNIT_DBM};
    std::atomic<std::int32_t> UnitOffset{kUnitOffsetDBm};
    std::int32_t SpectInv = 0;
    std::atomic<std::int32_t> SpectInvReq{0};
    std::atomic<std::int32_t> UnitChangePending{1};
    std::atomic<std::int32_t> ReplanPending{0};
    std::atomic<std::int32_t> SpectInvPending{0};
    std::atomic<std::int32_t> FrameBytes{8000};
    double Window[kFftMaxPoints] = {};
    // The same table with each value twice, so that the frame path windows the real and
    // imaginary parts of its samples in one plain multiply.
    double WindowPairs[2 * kFftMaxPoints] = {};
    double WindowCorrDB = 0.0;
    fftw_complex* Buffer = nullptr;  // kFftMaxPoints values, aligned by FFTW
    fftw_plan Plan = nullptr;
    fftw_complex* Output = nullptr;  // kFftMaxPoints values, aligned by FFTW
    fftw_plan PlanToOutput = nullptr;  // made and replaced with `Plan`, same N
    _QrResBWType_e ResBW = QR_RBW_5KHZ;
    std::atomic<_QrResBWType_e> ResBWReq{QR_RBW_5KHZ};
    std::uint32_t SampleRate = 10'000'000;
    std::atomic<std::uint32_t> SampleRateReq{10'000'000};
    std::int32_t PointCntNew = 2000;
    std::atomic<WINDOW_TYPE_e> WindowType{WINDOW_FLATTOP};

private:
    // Replaces both plans with ones for n points; n has been checked.
    bool MakePlan(std::int32_t n);
    void DestroyPlans();
    bool InstallPointCount(std::int32_t n);
    void ReportError(const std::string& text) const;

    CFftVariant m_variant;
    ErrorCallback m_onError;
};

}  // namespace qr
