/*
 * Derives FFT point counts from a sample rate and resolution-bandwidth index, builds a matched
 * pair of FFTW plans of that size over two fixed-size aligned arrays, and fills the window tables
 * with their dB correction. SetupFFT and SetupFFT4kHz read the request fields once, derive N and
 * call MakePlan. Only when MakePlan succeeds do they copy the requests into the active fields and
 * call InstallPointCount, which sets the point count, the frame sizes and the window. Every plan
 * is created and destroyed under one process-wide planner state, whose mutex also guards a count
 * of live plan pairs. Unit and spectral-inversion requests are applied on their own, and refusals
 * reach the caller only through the optional error callback.
 */
#include "CFft.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qr {
namespace {

// Bin widths in Hz by RBW index, and the HD Radio path's divisors.
constexpr double kRbwDivisorHz[] = {3000.0, 5000.0, 10000.0, 20000.0};
constexpr double kHDDivisor[] = {100.0, 200.0, 300.0, 400.0};
constexpr std::int32_t kRbwIndexCount = 4;
constexpr double kFourKHzBinHz = 4000.0;

// The window formulas use these rounded angle constants, not exact multiples of pi.
constexpr double kAngle1 = 6.283185307;
constexpr double kAngle2 = 12.566370614;
constexpr double kAngle3 = 18.849555921;
constexpr double kAngle4 = 25.132741228;

// FFTW's planner state is process-wide: plans are made and destroyed under one lock,
// and fftw_cleanup (which invalidates every plan) runs only at exit with none alive.
struct PlannerState {
    std::mutex Lock;
    int LivePlans = 0;
    // Runs at static destruction; if any engine still holds plans, cleanup is skipped because it
    // would invalidate them.
    ~PlannerState()
    {
        if (LivePlans == 0) {
            fftw_cleanup();
        }
    }
};

PlannerState& Planner()
{
    static PlannerState state;
    return state;
}

// Produces the shortest text that reads back as the same value, or "?" when to_chars fails.
std::string Num(double value)
{
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

std::string Num(std::int64_t value)
{
    char text[24];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// N = int(x + 0.5), plus 1 when odd; -1 when x gives no representable count.
std::int32_t RoundToEvenCount(double x)
{
    // Rejects NaN, infinity, negative values and values whose rounding would overflow int32.
    if (!std::isfinite(x) || x < 0.0 || x + 0.5 >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return -1;
    }
    auto n = static_cast<std::int32_t>(x + 0.5);
    // For example, 10e6 / 3000 = 3333.33 gives 3333, which is odd, so the result is 3334.
    if (n % 2 != 0) {
        ++n;
    }
    return n;
}

}  // namespace

CFft::CFft(CFftVariant variant) : m_variant(variant)
{
    Planner();  // constructed first, so it outlives every engine, static ones too
    // A failed allocation leaves a null pointer, and MakePlan then refuses every size.
    Buffer = fftw_alloc_complex(kFftMaxPoints);
    Output = fftw_alloc_complex(kFftMaxPoints);
    for (fftw_complex* array : {Buffer, Output}) {
        if (array != nullptr) {
            std::fill_n(&array[0][0], 2 * kFftMaxPoints, 0.0);
        }
    }
}

CFft::~CFft()
{
    // The lock is taken only when a pair exists; Plan and PlanToOutput are always set and cleared
    // together.
    if (Plan != nullptr) {
        std::lock_guard lock(Planner().Lock);
        DestroyPlans();
    }
    fftw_free(Output);
    fftw_free(Buffer);
}

void CFft::DestroyPlans()
{
    fftw_destroy_plan(Plan);
    fftw_destroy_plan(PlanToOutput);
    Plan = nullptr;
    PlanToOutput = nullptr;
    // The caller must hold the planner lock.
    --Planner().LivePlans;
}

std::mutex& CFft::PlannerMutex()
{
    return Planner().Lock;
}

std::int32_t CFft::RbwPointCount(double rate, std::int32_t rbwIndex, CFftVariant variant)
{
    // For the utility, index -1 or 4 becomes 3 kHz, so 10e6 Hz at index 4 gives 3334 points.
    if (variant == CFftVariant::FileUtil && (rbwIndex < 1 || rbwIndex >= kRbwIndexCount)) {
        rbwIndex = QR_RBW_3KHZ;
    }
    if (rbwIndex < 0 || rbwIndex >= kRbwIndexCount) {
        return 0;
    }
    // A count of 0 or -1 is passed through unchanged and later refused by MakePlan. For example,
    // 1000 Hz at 3 kHz gives 0.33, which rounds to 0.
    return RoundToEvenCount(rate / kRbwDivisorHz[rbwIndex]);
}

std::int32_t CFft::FourKHzPointCount(double rate)
{
    return RoundToEvenCount(rate / kFourKHzBinHz);
}

std::int32_t CFft::HDPointCount(double hdRate, std::int32_t rbwIndex)
{
    if (rbwIndex < 0 || rbwIndex >= kRbwIndexCount) {
        return 0;
    }
    // 46511.7188 / 100 = 465.1 gives 465, which is odd, so the result is 466.
    return RoundToEvenCount(hdRate / kHDDivisor[rbwIndex]);
}

bool CFft::UnitOffsetOf(Power_Unit_dB_e unit, std::int32_t& offset)
{
    switch (unit) {
    case POWER_UNIT_DBM: offset = kUnitOffsetDBm; return true;
    case POWER_UNIT_DBMV: offset = kUnitOffsetDBmV; return true;
    case POWER_UNIT_DBUV: offset = kUnitOffsetDBuV; return true;
    }
    return false;
}

std::int32_t CFft::CalcuFFTPoint(std::uint32_t rate) const
{
    return RbwPointCount(rate, ResBW, m_variant);
}

bool CFft::SetupFFT()
{
    // Cleared before planning, so a refused request is not retried on every frame.
    ReplanPending = 0;
    // Each atomic is read once, so the count, the error text and the active fields all use the
    // same values.
    const _QrResBWType_e rbw = ResBWReq;
    const std::uint32_t rate = SampleRateReq;
    const double hdRate = HDRate;
    const bool hd = m_variant == CFftVariant::Link && HDMode == 1;

    std::int32_t n = 0;
    if (hd) {
        n = HDPointCount(hdRate, rbw);
    } else if (m_variant == CFftVariant::FileUtil && rbw >= kRbwIndexCount) {
        n = 0;
    } else {
        n = RbwPointCount(rate, rbw, m_variant);
    }
    PointCntNew = n;
    // On refusal only PointCntNew changes; the old plans, point count, rate, index and window
    // stay.
    if (!MakePlan(n)) {
        ReportError("FFT plan refused: " + Num(std::int64_t{n}) + " points for " +
                    (hd ? Num(hdRate) : Num(std::int64_t{rate})) + " Hz at RBW index " + Num(std::int64_t{rbw}));
        return false;
    }
    ResBW = rbw;
    SampleRate = rate;
    if (hd) {
        HDRateUsed = hdRate;
    }
    return InstallPointCount(n);
}

bool CFft::SetupFFT4kHz()
{
    if (m_variant != CFftVariant::Link) {
        ReportError("FFT plan refused: no 4 kHz plan in this program");
        return false;
    }
    ReplanPending = 0;
    const _QrResBWType_e rbw = ResBWReq;
    const std::uint32_t rate = SampleRateReq;
    const std::int32_t n = FourKHzPointCount(rate);
    PointCntNew = n;
    if (!MakePlan(n)) {
        ReportError("FFT plan refused: " + Num(std::int64_t{n}) + " points for " + Num(std::int64_t{rate}) +
                    " Hz at 4 kHz bins");
        return false;
    }
    ResBW = rbw;
    SampleRate = rate;
    return InstallPointCount(n);
}

bool CFft::InstallPointCount(std::int32_t n)
{
    PointCnt = n;
    // For example, 2000 points give FrameBytes 8000 and PointCnt2 4000.
    FrameBytes = 4 * n;
    PointCnt2 = 2 * n;
    const WINDOW_TYPE_e type = WindowType;
    MakeWindow(type);
    // An unknown window type keeps the previous correction, just as MakeWindow keeps the previous
    // tables.
    if (type == WINDOW_BLACKMAN) {
        WindowCorrDB = kBlackmanCorrDB;
    } else if (type == WINDOW_FLATTOP) {
        WindowCorrDB = kFlatTopCorrDB;
    }
    return true;
}

bool CFft::MakePlan(std::int32_t n)
{
    // N must fit the arrays, which hold kFftMaxPoints values.
    if (n < 1 || n > kFftMaxPoints || Buffer == nullptr || Output == nullptr) {
        return false;
    }
    PlannerState& planner = Planner();
    std::lock_guard lock(planner.Lock);
    // FFTW_ESTIMATE leaves the arrays' contents alone; a complex out-of-place plan
    // keeps its input.
    fftw_plan plan = fftw_plan_dft_1d(n, Buffer, Buffer, FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_plan toOutput = fftw_plan_dft_1d(n, Buffer, Output, FFTW_FORWARD, FFTW_ESTIMATE);
    // Both new plans are made before the old pair is touched, so a failure leaves the old pair
    // working.
    if (plan == nullptr || toOutput == nullptr) {
        if (plan != nullptr) {
            fftw_destroy_plan(plan);
        }
        if (toOutput != nullptr) {
            fftw_destroy_plan(toOutput);
        }
        return false;
    }
    // The old pair is destroyed while the lock is still held, as DestroyPlans requires.
    if (Plan != nullptr) {
        DestroyPlans();
    }
    Plan = plan;
    PlanToOutput = toOutput;
    ++planner.LivePlans;  // the pair counts as one
    return true;
}

void CFft::MakeWindow(WINDOW_TYPE_e type)
{
    // PointCnt has already been set by InstallPointCount; the clamp keeps the loops inside the
    // tables.
    const std::int32_t count = std::clamp(PointCnt.load(), 0, kFftMaxPoints);
    // Point counts are even, so n is at least 1 whenever there is a table to fill.
    const double n = std::max(count - 1, 1);
    switch (type) {
    case WINDOW_BLACKMAN:
        for (std::int32_t i = 0; i < count; ++i) {
            Window[i] = 0.42 - 0.5 * std::cos(kAngle1 * i / n) + 0.08 * std::cos(kAngle2 * i / n);
        }
        break;
    case WINDOW_FLATTOP:
        for (std::int32_t i = 0; i < count; ++i) {
            Window[i] = 0.21557895 - 0.41663158 * std::cos(kAngle1 * i / n) +
                        0.277263158 * std::cos(kAngle2 * i / n) - 0.083578947 * std::cos(kAngle3 * i / n) +
                        0.006947368 * std::cos(kAngle4 * i / n);
        }
        break;
    default:
        return;
    }
    // This line is reached only for a known type, because the default case returns before it.
    for (std::int32_t i = 0; i < count; ++i) WindowPairs[2 * i] = WindowPairs[2 * i + 1] = Window[i];
}

bool CFft::Execute()
{
    if (Plan == nullptr) {
        return false;
    }
    // Transforms Buffer[0..N-1] in place, where N is the size of the last successful plan.
    fftw_execute(Plan);
    return true;
}

bool CFft::ExecuteToOutput()
{
    if (PlanToOutput == nullptr) {
        return false;
    }
    fftw_execute(PlanToOutput);
    return true;
}

void CFft::ApplyUnitRequest()
{
    // An unknown unit still becomes UnitdB, but UnitOffset keeps its previous value.
    const Power_Unit_dB_e unit = UnitdBReq.load();
    UnitdB.store(unit);
    UnitChangePending = 0;
    std::int32_t offset = 0;
    if (UnitOffsetOf(unit, offset)) {
        UnitOffset.store(offset);
    }
}

void CFft::ApplySpectInvRequest()
{
    SpectInv = SpectInvReq;
    SpectInvPending = 0;
}

void CFft::SetErrorCallback(ErrorCallback callback)
{
    m_onError = std::move(callback);
}

void CFft::ReportError(const std::string& text) const
{
    // Without a callback, error texts are dropped.
    if (m_onError) {
        m_onError(text);
    }
}

}  // namespace qr
