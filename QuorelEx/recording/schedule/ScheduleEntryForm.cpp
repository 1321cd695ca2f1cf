#include "schedule/ScheduleEntryForm.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "QuorelMFC/CQuorelMFC.h"
#include "platform/QrUnicode.h"
#include "schedule/ScheduleText.h"
#include "schedule/ScheduleTime.h"

namespace qrex {

namespace {

constexpr std::time_t kOneDay = 86'400;
constexpr std::uint32_t kGen1FreqMin8MHz = 34'000'000;
constexpr std::uint32_t kGen1FreqMin24MHz = 42'000'000;
constexpr std::uint32_t kGen1FreqMax = 1'000'000'000;
constexpr std::int32_t kGen1RangeMin = -550;
constexpr std::int32_t kGen1RangeMax = 0;
constexpr std::uint32_t kLfNormal = 3;
constexpr double kBandwidthPerRate = 0.8;
constexpr double kHzPerMHz = 1'000'000.0;
constexpr int kAgcSpeedSteps = 100;
constexpr std::uint32_t kAgcSpeedStep = 10;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trimmed(const std::string& s) {
    std::size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;
    return s.substr(first, last - first);
}

std::int16_t RangeTenths(const std::string& text) {
    const double tenths = std::trunc(ScheduleTextToDouble(text) * 10.0);
    return static_cast<std::int16_t>(std::clamp(tenths, -32768.0, 32767.0));
}

// The number a text starts with as the C library reads it, an infinity and NaN included;
// a value beyond a double is an infinity of its sign, one too small for it is 0.
double ReadNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    const char* first = text.data() + i;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    if (ec == std::errc()) return v;
    if (ec != std::errc::result_out_of_range) return 0;
    // Out of a double's reach: too large when the digits before the point and the
    // exponent together make the value 1 or more, else too small.
    const char* p = first + (*first == '-' ? 1 : 0);
    while (p < end && *p == '0') ++p;
    std::int64_t magnitude = 0;
    while (p < end && *p >= '0' && *p <= '9') ++magnitude, ++p;
    while (p < end && *p != 'e' && *p != 'E') ++p;
    if (p < end) magnitude += std::clamp<std::int64_t>(ScheduleTextToInt64(std::string(p + 1, end)), -100'000, 100'000);
    if (magnitude <= 0) return 0;
    return *first == '-' ? -HUGE_VAL : HUGE_VAL;
}

// The range's text in tenths; what reads as no finite number lies beyond every limit.
std::int32_t RangeTenthsWide(const std::string& text) {
    const double value = ReadNumber(text);
    if (std::isnan(value)) return INT32_MIN;
    const double tenths = std::trunc(value * 10.0);
    return static_cast<std::int32_t>(std::clamp(tenths, -2147483648.0, 2147483647.0));
}

std::string RangeLimitsText(double low, double high) {
    return "Range : " + FormatFixed(low, 1) + " ~ " + FormatFixed(high, 1) + " dBm";
}

std::string Mhz(std::uint32_t rate) { return FormatFixed(rate * kBandwidthPerRate / kHzPerMHz, 3); }

// The first generation's frequency text: a 32-bit value, seen unsigned (so a negative
// one is far out of range).
std::uint32_t Gen1Frequency(const std::string& text) {
    const std::int64_t v = std::clamp<std::int64_t>(ScheduleTextToInt64(text), INT32_MIN, INT32_MAX);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

// The second generation's: a negative value counts as 0; one beyond 32 bits stays beyond
// every limit instead of wrapping to a frequency nobody typed.
std::uint32_t Gen2Frequency(const std::string& text) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ScheduleTextToInt64(text), 0, UINT32_MAX));
}

}  // namespace

std::int64_t ScheduleTextToInt64(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) return negative ? INT64_MIN : INT64_MAX;
    if (ec != std::errc() || end == text.data() + i) return 0;
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return negative ? INT64_MIN : INT64_MAX;
    return negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
}

double ScheduleTextToDouble(const std::string& text) {
    const double v = ReadNumber(text);
    return std::isfinite(v) ? v : 0;
}

std::optional<std::string> CheckScheduleForm(ScheduleEntryForm_t& f, qr::CQuorelMFC& link) {
    // A time the clocks skip is refused, not moved to where the clocks would put it.
    if (!f.startIsDate) return std::string(kScheduleStartNotDateText);
    if (!f.endIsDate) return std::string(kScheduleEndNotDateText);
    const std::time_t span = f.timeEnd - f.timeStart;
    if (span <= 0) return std::string("Invalid Date!!");
    if (span >= kOneDay && f.dayMode == SCHEDULE_EVERY_DAY) return std::string("Every day, 24Hour Over Error!!");
    // The date editors go to 9999; the timers would fire a date past their reach at once.
    if (!IsScheduleYear(f.timeStart)) return "Start : " + ScheduleDateRangeText();
    if (!IsScheduleYear(f.timeEnd)) return "End : " + ScheduleDateRangeText();

    const bool second = f.catalog >= 2;
    qr::_Qr2Spec_t spec{};
    if (!second) {
        // The lowest frequency follows the bandwidth the entry records with.
        const std::uint32_t min = f.bwIndex == 1 ? kGen1FreqMin24MHz : kGen1FreqMin8MHz;
        const std::uint32_t freq = Gen1Frequency(f.freqText);
        if (freq < min || freq > kGen1FreqMax) return FormatText("Frequency : %u ~ %u Hz", min, kGen1FreqMax);
        const std::int32_t range = RangeTenthsWide(f.rangeText);
        if (range < kGen1RangeMin || range > kGen1RangeMax) {
            return RangeLimitsText(kGen1RangeMin / 10.0, kGen1RangeMax / 10.0);
        }
    } else {
        const std::uint32_t mode = f.rfPort + 1;
        link.Qr2InitMinMaxValueForSystemMode(mode, &spec);
        const std::uint32_t freq = Gen2Frequency(f.freqText);
        if (freq < spec.FreqMin || freq > spec.FreqMax) {
            return FormatText("Frequency : %u ~ %u Hz", spec.FreqMin, spec.FreqMax);
        }
        if (f.agc == 0) {
            const std::int32_t range = RangeTenthsWide(f.rangeText);
            if (range < spec.RangeMin || range > spec.RangeMax) {
                return RangeLimitsText(spec.RangeMin / 10.0, spec.RangeMax / 10.0);
            }
        }
        const std::uint32_t rate = ScheduleIQRateOfMHz(ScheduleTextToDouble(f.bwMHz));
        if (rate < spec.IQRateMin || rate > spec.IQRateMax) {
            return "BW : " + Mhz(spec.IQRateMin) + " ~ " + Mhz(spec.IQRateMax) + " MHz";
        }
        const std::uint32_t confirmed = link.Qr2IQRateConfirm(f.catalog, rate);
        if (confirmed != rate) return "Setting BW : " + Mhz(rate) + " MHz, Confirm BW : " + Mhz(confirmed) + " MHz";
        if (mode == kLfNormal) {
            // Single precision, as the receiver's own figures are.
            const float half = static_cast<float>(rate) * 0.8f * 0.5f;
            const float start = static_cast<float>(freq) - half;
            const float end = static_cast<float>(freq) + half;
            if (start < static_cast<float>(spec.FreqMin) || end > static_cast<float>(spec.FreqMax)) {
                return FormatText("Star and End Frequency Error\n(Star Freq. : %d Hz, End Freq. : %d Hz)",
                                  static_cast<int>(start), static_cast<int>(end));
            }
        }
    }

    if (f.fileName.empty()) return std::string("Check File Name!");
    f.fileName = Trimmed(f.fileName);
    if (f.fileName.empty()) return std::string("No File Name");
    const std::u16string units = qrplat::QrUtf8ToUtf16(f.fileName);
    if (units.size() > kScheduleNameMaxChars) return std::string("File Name is Long");
    // Pasted text passes no key filter: the name itself must be one a folder can take.
    if (!IsPlainScheduleName(units)) return std::string("Check File Name!");

    if (second && f.agc != 0) f.rangeText = FormatFixed(spec.RangeMax / 10.0, 1);
    return std::nullopt;
}

std::optional<std::string> CheckLoadedScheduleEntry(const ScheduleEntry_t& e, std::uint32_t catalog,
                                                    qr::CQuorelMFC& link) {
    // The lists first: the RF port chooses the limits the frequency is checked against.
    if (auto fault = ScheduleListFault(e)) return fault;
    // Dates the calendar does not hold would be moved by it, not shown as stored.
    const std::time_t start = ScheduleStartTime(e);
    const std::time_t end = ScheduleEndTime(e);
    if (!ScheduleStartIsDate(e)) return std::string(kScheduleStartNotDateText);
    if (!ScheduleEndIsDate(e)) return std::string(kScheduleEndNotDateText);
    if (e.duration != static_cast<std::int64_t>(end - start)) {
        return FormatText("Time : End - Start = %lld sec", static_cast<long long>(end - start));
    }
    ScheduleEntryForm_t form = LoadScheduleForm(e, catalog);
    // OK puts the mode's highest range into a second-generation entry with AGC on; a
    // file may hold any range there, and the ready step sends it.
    form.agc = 0;
    if (auto fault = CheckScheduleForm(form, link)) return fault;
    // Last, as it follows from the span and the bandwidth checked above.
    if (e.size != ScheduleSizeMB(e)) return FormatText("Size : %u MB", ScheduleSizeMB(e));
    return std::nullopt;
}

void SetScheduleFormTimes(ScheduleEntryForm_t& f, const ScheduleLocalTime_t& start, const ScheduleLocalTime_t& end) {
    f.timeStart = ScheduleLocalMoment(start);
    f.timeEnd = ScheduleLocalMoment(end);
    f.startIsDate = IsScheduleLocalDate(start);
    f.endIsDate = IsScheduleLocalDate(end);
}

ScheduleEntry_t BuildScheduleEntry(const ScheduleEntryForm_t& f) {
    ScheduleEntry_t e;
    e.generation = f.catalog < 2 ? 0 : 1;
    SetScheduleStart(e, f.timeStart);
    SetScheduleEnd(e, f.timeEnd);
    e.duration = f.timeEnd - f.timeStart;
    e.writeMode = f.writeMode;
    e.dayMode = f.dayMode;
    e.range = RangeTenths(f.rangeText);
    e.bandwidthIndex = f.bwIndex;
    e.agc = f.agc;
    e.agcSpeed = f.agcSpeed;
    if (e.generation == 0) {
        e.frequency = Gen1Frequency(f.freqText);
        e.preAmp = f.preAmp;
    } else {
        e.rfPort = f.rfPort;
        e.frequency = Gen2Frequency(f.freqText);
        e.iqRate = ScheduleIQRateOfMHz(ScheduleTextToDouble(f.bwMHz));
    }
    e.size = ScheduleSizeMB(e);
    SetScheduleNameUtf8(e, f.fileName);
    return e;
}

ScheduleEntryForm_t LoadScheduleForm(const ScheduleEntry_t& e, std::uint32_t catalog) {
    ScheduleEntryForm_t f;
    f.catalog = catalog;
    SetScheduleFormTimes(f, ScheduleStartFields(e), ScheduleEndFields(e));
    f.writeMode = e.writeMode;
    f.dayMode = e.dayMode;
    f.freqText = FormatText("%u", e.frequency);
    f.rangeText = FormatFixed(e.range / 10.0, 1);
    f.agc = e.agc;
    f.agcSpeed = e.agcSpeed;
    if (e.generation == 0) {
        f.bwIndex = e.bandwidthIndex;
        f.preAmp = e.preAmp;
    } else {
        f.rfPort = e.rfPort;
        f.bwMHz = ScheduleMHzText(e.iqRate);
    }
    f.fileName = ScheduleNameUtf8(e);
    return f;
}

int ScheduleAgcSpeedIndex(std::uint32_t agcSpeed) {
    const std::int64_t index = static_cast<std::int64_t>(agcSpeed / kAgcSpeedStep) - 1;
    return static_cast<int>(std::clamp<std::int64_t>(index, 0, kAgcSpeedSteps - 1));
}

int ScheduleBandwidthComboIndex(const std::string& bwMHz) {
    const double hz = std::trunc(ScheduleTextToDouble(bwMHz) * kHzPerMHz);
    if (hz == 8'000'000) return 0;
    if (hz == 24'000'000) return 1;
    if (hz == 48'000'000) return 2;
    if (hz == 56'000'000) return 3;
    return 4;
}

}  // namespace qrex
