// The spectrum panel's edits: wheel and arrow steps, typed values, the capture centre
// of second-generation receivers and the re-centring of the frequency axis.
#include <algorithm>
#include <cmath>

#include "CDumpSpectrumDialog.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "SaturatingConvert.h"

namespace qrex {
namespace {

// Lowest capture centre for first-generation receivers; `Gen1CaptureMin` uses the higher bound
// instead when `RecordBW` is 1.
constexpr std::int64_t kGen1CaptureMinHz = 34'000'000;
constexpr std::int64_t kGen1CaptureMinWideHz = 42'000'000;  // with the 24 MHz bandwidth
constexpr std::int64_t kGen1MaxHz = 1'000'000'000;
constexpr std::int64_t kGen1PlayMinHz = 50'000'000;
constexpr int kRangeStep = 10;  // 1 dB in tenths
constexpr int kGainStep = 1;    // 0.1 dB in tenths
constexpr std::int32_t kGen1RangeMin = -550, kGen1RangeMax = 0;
constexpr double kTenths = 10.0;
constexpr double kHalfTenth = 0.05;
constexpr double kHzPerMHz = 1'000'000.0;
// Half of the shown X span for first-generation receivers: 4 MHz gives an 8 MHz window, 12 MHz a
// 24 MHz window.
constexpr double kGen1NarrowHalfSpan = 4'000'000.0, kGen1WideHalfSpan = 12'000'000.0;
constexpr double kShownFraction = 0.4;     // half of the 80 % of a rate that is shown
constexpr double kExcludedFraction = 0.2;  // the part of a rate hidden at the edges
constexpr double kSpanOfRate = 0.8;
// Top of the band that `SetCaptureFreq2` keeps the shown span under when `SystemMode` equals
// `kLfNormal`.
constexpr std::int64_t kLfNormalTopHz = 48'000'000;
constexpr std::uint32_t kLfNormal = 3;
// Value of `RunState` during which the capture centre and the record range are left unchanged by
// steps and typed values.
constexpr int kRecording = 2;

// Only the low 16 bits are read, as a signed value. 0 and 0x0001 step up, 0xFFFF (-1) steps down,
// and 0x0001FFFF also steps down.
bool StepsUp(int step) { return static_cast<std::int16_t>(step) >= 0; }

std::int64_t Gen1CaptureMin(const qr::DeviceStatus_t& live) {
    return live.RecordBW == 1 ? kGen1CaptureMinWideHz : kGen1CaptureMinHz;
}

// Typed MHz to Hz: whole MHz and the rounded rest; what is not a positive number is 0.
std::int64_t TypedMHzToHz(double mhz) {
    // Also rejects NaN, zero and negatives, which all become 0 Hz and are then clamped by the
    // caller.
    if (!(mhz > 0)) return 0;
    const double whole = std::trunc(mhz);
    const auto wholeMHz = SaturatingTrunc<std::int64_t>(whole);
    // The part below one MHz is rounded to the nearest Hz. Example: 433.92 gives whole 433 and
    // rest 920000, so the result is 433920000 Hz.
    const std::int64_t frac = SaturatingTrunc<std::int64_t>((mhz - whole) * kHzPerMHz + 0.5);
    // Keeps `whole * 1e6 + frac` within int64. The extra -1 leaves room for a rest that rounds up
    // to a full 1000000.
    constexpr std::int64_t kMaxWholeMHz = std::numeric_limits<std::int64_t>::max() / 1'000'000 - 1;
    return std::min(wholeMHz, kMaxWholeMHz) * 1'000'000 + frac;
}

std::int16_t ToInt16(std::int64_t v) {
    // Out-of-range values stick at the int16 limits instead of wrapping.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

// Shifts the Y axis bottom and top by separate amounts in one read-modify-write of the graph
// record, then renders. It does nothing when the graph is missing.
void CDumpSpectrumDialog::MoveLevelAxis(double bottomBy, double topBy) {
    ChangeDataInfo([&](GraphDataInfo_t& d) {
        d.dYBottom += bottomBy;
        d.dYTop += topBy;
    });
}

// Items 2, 3 and 7: the level axis by one Y gap; false for other items.
bool CDumpSpectrumDialog::StepLevelAxis(int index, bool up) {
    // YMin moves only the bottom, YMax only the top, and YCentre moves both. Example: `dYGap` 10
    // with up on YMin gives bottom +10 and top +0.
    if (index != kTextYMin && index != kTextYMax && index != kTextYCentre) return false;
    GraphDataInfo_t data{};
    // Still returns true when the record can't be read, so the caller treats the Y item as handled
    // and stops.
    if (!GraphExists() || m_pApp->Graph().GetDataInfo(0, &data) != dravin::kGraphTrue) return true;
    const double by = up ? data.dYGap : -data.dYGap;
    MoveLevelAxis(index == kTextYMax ? 0 : by, index == kTextYMin ? 0 : by);
    return true;
}

// First-generation step. Each branch changes the working copy, updates the graph, and restarts its
// send timer, so a burst of steps sends once. Limits here are fixed constants; the live status
// only gates the branches.
void CDumpSpectrumDialog::StepFocusedValue(int mode, int index, int step) {
    const bool up = StepsUp(step);
    const qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    const qr::DeviceStatus_t live = m_pApp->Link().CopyDevStatus();
    if (StepLevelAxis(index, up)) return;
    // The down step is made a signed 64-bit amount so it can fall below the current frequency
    // before clamping.
    const std::int64_t stepHz = up ? c.FrequencyStepHz : -static_cast<std::int64_t>(c.FrequencyStepHz);
    // Example: `RecordFreq` 40 MHz, a 10 MHz down step and `RecordBW` 1 give 30 MHz, which is
    // clamped up to 42 MHz.
    if (index == kTextCentre && mode == qr::MODE_CAPTURE && live.RunState != kRecording) {
        // In 64 bits: a step below zero counts as below the minimum.
        const std::int64_t f =
            std::clamp<std::int64_t>(m_DevStatus.RecordFreq + stepHz, Gen1CaptureMin(live), kGen1MaxHz);
        // The clamped value is at most 1e9, which fits the 32-bit field.
        m_DevStatus.RecordFreq = static_cast<std::uint32_t>(f);
        RecentreCapture(false);
        // Timer 1 sends the capture centre and waits `PlaybackDelay()` rather than `kQuietMs`.
        StartTimer(1, PlaybackDelay());
    } else if (index == kTextCentre && mode == qr::MODE_PLAY) {
        const std::int64_t f = std::clamp<std::int64_t>(m_DevStatus.PlayFreq + stepHz, kGen1PlayMinHz, kGen1MaxHz);
        m_DevStatus.PlayFreq = static_cast<std::uint32_t>(f);
        RecentrePlay(false);
        StartTimer(2, kQuietMs);
    } else if (index == kTextLevel && mode == qr::MODE_PLAY) {
        const qr::QrUpdateCtx_t& u = *m_pApp->m_pUpdateCtx;
        // Gain is in tenths of a dB, so each step moves it by 0.1 dB.
        const std::int32_t g = m_DevStatus.PlayGain + (up ? kGainStep : -kGainStep);
        m_DevStatus.PlayGain =
            ToInt16(std::clamp<std::int32_t>(g, u.PlayGainMin, std::max(u.PlayGainMin, u.PlayGainMax)));
        UpdateLevelText(*m_pApp, qr::MODE_PLAY, m_DevStatus.PlayGain);
        StartTimer(4, kQuietMs);
    } else if (index == kTextLevel && (mode == qr::MODE_CAPTURE || mode == qr::MODE_FULLBAND) &&
               live.RecordAGCEnb != 1 && live.RunState != kRecording) {
        const std::int32_t before = m_DevStatus.RecordRange;
        const std::int32_t after =
            std::clamp<std::int32_t>(before + (up ? kRangeStep : -kRangeStep), kGen1RangeMin, kGen1RangeMax);
        m_DevStatus.RecordRange = ToInt16(after);
        // The axis follows the range by the same number of dB; -200 to -190 moves both ends by
        // +1.0. At a limit nothing changes and the axis stays put.
        if (after != before) MoveLevelAxis((after - before) / kTenths, (after - before) / kTenths);
        UpdateLevelText(*m_pApp, qr::MODE_CAPTURE, m_DevStatus.RecordRange);
        StartTimer(3, PlaybackDelay());
    }
}

// Second-generation step. The limits come from the control context, and timers 5 to 8 replace 1 to
// 4. The capture centre goes through `SetCaptureFreq2`, which may also narrow the IQ rate.
void CDumpSpectrumDialog::StepFocusedValue2(int mode, int index, int step) {
    const bool up = StepsUp(step);
    const qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    const qr::DeviceStatus_t live = m_pApp->Link().CopyDevStatus();
    if (StepLevelAxis(index, up)) return;
    const std::int64_t stepHz = up ? c.FrequencyStepHz : -static_cast<std::int64_t>(c.FrequencyStepHz);
    if (index == kTextCentre && mode == qr::MODE_CAPTURE && live.RunState != kRecording) {
        // A down step below zero becomes 0; `SetCaptureFreq2` then clamps it to `FreqMin`.
        SetCaptureFreq2(std::max<std::int64_t>(0, m_DevStatus.RecordFreq + stepHz));
        RecentreCapture(true);
        StartTimer(5, kQuietMs);
    } else if (index == kTextCentre && mode == qr::MODE_PLAY) {
        const std::int64_t f = std::clamp<std::int64_t>(m_DevStatus.PlayFreq + stepHz, c.FreqMin,
                                                        std::max<std::int64_t>(c.FreqMin, c.FreqMax));
        m_DevStatus.PlayFreq = static_cast<std::uint32_t>(f);
        RecentrePlay(true);
        StartTimer(6, kQuietMs);
    } else if (index == kTextLevel && mode == qr::MODE_PLAY) {
        const std::int32_t g = m_DevStatus.PlayGain + (up ? kGainStep : -kGainStep);
        m_DevStatus.PlayGain = ToInt16(std::clamp(g, c.GainMin, std::max(c.GainMin, c.GainMax)));
        UpdateLevelText(*m_pApp, qr::MODE_PLAY, m_DevStatus.PlayGain);
        // Here timer 8 carries the gain and timer 7 the range, the reverse of timers 4 and 3 in
        // the first generation.
        StartTimer(8, kQuietMs);
    } else if (index == kTextLevel && (mode == qr::MODE_CAPTURE || mode == qr::MODE_FULLBAND) &&
               live.RecordAGCEnb != 1 && live.RunState != kRecording) {
        const std::int32_t before = m_DevStatus.RecordRange;
        const std::int32_t after =
            std::clamp(before + (up ? kRangeStep : -kRangeStep), c.RangeMin, std::max(c.RangeMin, c.RangeMax));
        m_DevStatus.RecordRange = ToInt16(after);
        if (after != before) MoveLevelAxis((after - before) / kTenths, (after - before) / kTenths);
        UpdateLevelText(*m_pApp, qr::MODE_CAPTURE, m_DevStatus.RecordRange);
        StartTimer(7, PlaybackDelay());
    }
}

// Non-finite typed values are dropped before the record is read.
void CDumpSpectrumDialog::SetLevelLimit(int index, double value) {
    if (!std::isfinite(value)) return;
    ChangeDataInfo([&](GraphDataInfo_t& d) {
        // A limit on the wrong side of the other one is ignored.
        if (index == kTextYMin && value < d.dYTop) d.dYBottom = value;
        if (index == kTextYMax && value > d.dYBottom) d.dYTop = value;
    });
}

// The mode comes from the control context's `RecordPlayMode`, not from the caller. Every timer
// started here waits `kQuietMs`.
void CDumpSpectrumDialog::SetFocusedValue(int index, double value) {
    const qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    const qr::DeviceStatus_t live = m_pApp->Link().CopyDevStatus();
    const std::int32_t mode = c.RecordPlayMode.load();
    if (index == kTextYMin || index == kTextYMax) {
        SetLevelLimit(index, value);
    } else if (index == kTextCentre) {
        const std::int64_t hz = TypedMHzToHz(value);
        if (mode == qr::MODE_CAPTURE && live.RunState != kRecording) {
            // Example: 20 MHz typed in capture mode with `RecordBW` 0 is raised to 34 MHz. A
            // non-number arrives as 0 and gets the same minimum.
            m_DevStatus.RecordFreq = static_cast<std::uint32_t>(std::clamp(hz, Gen1CaptureMin(live), kGen1MaxHz));
            RecentreCapture(false);
            StartTimer(1, kQuietMs);
        } else if (mode == qr::MODE_PLAY) {
            m_DevStatus.PlayFreq = static_cast<std::uint32_t>(std::clamp(hz, kGen1PlayMinHz, kGen1MaxHz));
            RecentrePlay(false);
            StartTimer(2, kQuietMs);
        }
    } else if (index == kTextLevel && mode == qr::MODE_PLAY) {
        // Rounds half away from zero to tenths. 3.46 becomes 3.51, then 35.1, then 35 (3.5 dB);
        // -3.46 gives -35.
        const double rounded = value >= 0 ? value + kHalfTenth : value - kHalfTenth;
        const qr::QrUpdateCtx_t& u = *m_pApp->m_pUpdateCtx;
        const auto g = SaturatingTrunc<std::int32_t>(rounded * kTenths);
        m_DevStatus.PlayGain =
            ToInt16(std::clamp<std::int32_t>(g, u.PlayGainMin, std::max(u.PlayGainMin, u.PlayGainMax)));
        UpdateLevelText(*m_pApp, qr::MODE_PLAY, m_DevStatus.PlayGain);
        StartTimer(4, kQuietMs);
    } else if (index == kTextLevel && (mode == qr::MODE_CAPTURE || mode == qr::MODE_FULLBAND) &&
               live.RecordAGCEnb != 1 && live.RunState != kRecording) {
        // Drops 0.05, truncates to whole dB and then scales to tenths. Example: -12.3 becomes
        // -12.35, then -12, then -120; 5 becomes 4, then 40, clamped to 0. The 64-bit cast keeps
        // `x10` from overflowing a saturated value.
        const std::int64_t tenths = static_cast<std::int64_t>(SaturatingTrunc<std::int32_t>(value - kHalfTenth)) * 10;
        m_DevStatus.RecordRange = ToInt16(std::clamp<std::int64_t>(tenths, kGen1RangeMin, kGen1RangeMax));
        UpdateLevelText(*m_pApp, qr::MODE_CAPTURE, m_DevStatus.RecordRange);
        StartTimer(3, kQuietMs);
    }
}

// Same as `SetFocusedValue`, but with the context's limits, timers 5 to 8, and the capture centre
// routed through `SetCaptureFreq2`.
void CDumpSpectrumDialog::SetFocusedValue2(int index, double value) {
    const qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    const qr::DeviceStatus_t live = m_pApp->Link().CopyDevStatus();
    const std::int32_t mode = c.RecordPlayMode.load();
    if (index == kTextYMin || index == kTextYMax) {
        SetLevelLimit(index, value);
    } else if (index == kTextCentre) {
        const std::int64_t hz = TypedMHzToHz(value);
        if (mode == qr::MODE_CAPTURE && live.RunState != kRecording) {
            SetCaptureFreq2(hz);
            RecentreCapture(true);
            StartTimer(5, kQuietMs);
        } else if (mode == qr::MODE_PLAY) {
            m_DevStatus.PlayFreq = static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(hz, c.FreqMin, std::max<std::int64_t>(c.FreqMin, c.FreqMax)));
            RecentrePlay(true);
            StartTimer(6, kQuietMs);
        }
    } else if (index == kTextLevel && mode == qr::MODE_PLAY) {
        const double rounded = value >= 0 ? value + kHalfTenth : value - kHalfTenth;
        const auto g = SaturatingTrunc<std::int32_t>(rounded * kTenths);
        m_DevStatus.PlayGain = ToInt16(std::clamp(g, c.GainMin, std::max(c.GainMin, c.GainMax)));
        UpdateLevelText(*m_pApp, qr::MODE_PLAY, m_DevStatus.PlayGain);
        StartTimer(8, kQuietMs);
    } else if (index == kTextLevel && (mode == qr::MODE_CAPTURE || mode == qr::MODE_FULLBAND) &&
               live.RecordAGCEnb != 1 && live.RunState != kRecording) {
        // Moves the value 0.05 away from zero and then truncates to whole dB. 3.97 becomes 4.02,
        // then 4, then 40; -3.97 gives -40; 0 stays 0.
        const double rounded = value > 0 ? value + kHalfTenth : (value < 0 ? value - kHalfTenth : 0.0);
        const std::int64_t tenths = static_cast<std::int64_t>(SaturatingTrunc<std::int32_t>(rounded)) * 10;
        m_DevStatus.RecordRange =
            ToInt16(std::clamp<std::int64_t>(tenths, c.RangeMin, std::max(c.RangeMin, c.RangeMax)));
        UpdateLevelText(*m_pApp, qr::MODE_CAPTURE, m_DevStatus.RecordRange);
        StartTimer(7, kQuietMs);
    }
}

// The IQ rate is narrowed using the unclamped `f` before `f` is clamped to the context's frequency
// range. The clamp applies in every system mode.
void CDumpSpectrumDialog::SetCaptureFreq2(std::int64_t f) {
    const qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    if (m_DevStatus.SystemMode == kLfNormal) {
        // The shown span, 0.8 x rate, stays within 0..48 MHz by narrowing the rate.
        const double rate = m_DevStatus.IQRate;
        // `h` is half the shown span, 0.4 × rate rounded. A rate of 10000000 gives 4000000.
        const auto h = SaturatingTrunc<std::int64_t>(rate * kSpanOfRate * 0.5 + 0.5);
        std::int64_t newRate = 0;
        bool narrowed = false;
        if (f - h < 0) {
            // Shrinks the rate until the span starts at 0. Example: rate 10 MHz and f 2 MHz give
            // f-h = -2 MHz, so new rate = 10 MHz - 5 MHz = 5 MHz and the span becomes 0..4 MHz.
            newRate = static_cast<std::int64_t>(m_DevStatus.IQRate) +
                      SaturatingTrunc<std::int64_t>(2.0 * static_cast<double>(f - h) / kSpanOfRate - 0.5);
            narrowed = true;
        } else if (f + h > kLfNormalTopHz) {
            newRate =
                static_cast<std::int64_t>(m_DevStatus.IQRate) -
                SaturatingTrunc<std::int64_t>(2.0 * static_cast<double>(f + h - kLfNormalTopHz) / kSpanOfRate + 0.5);
            narrowed = true;
        }
        // A negative result leaves the rate unchanged. Otherwise the rate taken is the one
        // `Qr2IQRateConfirm` returns for the live product catalog.
        if (narrowed && newRate >= 0) {
            qr::CQuorelMFC& link = m_pApp->Link();
            m_DevStatus.IQRate =
                link.Qr2IQRateConfirm(link.CopyDevStatus().ProductCatalog, static_cast<std::uint32_t>(newRate));
        }
    }
    const std::int64_t hi = std::max<std::int64_t>(c.FreqMin, c.FreqMax);
    m_DevStatus.RecordFreq = static_cast<std::uint32_t>(std::clamp<std::int64_t>(f, c.FreqMin, hi));
}

// X values are in units of `dXUnit`; a zero unit leaves the axis unchanged. Example: centre 100
// MHz, half span 4 MHz and unit 1e6 give 96..104.
void CDumpSpectrumDialog::RecentreOn(double centreHz, double halfSpanHz) {
    ChangeDataInfo([&](GraphDataInfo_t& d) {
        if (d.dXUnit == 0.0) return;
        d.dXStart = (centreHz - halfSpanHz) / d.dXUnit;
        d.dXEnd = (centreHz + halfSpanHz) / d.dXUnit;
    });
}

void CDumpSpectrumDialog::RecentreCapture(bool second) {
    const qr::DeviceStatus_t live = m_pApp->Link().CopyDevStatus();
    if (!second) {
        // Only `RecordBW` 0 gets the narrow span; any other value gets the wide one.
        RecentreOn(m_DevStatus.RecordFreq, live.RecordBW == 0 ? kGen1NarrowHalfSpan : kGen1WideHalfSpan);
        return;
    }
    const double rate = m_DevStatus.IQRate;
    // Second generation: a 10 MHz rate gives a 2 MHz excluded count for the link and a 4 MHz half
    // span (8 MHz shown).
    m_pApp->Link().CalcuExcludeCnt(m_DevStatus.IQRate, static_cast<std::uint32_t>(kExcludedFraction * rate));
    RecentreOn(m_DevStatus.RecordFreq, kShownFraction * rate);
}

// The play span uses the live `PlayIQRate`, not the working copy. First-generation `PlayBW` values
// other than 0 and 1 fall through to the rate-based span.
void CDumpSpectrumDialog::RecentrePlay(bool second) {
    const qr::DeviceStatus_t live = m_pApp->Link().CopyDevStatus();
    const double rate = live.PlayIQRate;
    if (!second && live.PlayBW == 0) {
        RecentreOn(m_DevStatus.PlayFreq, kGen1NarrowHalfSpan);
    } else if (!second && live.PlayBW == 1) {
        RecentreOn(m_DevStatus.PlayFreq, kGen1WideHalfSpan);
    } else {
        m_pApp->Link().CalcuExcludeCnt(live.PlayIQRate, static_cast<std::uint32_t>(kExcludedFraction * rate));
        RecentreOn(m_DevStatus.PlayFreq, kShownFraction * rate);
    }
}

}  // namespace qrex
