#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QuorelMFC/QrProtocol.h"

namespace qrsim {

struct SimTone {
    double offsetHz = 0;  // from the centre frequency
    double levelDbfs = 0;
};

// A band of flat noise, like a broadcast channel, for mask and band-power checks.
struct SimChannel {
    double offsetHz = -2'500'000;
    double widthHz = 2'000'000;
    double levelDbfs = -45;  // of the whole channel
    bool enabled = true;
};

struct SimTrack {
    double startLatitude = 48.1173;   // degrees, south negative
    double startLongitude = 11.5167;  // degrees, west negative
    double headingDegrees = 45;
    double speedKmh = 36;
};

struct SimOptions {
    std::string bindAddress = "127.0.0.2";  // a loopback address of its own
    std::uint16_t commandPort = qr::kQrCommandPort;
    std::uint32_t productCatalog = 9;  // second generation
    std::string deviceName = "SIM-A";  // at most 9 characters are kept

    // Signal of the sample frames.
    std::uint32_t seed = 1;
    double noiseDbfs = -70;
    std::vector<SimTone> tones = {{1'000'000, -20}};
    SimChannel channel;
    // Frames per second for update speeds 0..4 unless fps is set; 0 fps = as fast as possible.
    double fps = -1;
    // Real milliseconds per receiver second (logs, echo requests, recording time).
    double secondMs = 1000;
    int echoIntervalSeconds = 5;  // 0: no echo requests
    bool sendPreviewOnConnect = true;  // the receiver reports idle capture after a connect
    SimTrack track;
    std::vector<std::uint32_t> drives = {2, 3};  // drive indexes (C:, D:)
    std::uint32_t diskTotalGB = 500, diskFreeGB = 420;
};

}  // namespace qrsim
