/*
 * Formats numbers for the graph texts. It prints fixed decimals without a negative zero, scales
 * frequencies to Hz, kHz, MHz or GHz, turns milliseconds into clock or duration texts, and takes
 * decimals for axis and level values from a grid step. Expand replaces {key} placeholders in a
 * template with values from AxisValues, picking a formatter by the x and y formats. NiceStep and
 * NiceTimeStep choose grid steps, which the step-based formatters then turn into decimals. All
 * functions are static and stateless.
 */
#include "ValueText.h"

#include <algorithm>
#include <cmath>

namespace dravin {

namespace {

// Limit for DecimalsFor; Number itself accepts up to three more.
constexpr int kMaxDecimals = 6;
constexpr double kGiga = 1e9;
constexpr double kMega = 1e6;
constexpr double kKilo = 1e3;
constexpr double kMsPerSecond = 1000.0;
constexpr double kMsPerMinute = 60000.0;
constexpr double kMsPerHour = 3600000.0;
// Level gaps at least this large print without decimals.
constexpr double kLargeGap = 1000.0;
constexpr double kMaxClockMs = 1e15;  // about 30,000 years; beyond, no clock  // level gaps this large are whole numbers (I/Q)

struct FrequencyUnit {
    double divisor;
    const char* name;
};

// The unit is chosen by magnitude, so a negative frequency gets the same unit as a positive one:
// 2.4e9 gives GHz, -5e5 gives kHz.
FrequencyUnit UnitFor(double hz) {
    const double a = std::fabs(hz);
    if (a >= kGiga) return {kGiga, "GHz"};
    if (a >= kMega) return {kMega, "MHz"};
    if (a >= kKilo) return {kKilo, "kHz"};
    return {1.0, "Hz"};
}

QString Trimmed(const QString& label) { return label.trimmed(); }

QString WithLabel(const QString& number, const QString& label) {
    const QString l = Trimmed(label);
    return l.isEmpty() ? number : number + QLatin1Char(' ') + l;
}

}  // namespace

QString ValueText::Number(double v, int decimals) {
    // Any non-finite value, NaN or infinity, prints as "---".
    if (!std::isfinite(v)) return QStringLiteral("---");
    QString s = QString::number(v, 'f', std::clamp(decimals, 0, kMaxDecimals + 3));
    // "-0.0" reads as a sign error on an instrument.
    bool allZero = true;
    for (QChar c : s) {
        if (c != QLatin1Char('-') && c != QLatin1Char('0') && c != QLatin1Char('.')) {
            allZero = false;
            break;
        }
    }
    // Only a text made entirely of '-', '0' and '.' loses its sign: -0.04 with one decimal gives
    // "-0.0", which becomes "0.0".
    if (allZero && s.startsWith(QLatin1Char('-'))) s.remove(0, 1);
    return s;
}

// ceil(-log10(step)) digits resolve one step: 0.25 gives 1, 0.01 gives 2, and 50 gives -1, clamped
// to 0. The 1e-9 absorbs rounding so an exact power of ten such as 0.1 gives 1, not 2. A
// non-positive or non-finite step gives 1.
int ValueText::DecimalsFor(double step) {
    if (!std::isfinite(step) || step <= 0.0) return 1;
    const double d = std::ceil(-std::log10(step) - 1e-9);
    return static_cast<int>(std::clamp(d, 0.0, static_cast<double>(kMaxDecimals)));
}

QString ValueText::Frequency(double hz) {
    const FrequencyUnit u = UnitFor(hz);
    // The decimals resolve 1 Hz only for Hz, kHz and MHz values; 1234567.8 Hz prints "1.234568
    // MHz".
    const int decimals = u.divisor >= kMega ? 6 : (u.divisor >= kKilo ? 3 : 0);
    return Number(hz / u.divisor, decimals) + QLatin1Char(' ') + QLatin1String(u.name);
}

QString ValueText::FrequencyWidth(double hz) {
    const FrequencyUnit u = UnitFor(hz);
    // Three decimals in any unit above Hz: 2.5e6 gives "2.500 MHz".
    return Number(hz / u.divisor, u.divisor > 1.0 ? 3 : 0) + QLatin1Char(' ') + QLatin1String(u.name);
}

QString ValueText::Clock(double ms) {
    // Also keeps the value in range for the long long cast.
    if (!std::isfinite(ms) || std::fabs(ms) > kMaxClockMs) return QStringLiteral("---");
    const bool negative = ms < 0;
    // Whole seconds of the absolute value, rounded down, with the sign added in front. -3,725,400
    // ms gives 3725 s and "-1:02:05"; 90,500 ms gives "1:30".
    const auto total = static_cast<long long>(std::floor(std::fabs(ms) / kMsPerSecond + 1e-9));
    const long long h = total / 3600;
    const long long m = (total / 60) % 60;
    const long long s = total % 60;
    QString out = negative ? QStringLiteral("-") : QString();
    if (h > 0) out += QString::number(h) + QLatin1Char(':') + QString::number(m).rightJustified(2, QLatin1Char('0'));
    else out += QString::number(m);
    out += QLatin1Char(':') + QString::number(s).rightJustified(2, QLatin1Char('0'));
    return out;
}

QString ValueText::Duration(double ms) {
    if (!std::isfinite(ms)) return QStringLiteral("---");
    const double a = std::fabs(ms);
    // Four significant digits in the largest unit that keeps the value at or above 1, so 90,000 ms
    // gives "1.5 min".
    if (a < kMsPerSecond) return QString::number(ms, 'g', 4) + QStringLiteral(" ms");
    if (a < kMsPerMinute) return QString::number(ms / kMsPerSecond, 'g', 4) + QStringLiteral(" s");
    if (a < kMsPerHour) return QString::number(ms / kMsPerMinute, 'g', 4) + QStringLiteral(" min");
    return QString::number(ms / kMsPerHour, 'g', 4) + QStringLiteral(" h");
}

QString ValueText::AxisValue(double v, ValueFormat format, double step, const QString& label) {
    switch (format) {
    case ValueFormat::Frequency: {
        const FrequencyUnit u = UnitFor(v);
        // The value and its step are both divided by the value's own unit, and no unit name is
        // appended: 1.5e9 with step 1e8 gives "1.5".
        return Number(v / u.divisor, DecimalsFor(step / u.divisor));
    }
    case ValueFormat::Time:
        return Clock(v);
    case ValueFormat::Degree:
        return WithLabel(Number(v, DecimalsFor(step)), label);
    case ValueFormat::Number:
        break;
    }
    return Number(v, DecimalsFor(step));
}

QString ValueText::Level(double v, double gap) {
    // At least one decimal below a gap of 1000: a gap of 10 gives "-20.0", and 0.01 gives two
    // decimals.
    const int decimals = std::fabs(gap) >= kLargeGap ? 0 : std::max(1, DecimalsFor(gap));
    return Number(v, decimals);
}

QString ValueText::Expand(const std::string& templ, const AxisValues& a) {
    const QString t = QString::fromUtf8(templ.data(), static_cast<qsizetype>(templ.size()));
    const auto xText = [&a](double v) -> QString {
        switch (a.xFormat) {
        case ValueFormat::Frequency: return Frequency(v);
        case ValueFormat::Time: return Clock(v);
        // x values resolve a tenth of the grid gap.
        case ValueFormat::Degree: return WithLabel(Number(v, DecimalsFor(a.xGap / 10.0)), a.labelX);
        case ValueFormat::Number: break;
        }
        return Number(v, DecimalsFor(a.xGap / 10.0));
    };
    const auto widthText = [&a](double w) -> QString {
        switch (a.xFormat) {
        case ValueFormat::Frequency: return FrequencyWidth(w);
        case ValueFormat::Time: return Duration(w);
        case ValueFormat::Degree:
        case ValueFormat::Number: break;
        }
        // Plain widths resolve a hundredth of their own size.
        return Number(w, DecimalsFor(std::fabs(w) / 100.0));
    };
    const auto yText = [&a](double v) -> QString {
        if (a.yFormat == ValueFormat::Degree) return WithLabel(Number(v, DecimalsFor(a.yGap / 10.0)), a.labelY);
        return Level(v, a.yGap);
    };

    QString out;
    out.reserve(t.size() + 16);
    qsizetype i = 0;
    while (i < t.size()) {
        // The key runs from a '{' to the next '}', so "{a{x_min}" reads the unknown key "a{x_min"
        // and copies it verbatim. A '{' with no later '}' ends substitution, and the rest is
        // copied as is.
        const qsizetype open = t.indexOf(QLatin1Char('{'), i);
        const qsizetype close = open < 0 ? -1 : t.indexOf(QLatin1Char('}'), open);
        if (open < 0 || close < 0) {
            out += t.mid(i);
            break;
        }
        out += t.mid(i, open - i);
        const QString key = t.mid(open + 1, close - open - 1);
        if (key == QLatin1String("x_min")) out += xText(a.xMin);
        else if (key == QLatin1String("x_max")) out += xText(a.xMax);
        else if (key == QLatin1String("x_center")) out += xText((a.xMin + a.xMax) / 2.0);
        else if (key == QLatin1String("x_gap")) out += widthText(a.xGap);
        else if (key == QLatin1String("x_span")) out += widthText(a.xMax - a.xMin);
        else if (key == QLatin1String("y_min")) out += yText(a.yMin);
        else if (key == QLatin1String("y_max")) out += yText(a.yMax);
        else if (key == QLatin1String("y_center")) out += yText((a.yMin + a.yMax) / 2.0);
        else if (key == QLatin1String("y_gap")) out += QString::number(a.yGap, 'g', 6);
        else if (key == QLatin1String("label_x")) out += a.labelX;
        else if (key == QLatin1String("label_y")) out += a.labelY;
        else if (key == QLatin1String("label_3")) out += a.label3;
        else if (key == QLatin1String("label_4")) out += a.label4;
        else if (key == QLatin1String("iq_channel")) out += a.iqChannel;
        else out += t.mid(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

double ValueText::NiceStep(double span, int wanted) {
    if (!std::isfinite(span) || span <= 0.0 || wanted <= 0) return 1.0;
    // Rounds span / wanted to 1, 2, 5 or 10 times its power of ten. Span 1000 over 8 gives raw 125
    // and norm 1.25, so the step is 100; over 3, raw 333 and norm 3.33 give 200.
    const double raw = span / wanted;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / mag;
    double nice = 10.0;
    if (norm < 1.5) nice = 1.0;
    else if (norm < 3.5) nice = 2.0;
    else if (norm < 7.5) nice = 5.0;
    return nice * mag;
}

double ValueText::NiceTimeStep(double spanMs, int wanted) {
    static constexpr double kLadder[] = {100,     200,     500,     1000,    2000,     5000,
                                         10000,   15000,   30000,   60000,   120000,   300000,
                                         600000,  900000,  1800000, 3600000, 7200000,  10800000,
                                         21600000, 43200000, 86400000};
    if (!std::isfinite(spanMs) || spanMs <= 0.0 || wanted <= 0) return kMsPerSecond;
    const double raw = spanMs / wanted;
    for (double step : kLadder) {
        // The first step not below span / wanted, so at most `wanted` steps fit. A 300,000 ms span
        // over 6 gives raw 50,000 and a 1-minute step. A raw step above a day falls back to the
        // decimal NiceStep in ms.
        if (step >= raw) return step;
    }
    return NiceStep(spanMs, wanted);
}

}  // namespace dravin
