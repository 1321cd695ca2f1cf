/*
 * Derives what an entry's list row and checks need: its recording size, the IQ rate for a
 * bandwidth in megahertz and back, its name as text, whether a value lies outside the entry
 * dialog's lists, and the row's column texts. The name lives in a fixed char16_t array ended by
 * its first null; the setters clear and fill that array, and the getters read up to the null.
 * First-generation entries are sized by bandwidth index, second-generation ones by IQ rate.
 */
#include "schedule/ScheduleEntry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/QrUnicode.h"
#include "schedule/ScheduleText.h"

namespace qrex {

namespace {

constexpr std::int64_t kBytesPerSecond8MHz = 40'000'000;
constexpr std::int64_t kBytesPerSecond24MHz = 120'000'000;
constexpr std::int64_t kBytesPerIQPair = 4;
constexpr int kMBShift = 20;
constexpr double kBandwidthPerRate = 0.8;
constexpr double kHzPerMHz = 1'000'000.0;
constexpr std::uint32_t kUnitsPerStep = 1024;

// Rounds to the nearest megabyte by adding half a megabyte before the shift, so 40,000,000 bytes
// give 38; the result is capped at the largest 32-bit count.
std::uint32_t RoundedMB(std::int64_t bytes) {
    if (bytes <= 0) return 0;
    const std::int64_t mb = (bytes + (std::int64_t{1} << (kMBShift - 1))) >> kMBShift;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(mb, std::numeric_limits<std::uint32_t>::max()));
}

const char* OffOn(std::uint32_t v) { return v == 0 ? "Off" : v == 1 ? "On" : "Unknown"; }

std::string SizeText(std::uint32_t size) {
    // The thresholds compare whole units; the figure shown keeps its fraction.
    if (size / kUnitsPerStep <= 1) return FormatText("%u MB", size);
    if (size / kUnitsPerStep / kUnitsPerStep <= 1) return FormatFixed(size / 1024.0, 2) + " GB";
    return FormatFixed(size / 1024.0 / 1024.0, 2) + " TB";
}

std::string WriteModeText(std::uint32_t mode) {
    switch (mode) {
        case SCHEDULE_FULL_WRITE: return "Full Write";
        case SCHEDULE_OVER_WRITE: return "Over Write";
        case SCHEDULE_FULL_OVER_WRITE: return "Full Over Write";
        default: return "Unknown";
    }
}

constexpr const char* kRfPortNames[] = {"HF Normal", "HF Low Noise", "LF Normal", "LF AM"};
constexpr std::uint32_t kAgcSpeedStep = 10;
constexpr std::uint32_t kAgcSpeedMax = 1000;

// Port indexes 0 to 3 name the four ports; any other index gives Unknown.
std::string RfPortText(std::uint32_t port) { return port < std::size(kRfPortNames) ? kRfPortNames[port] : "Unknown"; }

}  // namespace

std::uint32_t ScheduleSizeMB(std::uint32_t generation, std::int64_t duration, std::uint32_t bandwidthIndex,
                             std::uint32_t iqRate) {
    // A zero or negative duration records nothing.
    if (duration <= 0) return 0;
    if (generation == 0) {
        // A bandwidth index other than 0 or 1 gives a rate of 0 and so a size of 0. Example: 60 s
        // at index 0 is 2,400,000,000 bytes, or 2289 MB.
        const std::int64_t perSecond = bandwidthIndex == 0   ? kBytesPerSecond8MHz
                                       : bandwidthIndex == 1 ? kBytesPerSecond24MHz
                                                             : 0;
        // A day at the highest rate stays far inside 64 bits.
        return RoundedMB(std::min<std::int64_t>(duration, std::numeric_limits<std::int32_t>::max()) * perSecond);
    }
    // Second generation: seconds times IQ rate times 4 bytes per pair, so 60 s at 2,500,000 is
    // 600,000,000 bytes, or 572 MB.
    return RoundedMB(std::min<std::int64_t>(duration, std::numeric_limits<std::int32_t>::max()) *
                     static_cast<std::int64_t>(iqRate) * kBytesPerIQPair);
}

std::uint32_t ScheduleSizeMB(const ScheduleEntry_t& e) {
    return ScheduleSizeMB(e.generation, e.duration, e.bandwidthIndex, e.iqRate);
}

std::uint32_t ScheduleIQRateOfMHz(double mhz) {
    // The rate is the bandwidth divided by 0.8, rounded to a whole hertz: 2.0 MHz gives 2,500,000.
    const double rate = std::nearbyint(mhz * kHzPerMHz / kBandwidthPerRate);
    // A NaN fails `rate > 0` as well as zero and negative values do, and gives 0.
    if (!(rate > 0)) return 0;
    if (rate >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(rate);
}

// The inverse for display: 2,500,000 gives 2.000.
std::string ScheduleMHzText(std::uint32_t iqRate) { return FormatFixed(iqRate * kBandwidthPerRate / kHzPerMHz, 3); }

std::u16string ScheduleName(const ScheduleEntry_t& entry) {
    // When the array holds no null, the whole array is the name.
    const auto end = std::find(entry.name.begin(), entry.name.end(), u'\0');
    return std::u16string(entry.name.begin(), end);
}

std::string ScheduleNameUtf8(const ScheduleEntry_t& entry) { return qrplat::QrUtf16ToUtf8(ScheduleName(entry)); }

void SetScheduleName(ScheduleEntry_t& entry, std::u16string_view name) {
    // Clears the whole writable part first so that no tail of a longer former name survives. It
    // then copies at most one less than the limit, which keeps a null after the name and cuts
    // longer names.
    std::fill(entry.name.begin(), entry.name.begin() + kScheduleNameWriteLimit, u'\0');
    const std::size_t n = std::min(name.size(), kScheduleNameWriteLimit - 1);
    std::copy_n(name.begin(), n, entry.name.begin());
}

void SetScheduleNameUtf8(ScheduleEntry_t& entry, std::string_view name) {
    SetScheduleName(entry, qrplat::QrUtf8ToUtf16(name));
}

bool IsPlainScheduleName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    // Path separators, the drive colon and the wildcards would let a removal pattern reach or
    // match beyond this schedule's files.
    constexpr std::u16string_view kForbidden = u"\\/:*?\"<>|,";
    for (const char16_t c : name) {
        if (c < 0x20 || c == 0x7F || kForbidden.find(c) != std::u16string_view::npos) return false;
    }
    return true;
}

std::optional<std::string> ScheduleListFault(const ScheduleEntry_t& e) {
    // The checks run in this order, and only the first fault is returned.
    if (e.writeMode > SCHEDULE_FULL_OVER_WRITE) return std::string("Save : Full Write, Over Write, Full Over Write");
    if (e.dayMode > SCHEDULE_EVERY_DAY) return std::string("Type : One Day, Every Day");
    if (e.generation != 0 && e.rfPort >= std::size(kRfPortNames)) {
        return std::string("RF Record Port : HF Normal, HF Low Noise, LF Normal, LF AM");
    }
    // A second-generation entry carries no bandwidth index or pre-amplifier of its own.
    if (e.generation == 0 && e.bandwidthIndex > 1) return std::string("BW : 8MHz, 24MHz");
    if (e.agc > 1) return std::string("AGC : Off, On");
    if (e.generation == 0 && e.preAmp > 1) return std::string("Pre-AMP : Off, On");
    // Example: 10 and 1000 pass, while 15 and 1010 fail.
    if (e.agcSpeed < kAgcSpeedStep || e.agcSpeed > kAgcSpeedMax || e.agcSpeed % kAgcSpeedStep != 0) {
        return FormatText("AGC Speed(ms) : %u ~ %u, in steps of %u", kAgcSpeedStep, kAgcSpeedMax, kAgcSpeedStep);
    }
    return std::nullopt;
}

std::array<std::string, kScheduleColumns> ScheduleRowTexts(const ScheduleEntry_t& e, int row) {
    const bool second = e.generation != 0;
    std::array<std::string, kScheduleColumns> t;
    t[0] = FormatText("%d", row + 1);
    t[1] = FormatScheduleDate(e.startYear, e.startMonth, e.startDay, e.startHour, e.startMinute, e.startSecond);
    t[2] = FormatScheduleDate(e.endYear, e.endMonth, e.endDay, e.endHour, e.endMinute, e.endSecond);
    t[3] = FormatText("%lld", static_cast<long long>(e.duration));
    t[4] = SizeText(e.size);
    t[5] = WriteModeText(e.writeMode);
    t[6] = e.dayMode == SCHEDULE_ONE_DAY ? "One Day" : e.dayMode == SCHEDULE_EVERY_DAY ? "Every Day" : "Unknown";
    t[7] = second ? RfPortText(e.rfPort) : "N/A";
    t[8] = FormatText("%u", e.frequency);
    // The range is held in tenths, so 125 shows as 12.5.
    t[9] = FormatFixed(e.range / 10.0, 1);
    if (second) {
        t[10] = ScheduleMHzText(e.iqRate);
    } else {
        t[10] = e.bandwidthIndex == 0 ? "8" : e.bandwidthIndex == 1 ? "24" : "Unknown";
    }
    t[11] = OffOn(e.agc);
    t[12] = second ? "N/A" : OffOn(e.preAmp);
    t[13] = FormatText("%d", static_cast<int>(e.agcSpeed));
    t[14] = ScheduleNameUtf8(e);
    return t;
}

}  // namespace qrex
