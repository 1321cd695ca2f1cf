/*
 * Holds one second of a recording (time index, gain, power and an optional GPS fix) and renders it
 * as a log line. Clear restores default values, and IsValid requires a time index of at least 1.
 */
#include "QuorelSignalTracer/TQPJFile_Data.h"

#include "QuorelSignalTracer/Fnc.h"

namespace qst {

namespace {
constexpr int kLogDecimals = 2;
}

void TQPJFile_Data::Clear() { *this = TQPJFile_Data(); }

// Passing true accepts a record without a GPS fix, so only the time index decides.
bool TQPJFile_Data::IsValid(bool AllowNotAvailable) const { return fdTime >= 1 && (AllowNotAvailable || fdAvailable); }

std::string TQPJFile_Data::ToString() const {
    std::string s = "Time : ";
    Fnc::AppendInt(s, fdTime);
    // Without a fix, only gain and power are written, followed by a note that GPS is missing.
    if (fdAvailable) {
        s += ", Latitude : " + Fnc::LatitudeToStr(fdLatitude);
        s += ", Longitude : " + Fnc::LongitudeToStr(fdLongitude);
        s += ", Speed : ";
        Fnc::AppendFixed(s, fdSpeedKMH, kLogDecimals);
        s += " km/h, Gain : ";
        Fnc::AppendFixed(s, fdGain, kLogDecimals);
        s += ", Power: ";
        Fnc::AppendFixed(s, fdPower, kLogDecimals);
        return s;
    }
    s += ", Gain : ";
    Fnc::AppendFixed(s, fdGain, kLogDecimals);
    s += ", Power: ";
    Fnc::AppendFixed(s, fdPower, kLogDecimals);
    s += ", GPS is not avalable.";
    return s;
}

}  // namespace qst
