/*
 * Decides the text an entry box starts with when a key is pressed on a graph item, or returns
 * nullopt when the key gives no text for that item and receiver state. ValueEntryInitialText picks
 * one of two rule sets by s.second. Each set tests the key first (Enter, digit, plus or minus),
 * then the item, then the mode, and AGC, recording and, in the second set, the system mode narrow
 * the result. FrequencyText renders hertz as megahertz with six decimals.
 */
#include "ValueEntryText.h"

namespace qrex {
namespace {

constexpr int kEnter = 13;
constexpr int kPlusPad = 107, kPlus = 187, kMinusPad = 109, kMinus = 189;
// Only these five item numbers get text; any other item gets nullopt for every key in both sets.
constexpr int kYMin = 2, kYMax = 3, kCentre = 4, kBandwidth = 6, kLevel = 9;
constexpr std::uint32_t kHfLowNoise = 2, kLfAm = 4;
constexpr double kSpanOfRate = 0.8;
constexpr double kHzPerMHz = 1'000'000.0;

using Text = std::optional<QString>;
const Text kNone = std::nullopt;

Text Empty() { return QString(); }
Text Dash() { return QStringLiteral("-"); }
Text Digit(int d) { return QString::number(d); }
// MinusDigit(7) gives "-7", but MinusDigit(0) gives "0" rather than "-0".
Text MinusDigit(int d) { return d == 0 ? QStringLiteral("0") : QStringLiteral("-%1").arg(d); }

// Only modes 0, 1 and 3 are named; mode 2 or any other value matches none, so every mode-dependent
// branch returns nullopt for it.
bool IsCapture(std::int32_t mode) { return mode == 1; }
bool IsPlay(std::int32_t mode) { return mode == 0; }
bool IsFullBand(std::int32_t mode) { return mode == 3; }

// Enter on the centre prefills the current play or record frequency, and Enter on the level gives
// "-" unless AGC is on or a recording runs. In capture with AGC on, signs on the Y limits, centre
// and level, and digits on the level, give nullopt.
Text FirstGeneration(const ValueEntryState& s, int key, int item) {
    const bool digit = key >= '0' && key <= '9';
    const bool sign = key == kPlusPad || key == kPlus || key == kMinusPad || key == kMinus;
    const int d = key - '0';
    if (key == kEnter) {
        if (item == kCentre) {
            if (IsPlay(s.mode)) return FrequencyText(s.playFreq);
            if (IsCapture(s.mode)) return FrequencyText(s.recordFreq);
            return kNone;
        }
        if (item == kYMin || item == kYMax) return Empty();
        if (item == kLevel) {
            if (IsPlay(s.mode)) return Empty();
            if (IsCapture(s.mode) || IsFullBand(s.mode)) return s.agcOn || s.recording ? kNone : Dash();
            return kNone;
        }
        if (item == kBandwidth) return IsCapture(s.mode) && !s.recording ? Empty() : kNone;
        return kNone;
    }
    if (digit) {
        if (item == kYMin || item == kYMax || item == kCentre)
            return IsPlay(s.mode) || IsCapture(s.mode) ? Digit(d) : kNone;
        if (item == kLevel) {
            if (IsPlay(s.mode)) return Digit(d);
            // Capture without AGC, and full band, turn a level digit negative: typing 5 starts
            // "-5".
            if (IsCapture(s.mode)) return s.agcOn ? kNone : MinusDigit(d);
            if (IsFullBand(s.mode)) return MinusDigit(d);
        }
        return kNone;
    }
    if (sign) {
        if (item == kYMin || item == kYMax || item == kCentre) {
            if (IsPlay(s.mode)) return Empty();
            if (IsCapture(s.mode)) return s.agcOn ? kNone : Empty();
            return kNone;
        }
        if (item == kLevel) {
            if (IsPlay(s.mode)) return Empty();
            if (IsCapture(s.mode)) return s.agcOn ? kNone : Dash();
            if (IsFullBand(s.mode)) return Dash();
        }
    }
    return kNone;
}

// Adds system-mode rules. In LF AM capture the centre and bandwidth give nullopt. In HF low noise,
// Enter and digits on the level, and plus in capture, start with "-". Enter on the bandwidth
// prefills a value for catalogs 6 to 9 and 11.
Text SecondGeneration(const ValueEntryState& s, int key, int item) {
    const bool digit = key >= '0' && key <= '9';
    const bool plus = key == kPlusPad || key == kPlus;
    const bool minus = key == kMinusPad || key == kMinus;
    const int d = key - '0';
    const bool lfAm = s.systemMode == kLfAm;
    const bool lowNoise = s.systemMode == kHfLowNoise;
    if (key == kEnter) {
        if (item == kCentre) {
            if (IsPlay(s.mode)) return FrequencyText(s.playFreq);
            if (IsCapture(s.mode)) return lfAm ? kNone : FrequencyText(s.recordFreq);
            return kNone;
        }
        if (item == kYMin || item == kYMax) return Empty();
        if (item == kLevel) {
            if (IsPlay(s.mode)) return Empty();
            if (IsCapture(s.mode) || IsFullBand(s.mode)) {
                if (s.agcOn || s.recording) return kNone;
                return lowNoise ? Dash() : Empty();
            }
            return kNone;
        }
        if (item == kBandwidth) {
            if (!IsCapture(s.mode) || s.recording || lfAm) return kNone;
            const bool typedBandwidth = (s.catalog >= 6 && s.catalog <= 9) || s.catalog == 11;
            // The prefill is 0.8 of the IQ rate in megahertz to three places: an iqRate of
            // 2,500,000 gives 2,000,000 / 1,000,000, which is "2.000".
            if (typedBandwidth) return QString::number(s.iqRate * kSpanOfRate / kHzPerMHz, 'f', 3);
            return Empty();
        }
        return kNone;
    }
    if (digit) {
        if (item == kYMin || item == kYMax) return IsPlay(s.mode) || IsCapture(s.mode) ? Digit(d) : kNone;
        if (item == kCentre) {
            if (IsPlay(s.mode)) return Digit(d);
            if (IsCapture(s.mode)) return lfAm ? kNone : Digit(d);
            return kNone;
        }
        if (item == kLevel) {
            if (IsPlay(s.mode)) return Digit(d);
            if (IsCapture(s.mode) && s.agcOn) return kNone;
            if (IsCapture(s.mode) || IsFullBand(s.mode)) return lowNoise ? MinusDigit(d) : Digit(d);
        }
        return kNone;
    }
    if (plus || minus) {
        if (item == kYMin || item == kYMax || item == kCentre) {
            if (IsPlay(s.mode)) return Empty();
            if (IsCapture(s.mode)) return s.agcOn || (item == kCentre && lfAm) ? kNone : Empty();
            return kNone;
        }
        if (item == kLevel && plus) {
            if (IsPlay(s.mode)) return Empty();
            if (IsCapture(s.mode)) return s.agcOn ? kNone : (lowNoise ? Dash() : Empty());
            if (IsFullBand(s.mode)) return Empty();
        }
        // Minus on the level starts "-" in play, capture and full band, except in capture with AGC
        // on.
        if (item == kLevel && minus) {
            if (IsCapture(s.mode) && s.agcOn) return kNone;
            if (IsPlay(s.mode) || IsCapture(s.mode) || IsFullBand(s.mode)) return Dash();
        }
    }
    return kNone;
}

}  // namespace

QString FrequencyText(std::uint32_t hz) {
    // Integer division splits whole megahertz from a six-digit zero-padded remainder:
    // 1,234,567,890 Hz gives "1234.567890" and 5,000 Hz gives "0.005000".
    return QStringLiteral("%1.%2").arg(hz / 1'000'000).arg(hz % 1'000'000, 6, 10, QLatin1Char('0'));
}

std::optional<QString> ValueEntryInitialText(const ValueEntryState& s, int key, int item) {
    return s.second ? SecondGeneration(s, key, item) : FirstGeneration(s, key, item);
}

}  // namespace qrex
