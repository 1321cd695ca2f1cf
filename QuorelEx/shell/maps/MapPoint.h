// One GPS point as the map views take it, and the line a map page reads from it.
#pragma once

#include <QString>

namespace qrex {

struct MapPoint {
    int fix = 0;  // 1: a valid fix
    int second = 0;
    int speed = 0;  // km/h
    int hour = 0, minute = 0, sec = 0;  // UTC
    int year = 0, month = 0, day = 0;
    double latitude = 0, longitude = 0;  // degrees, south and west negative
    double power = 0;                    // dBm
};

// "fix,lat,lng,second,speed,power,h,m,s,year,month,day" with six decimals for the
// floating fields, whatever the user's locale; `latitude` and `longitude` replace the
// point's own (the Baidu view gives converted ones).
QString MapPointLine(const MapPoint& p, double latitude, double longitude);

}  // namespace qrex
