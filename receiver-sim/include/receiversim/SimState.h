// What the stand-in is doing with its drives: the recording being written, the black
// box and event-recording rings, and the file being played. Only the stand-in's own
// thread touches these.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "receiversim/CSimPlayFile.h"
#include "receiversim/CSimRecordWriter.h"
#include "receiversim/SimRecords.h"

namespace qrsim {

enum class SimRecordKind { None, Manual, BlackBox, Event };

struct SimRecorder {
    SimRecordKind kind = SimRecordKind::None;
    CSimRecordWriter writer;
    std::uint32_t drive = 0;
    std::filesystem::path folder;
    std::uint32_t rate = 0;       // IQ samples per second written
    std::uint32_t center = 0;
    bool agc = false;
    std::uint32_t seconds = 0;    // seconds recorded since the start, every file
    std::uint32_t stopAfter = 0;  // manual recording: stops by itself after this many seconds (0: never)
    bool warned = false, warned2 = false;  // free-space warnings sent
    std::string pendingName;      // accepted by the record name, used by the next start
};

struct SimBlackBox {
    static constexpr std::uint32_t kDefaultUnitSeconds = 60;
    static constexpr std::uint32_t kDefaultKeepUnits = 3;
    std::uint32_t unitSeconds = kDefaultUnitSeconds;
    std::uint32_t keepUnits = kDefaultKeepUnits;
    std::uint32_t units = 10;       // ring size
    std::uint32_t unit = 0;         // unit being recorded
    std::uint32_t unitsRecorded = 0;
    std::uint32_t eventIndex = 0;
    struct Pending {
        SimBBRecEvent event;
        std::uint32_t unit = 0;  // saved once this unit is complete
    };
    std::vector<Pending> pending;
};

struct SimEventRecording {
    static constexpr std::uint32_t kDefaultFileSeconds = 60;
    static constexpr std::uint32_t kDefaultKeepFiles = 3;
    std::uint32_t fileSeconds = kDefaultFileSeconds;
    std::uint32_t keepFiles = kDefaultKeepFiles;
    std::uint32_t fileNo = 0;       // number of the continuous file being written
    std::uint32_t eventNo = 0;
    std::deque<std::string> ring;   // finished continuous files, oldest first
    std::set<std::string> kept;     // files an event keeps: the ring leaves them alone
    std::optional<std::string> pendingReason;
};

enum class SimPlayState { Closed, Open, Playing, Paused, Stopped };

struct SimPlayer {
    std::unique_ptr<CSimPlayFile> file;
    SimPlayState state = SimPlayState::Closed;
    std::uint32_t position = 0;  // seconds played
    std::uint32_t from = 0, to = 0;
    std::uint64_t cursor = 0;    // next IQ sample of the stream
};

// A text packet sent later, a few at a time, so that long logs do not flood the host.
struct SimOutPacket {
    std::uint32_t cmd = 0;
    std::uint32_t subId = 0;
    std::string text;
};

}  // namespace qrsim
