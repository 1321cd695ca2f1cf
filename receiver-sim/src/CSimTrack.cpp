/*
 * Builds the simulated receiver's telemetry text for a given index, which counts seconds from
 * m_Start. PowerLine reports gain, power and the AGC flag. GpsSentence builds a $GPRMC sentence
 * for a straight track at constant speed and heading from the start point. The file-local helpers
 * format fixed decimals, two-digit time and date fields, and unsigned NMEA degrees-minutes.
 */
#include "receiversim/CSimTrack.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace qrsim {
namespace {

constexpr double kKmPerDegree = 111.32;
constexpr double kKmhPerKnot = 1.852;

std::string Fixed(double v, int decimals) {
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

std::string Two(int v) {
    std::string s = std::to_string(v % 100);
    return s.size() < 2 ? "0" + s : s;
}

// Degrees to NMEA ddmm.mmmm (or dddmm.mmmm) without sign.
std::string DegreesMinutes(double degrees, int degreeDigits) {
    degrees = std::fabs(degrees);
    int whole = static_cast<int>(degrees);
    double minutes = (degrees - whole) * 60;
    // Fixed(…, 4) would round this to 60.0000, so the minutes carry into the degrees: 12.9999999
    // gives 1300.0000 instead of 1260.0000.
    if (minutes >= 59.99995) {  // would print as 60.0000
        ++whole;
        minutes = 0;
    }
    std::string d = std::to_string(whole);
    while (static_cast<int>(d.size()) < degreeDigits) d = "0" + d;
    std::string m = Fixed(minutes, 4);
    if (minutes < 10) m = "0" + m;
    return d + m;
}

}  // namespace

CSimTrack::CSimTrack(const SimTrack& track, std::time_t start) : m_Track(track), m_Start(start) {}

// A sine swing of ±6 dB around -45, so the value stays within -51 to -39 dBm, with a period of
// about 126 indices.
double CSimTrack::PowerAt(std::int32_t index) { return -45.0 + 6.0 * std::sin(index / 20.0); }

std::string CSimTrack::PowerLine(std::int32_t index, double powerDbm, double gainDb, bool agc) const {
    return "$GAIN," + Fixed(gainDb, 1) + ",POWER," + Fixed(powerDbm, 2) + ",AGC," + (agc ? "1" : "0") +
           ",TIME," + std::to_string(index);
}

std::string CSimTrack::GpsSentence(std::int32_t index, bool fix) const {
    const double hours = index / 3600.0;
    const double km = m_Track.speedKmh * hours;
    const double heading = m_Track.headingDegrees * std::numbers::pi / 180;
    // This is a flat-earth step. At 36 km/h after 3600 s, heading 0 gives 36 km, or 0.3234 degrees
    // north.
    const double lat = m_Track.startLatitude + km * std::cos(heading) / kKmPerDegree;
    // The longitude step is widened by 1/cos of the already-moved latitude, because a degree of
    // longitude shrinks toward the poles.
    const double lon = m_Track.startLongitude +
                       km * std::sin(heading) / (kKmPerDegree * std::cos(lat * std::numbers::pi / 180));
    const std::time_t when = m_Start + index;
    std::tm utc{};
    gmtime_r(&when, &utc);
    // tm_year counts from 1900 and Two keeps only the last two digits, so 124 prints as "24".
    return "$GPRMC," + Two(utc.tm_hour) + Two(utc.tm_min) + Two(utc.tm_sec) + (fix ? ".000,A," : ".000,V,") + DegreesMinutes(lat, 2) +
           (lat < 0 ? ",S," : ",N,") + DegreesMinutes(lon, 3) + (lon < 0 ? ",W," : ",E,") +
           Fixed(m_Track.speedKmh / kKmhPerKnot, 1) + "," + Fixed(m_Track.headingDegrees, 1) + "," +
           Two(utc.tm_mday) + Two(utc.tm_mon + 1) + Two(utc.tm_year) + (fix ? ",,,A" : ",,,N");
}

}  // namespace qrsim
