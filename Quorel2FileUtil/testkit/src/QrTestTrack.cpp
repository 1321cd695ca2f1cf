/*
 * Builds a project spec for a drive. It starts from the canonical header with AGC on and no
 * seconds. Each second, it stores the current position, speed and course, then moves the position
 * forward one second along the course and turns the course by a fixed step. Power follows a
 * bell-shaped peak at mid-track with a small sine ripple. Seconds inside the no-fix window are
 * marked without a fix, while the position keeps moving through them.
 */
#include "QrTestKit/QrTestTrack.h"

#include <cmath>
#include <string>

#include "QrTestKit/QrTestIq.h"

namespace qrtest {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111320.0;
constexpr double kSecondsPerHour = 3600.0;
constexpr int kSecondsPerDay = 86400;

// Adds offset seconds to an hhmmss time and wraps at midnight; for example, 235959 plus 2 gives
// "000001.000".
std::string TimeOfDay(std::uint32_t hhmmss, int offset) {
    int t = static_cast<int>(hhmmss / 10000) * 3600 + static_cast<int>(hhmmss / 100 % 100) * 60 +
            static_cast<int>(hhmmss % 100) + offset;
    t %= kSecondsPerDay;
    const int value = t / 3600 * 10000 + t / 60 % 60 * 100 + t % 60;
    std::string s = std::to_string(value);
    return std::string(6 - s.size(), '0') + s + ".000";
}

}  // namespace

QrTestProjectSpec QrMovingTrack(const std::string& iqName, std::uint32_t rate, std::uint32_t center,
                                const QrTestTrackSpec& track) {
    QrTestProjectSpec spec = QrTestProjectSpec::Canonical(iqName, rate, center, true, 0);
    double lat = track.startLatitude;
    double lon = track.startLongitude;
    double course = track.startCourse;
    // For example, 54 km/h gives 15 m/s.
    const double metresPerSecond = track.speedKmh * 1000.0 / kSecondsPerHour;
    for (int s = 1; s <= track.seconds; ++s) {
        QrTestSecond sec;
        sec.gain = 12.5;
        // A transmitter passed on the way: the power peaks mid-track.
        const double phase = static_cast<double>(s) / track.seconds;
        // phase runs from 1/seconds up to 1. At phase 0.5 the bell term adds 40, giving about -45
        // before the ripple of at most ±3. At the ends it adds under 0.1, so power stays near -85.
        sec.power = -85.0 + 40.0 * std::exp(-std::pow((phase - 0.5) * 5.0, 2)) + 3.0 * std::sin(s * 0.7);
        sec.value = 0;
        sec.time = std::to_string(s);
        sec.gps.time = TimeOfDay(track.startTimeOfDay, s - 1);
        // With the defaults, seconds 40 to 44 have no fix.
        sec.gps.fix = s < track.noFixFrom || s >= track.noFixFrom + track.noFixCount;
        sec.gps.latitude = lat;
        sec.gps.longitude = lon;
        sec.gps.speedKmh = track.speedKmh + 6.0 * std::sin(s * 0.05);
        // The stored course keeps growing, and only the reported one is wrapped into [0, 360).
        // Adding 360 first also maps courses down to -360 into that range.
        sec.gps.course = std::fmod(course + 360.0, 360.0);
        spec.seconds.push_back(sec);
        // Because the step comes after storing, second 1 reports the start point. This is a
        // flat-earth step: the east part is also divided by cos(latitude), since degrees of
        // longitude shrink away from the equator. Due north at 15 m/s, latitude grows by about
        // 0.000135 degrees per second.
        const double rad = course * kPi / 180.0;
        lat += metresPerSecond * std::cos(rad) / kMetresPerDegree;
        lon += metresPerSecond * std::sin(rad) / (kMetresPerDegree * std::cos(lat * kPi / 180.0));
        course += track.turnPerSecond;
    }
    return spec;
}

QrTestPair QrWriteTrackPair(const std::filesystem::path& folder, const std::string& base, std::uint32_t rate,
                            std::uint32_t center, const QrTestTrackSpec& track) {
    QrTestPair pair;
    pair.project = folder / (base + ".qpj");
    pair.iq = folder / (base + ".iqq");
    pair.spec = QrMovingTrack(base + ".iqq", rate, center, track);
    QrWriteTestProject(pair.project, pair.spec);
    // One second of IQ pattern is written whatever the track's length.
    QrWriteIqPatternSeconds(pair.iq, rate, 1);
    return pair;
}

}  // namespace qrtest
