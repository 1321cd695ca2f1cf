// Writes a project file pair along a moving GPS track into a folder, for the demo:
//   tracer-demo-track <folder> [seconds]
// and prints the project file's path.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "QrTestKit/QrTestTrack.h"

int main(int argc, char** argv) {
    constexpr std::uint32_t kRate = 1250000;
    constexpr std::uint32_t kCenter = 10000000;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [seconds]\n", argv[0]);
        return 2;
    }
    qrtest::QrTestTrackSpec track;
    if (argc > 2) {
        const std::string s = argv[2];
        int seconds = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), seconds);
        if (ec != std::errc() || end != s.data() + s.size() || seconds < 1) {
            std::fprintf(stderr, "bad seconds: %s\n", argv[2]);
            return 2;
        }
        track.seconds = seconds;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        const qrtest::QrTestPair pair = qrtest::QrWriteTrackPair(argv[1], "demo-track", kRate, kCenter, track);
        std::printf("%s\n", pair.project.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
