// One recorded second of a project file: its power line and, when the GPS had a
// fix, the position, speed, course, date and time of day of its GPS line.
#pragma once

#include <string>

namespace qst {

struct TQPJFile_Data {
    double fdGain = 0;   // dB
    double fdPower = 0;  // dBm
    int fdTime = 0;      // time index, from 1
    int fdYear = 0;      // 2000 + yy
    int fdMonth = 0;
    int fdDay = 0;
    int fdHour = 0;  // UTC
    int fdMin = 0;
    int fdSec = 0;
    int fdmSec = 0;
    bool fdAvailable = false;  // the GPS line had a valid fix
    double fdLatitude = 0;     // decimal degrees, south negative
    double fdLongitude = 0;    // decimal degrees east, 0 to 360 (west L is 360 - L)
    double fdSpeedKMH = 0;
    double fdAngle = 0;  // course over ground, degrees

    void Clear();
    // A time index from 1, and a fix unless AllowNotAvailable.
    bool IsValid(bool AllowNotAvailable) const;
    // The record as the log shows it.
    std::string ToString() const;
};

}  // namespace qst
