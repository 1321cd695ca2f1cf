// receiver-sim: runs the receiver stand-in on a loopback address until interrupted.
// Lines typed on standard input make it do what a receiver does on its own.
#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrProtocol.h"
#include "receiversim/CReceiverSim.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

const char* kHelp =
    "Usage: receiver-sim [options]\n"
    "\n"
    "A stand-in for a network-attached receiver. It answers discovery and connect on\n"
    "its command port, takes the host's settings, streams sample frames of noise,\n"
    "tones and one channel, and sends a power line and a GPS sentence every second.\n"
    "It binds only loopback addresses (127.0.0.0/8).\n"
    "\n"
    "Options:\n"
    "  --bind ADDR          address to bind (default 127.0.0.2)\n"
    "  --port N             command port (default 50505)\n"
    "  --model N            model id 0..37 in the status record (default 9; 0 and 1\n"
    "                       are first generation)\n"
    "  --name TEXT          device name, at most 9 characters (default SIM-A)\n"
    "  --seed N             noise seed (default 1)\n"
    "  --noise DBFS         noise level (default -70)\n"
    "  --tone HZ:DBFS       a tone at an offset from the centre; repeat for more\n"
    "                       (default one tone at 1000000:-20)\n"
    "  --channel HZ:WIDTH:DBFS  the channel block (default -2500000:2000000:-45)\n"
    "  --no-channel         no channel block\n"
    "  --fps N              frames per second (default by the host's update speed:\n"
    "                       40, 25, 10, 5, 2); 0 sends as fast as possible\n"
    "  --second-ms MS       real milliseconds per receiver second (default 1000)\n"
    "  --echo SECONDS       echo request interval, 0 for none (default 5)\n"
    "  --track LAT:LON:HEADING:KMH  the GPS track (default 48.1173:11.5167:45:36)\n"
    "  --no-preview         do not report idle capture after a connect\n"
    "  --help               show this text\n"
    "\n"
    "Console (standard input): drop [2|48], echo, error CODE, limit [152|153],\n"
    "rate N, disk TOTAL FREE, overload, journal, quit\n";

bool Number(const std::string& text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool Fields(const std::string& text, std::size_t count, double* out) {
    std::stringstream in(text);
    std::string item;
    std::size_t i = 0;
    for (; std::getline(in, item, ':'); ++i) {
        if (i >= count || !Number(item, out[i])) return false;
    }
    return i == count;
}

bool ParseArgs(int argc, char** argv, qrsim::SimOptions& o, bool& help) {
    bool tonesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string("\x01"); };
        double v[4] = {};
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--bind") {
            o.bindAddress = value();
        } else if (arg == "--port" && Fields(value(), 1, v) && v[0] >= 1 && v[0] <= 65535) {
            o.commandPort = static_cast<std::uint16_t>(v[0]);
        } else if (arg == "--model" && Fields(value(), 1, v) && v[0] >= 0 && v[0] <= 37) {
            o.productCatalog = static_cast<std::uint32_t>(v[0]);
        } else if (arg == "--name") {
            o.deviceName = value();
        } else if (arg == "--seed" && Fields(value(), 1, v) && v[0] >= 0) {
            o.seed = static_cast<std::uint32_t>(v[0]);
        } else if (arg == "--noise" && Fields(value(), 1, v)) {
            o.noiseDbfs = v[0];
        } else if (arg == "--tone" && Fields(value(), 2, v)) {
            if (!tonesGiven) o.tones.clear();
            tonesGiven = true;
            o.tones.push_back({v[0], v[1]});
        } else if (arg == "--channel" && Fields(value(), 3, v) && v[1] > 0) {
            o.channel = {v[0], v[1], v[2], true};
        } else if (arg == "--no-channel") {
            o.channel.enabled = false;
        } else if (arg == "--fps" && Fields(value(), 1, v) && v[0] >= 0) {
            o.fps = v[0];
        } else if (arg == "--second-ms" && Fields(value(), 1, v) && v[0] >= 1) {
            o.secondMs = v[0];
        } else if (arg == "--echo" && Fields(value(), 1, v) && v[0] >= 0) {
            o.echoIntervalSeconds = static_cast<int>(v[0]);
        } else if (arg == "--track" && Fields(value(), 4, v)) {
            o.track = {v[0], v[1], v[2], v[3]};
        } else if (arg == "--no-preview") {
            o.sendPreviewOnConnect = false;
        } else {
            std::fprintf(stderr, "receiver-sim: bad option or value '%s' (try --help)\n", arg.c_str());
            return false;
        }
    }
    return true;
}

void RunCommand(qrsim::CReceiverSim& sim, const std::string& line) {
    std::stringstream in(line);
    std::string word;
    in >> word;
    std::uint32_t a = 0, b = 0;
    if (word == "drop") {
        in >> a;
        sim.DropLink(a == 2 ? qr::CMD_DISCONNECT : qr::CMD_LINK_CLOSED);
    } else if (word == "echo") {
        sim.SendEchoRequest();
    } else if (word == "error" && in >> a) {
        sim.SendDeviceError(a);
    } else if (word == "limit") {
        in >> a;
        sim.SendRecordLimit(a == qr::RW_RECORD_LIMIT2 ? qr::RW_RECORD_LIMIT2 : qr::RW_RECORD_LIMIT);
    } else if (word == "rate" && in >> a) {
        sim.SendDataRate(a);
    } else if (word == "disk" && in >> a >> b) {
        sim.SetDisk(a, b);
        sim.SendDiskInfo();
    } else if (word == "overload") {
        sim.SendOverloadFrame();
    } else if (word == "journal") {
        for (const auto& e : sim.Journal()) {
            std::printf("cmd %u sub %u, %zu payload bytes\n", e.cmd, e.subId, e.payload.size());
        }
    } else if (word == "quit") {
        g_stop = 1;
    } else if (!word.empty()) {
        std::printf("unknown command: %s\n", word.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qrsim::SimOptions options;
    bool help = false;
    if (!ParseArgs(argc, argv, options, help)) return 2;
    if (help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    std::uint32_t address = 0;
    if (!qr::ParseIPv4(options.bindAddress, address) || (ntohl(address) >> 24) != 127) {
        std::fprintf(stderr, "receiver-sim: --bind must be a loopback address (127.x.x.x)\n");
        return 2;
    }

    qrsim::CReceiverSim sim(options);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "receiver-sim: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("receiver-sim: %s listening on %s:%u\n", options.deviceName.c_str(), options.bindAddress.c_str(),
                options.commandPort);
    std::fflush(stdout);
    bool console = true;
    std::string line;
    while (g_stop == 0) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (!console || ::poll(&p, 1, 100) <= 0) {
            if (!console) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (!std::getline(std::cin, line)) {
            console = false;  // standard input closed: run until a signal
            continue;
        }
        RunCommand(sim, line);
    }
    sim.Stop();
    return 0;
}
