#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

    // Versions in the status record, highest number first ("2.2.1.0" is {2, 2, 1, 0});
    // the defaults pass the host's connect check for every model. The pump version's
    // second number also picks the full-band tile (below 2: 48 MHz).
    std::array<std::uint8_t, 4> swVersion = {2, 2, 1, 0};
    std::array<std::uint8_t, 4> hwVersion = {1, 0, 0, 0};
    std::uint32_t hwRevision = 1;
    std::array<std::uint8_t, 4> pumpVersion = {2, 1, 1, 2};
    std::array<std::uint8_t, 4> dspVersion = {1, 1, 0, 2};
    bool locked = false;  // reported as in use by another host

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

    // Drives: one subfolder per drive letter of `drivesFolder` (D:\ is <drivesFolder>/D).
    // Empty: a scratch folder of its own, removed when the stand-in goes. The drives
    // listed here (indexes, 'A' + index) are created when missing; existing letter
    // folders are drives too.
    std::string drivesFolder;
    std::vector<std::uint32_t> drives = {2, 3};  // C:, D:
    // Disk sizes reported for every drive; 0 and 0: the real sizes of the folder's
    // file system. Configured sizes shrink by what is written after they were set.
    std::uint32_t diskTotalGB = 0, diskFreeGB = 0;
    // Free space below which a recording gets the free-space warning (152) and the
    // second warning (153). Below one second of IQ the recording stops by itself.
    std::uint32_t limitWarnMB = 1024;
    std::uint32_t limitStopMB = 256;

    // IQ samples per second written to recordings; 0: the rate the receiver records at.
    // Tests set a small rate so that files stay small.
    std::uint32_t recordIqRate = 0;
    std::uint32_t blackBoxUnits = 10;  // ring units of the black box
    // Copy speed to another drive in MB per receiver second; 0: as fast as the disk.
    // A slow copy reports its progress in steps and can be cancelled halfway.
    double copyMBPerSecond = 0;

    // Malformed output: names without terminators, counts beyond their records.
    bool malformed = false;

    // One line per event (commands and what was answered); none when empty.
    std::function<void(std::string_view)> log;
};

}  // namespace qrsim
