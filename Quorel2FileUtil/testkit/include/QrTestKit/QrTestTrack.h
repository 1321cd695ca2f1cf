// Test support: a project file of a drive along a moving GPS track: one fix per
// second at a steady speed on a slowly turning course, a power that rises and falls
// along the way, and a short stretch without a fix.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "QrTestKit/QrTestProject.h"

namespace qrtest {

struct QrTestTrackSpec {
    int seconds = 300;
    double startLatitude = 51.4779;    // degrees, south negative
    double startLongitude = -0.0060;   // degrees, west negative: the track crosses 0
    double speedKmh = 54.0;
    double startCourse = 70.0;         // degrees from north
    double turnPerSecond = 0.6;        // degrees
    int noFixFrom = 40;                // seconds [noFixFrom, noFixFrom + noFixCount) have no fix
    int noFixCount = 5;
    std::uint32_t startTimeOfDay = 93000;  // hhmmss of the first second
};

QrTestProjectSpec QrMovingTrack(const std::string& iqName, std::uint32_t rate, std::uint32_t center,
                                const QrTestTrackSpec& track = {});

// <base>.qpj along the track and a small <base>.iqq beside it (one second of pattern).
QrTestPair QrWriteTrackPair(const std::filesystem::path& folder, const std::string& base, std::uint32_t rate,
                            std::uint32_t center, const QrTestTrackSpec& track = {});

}  // namespace qrtest
