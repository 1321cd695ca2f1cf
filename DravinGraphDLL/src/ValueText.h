#pragma once

#include <QString>
#include <string>

#include "GraphDesign.h"

namespace dravin {

// What the placeholders of a text template stand for, in physical units (x already
// multiplied by the x unit).
struct AxisValues {
    double xMin = 0;
    double xMax = 0;
    double xGap = 0;
    double yMin = 0;
    double yMax = 0;
    double yGap = 0;
    ValueFormat xFormat = ValueFormat::Number;
    ValueFormat yFormat = ValueFormat::Number;
    QString labelX;
    QString labelY;
    QString label3;
    QString label4;
    QString iqChannel;
};

// Number texts of the graphs. Qt's QString::number ignores the locale, so a German
// desktop still reads "-20.5", as the receiver's users expect from an instrument.
class ValueText {
public:
    static QString Number(double v, int decimals);
    // Decimals that show one step of `step` distinctly (0..6).
    static int DecimalsFor(double step);
    // A frequency in Hz with the unit chosen by its size and 1 Hz resolution.
    static QString Frequency(double hz);
    // A width in Hz (span, gap) with three decimals in its own unit.
    static QString FrequencyWidth(double hz);
    // Milliseconds as a clock: m:ss or h:mm:ss.
    static QString Clock(double ms);
    // A duration in milliseconds for a grid step: "500 ms", "10 s", "2 min".
    static QString Duration(double ms);
    // A tick or value of an axis in the given format; `step` sets the resolution and
    // `label` is appended where the format carries one (degrees, plain numbers).
    static QString AxisValue(double v, ValueFormat format, double step, const QString& label);
    // The level text used for y values and their ticks.
    static QString Level(double v, double gap);
    // Fills the {placeholders} of a template.
    static QString Expand(const std::string& templ, const AxisValues& values);
    // A "nice" grid step (1, 2 or 5 times a power of ten) of about span / wanted.
    static double NiceStep(double span, int wanted);
    // A time grid step in ms from a fixed ladder (1 s, 2 s, 5 s, 10 s, 15 s, 30 s, 1 min ...).
    static double NiceTimeStep(double spanMs, int wanted);
};

}  // namespace dravin
