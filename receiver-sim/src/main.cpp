// receiver-sim: runs the receiver stand-in on a loopback address until interrupted.
// Lines typed on standard input make it do what a receiver does on its own.
#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "CSimConsoleLines.h"
#include "SimProcess.h"
#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrProtocol.h"
#include "receiversim/CReceiverSim.h"

namespace {

// Set by the signal handler or the console's quit; the main loop checks it at least every 100 ms
// and then stops the receiver.
volatile std::sig_atomic_t g_stop = 0;

// Only stores the flag, which is all a signal handler may do with a sig_atomic_t.
void OnSignal(int) { g_stop = 1; }

// Printed by --help only after all options have parsed, so a bad option still ends with exit code
// 2.
const char* kHelp =
    "Usage: receiver-sim [options]\n"
    "\n"
    "A stand-in for a network-attached receiver. It answers discovery and connect on\n"
    "its command port, takes the host's settings, streams sample frames of noise,\n"
    "tones and one channel, and sends a power line and a GPS sentence every second.\n"
    "It records to and plays from drive folders of its own (D:\\ is DIR/D) and lists,\n"
    "copies, renames and deletes the recordings there. Every command it receives is\n"
    "logged on standard output with what it answered. It binds only loopback\n"
    "addresses (127.0.0.0/8).\n"
    "\n"
    "Options:\n"
    "  --bind ADDR          address to bind (default 127.0.0.2)\n"
    "  --port N             command port (default 50505)\n"
    "  --model N            model id 0..37 in the status record (default 9; 0 and 1\n"
    "                       are first generation)\n"
    "  --gen 1|2            first (model 0) or second generation (model 9)\n"
    "  --name TEXT          device name, at most 9 characters (default SIM-A)\n"
    "  --sw A.B.C.D         software version (default 2.2.1.0)\n"
    "  --hw A.B.C.D         hardware version (default 1.0.0.0)\n"
    "  --hw-rev N           hardware revision index (default 1)\n"
    "  --pump A.B.C.D       pump version; B from 2 on means 56 MHz full-band tiles\n"
    "                       (default 2.1.1.2)\n"
    "  --dsp A.B.C.D        DSP version (default 1.1.0.2)\n"
    "  --lock               report the receiver as locked by another host\n"
    "  --noise-generator    report a noise generator for playback (options bit 0)\n"
    "  --seed N             noise seed (default 1)\n"
    "  --noise DBFS         noise level (default -70)\n"
    "  --tone HZ:DBFS       a tone at an offset from the centre; repeat for more\n"
    "                       (default one tone at 1000000:-20)\n"
    "  --channel HZ:WIDTH:DBFS  the channel block (default -2500000:2000000:-45)\n"
    "  --no-channel         no channel block\n"
    "  --fps N              frames per second (default by the host's update speed:\n"
    "                       40, 25, 10, 5, 2); 0 sends as fast as possible\n"
    "  --second-ms MS       real milliseconds per receiver second (default 1000)\n"
    "  --copy-pace MB       copy speed to another drive, MB per receiver second (0: full)\n"
    "  --echo SECONDS       echo request interval, 0 for none (default 5)\n"
    "  --track LAT:LON:HEADING:KMH  the GPS track (default 48.1173:11.5167:45:36)\n"
    "  --no-preview         do not report idle capture after a connect\n"
    "  --drives DIR         drives folder, one subfolder per drive letter (created,\n"
    "                       with C and D); default: a scratch folder removed at exit\n"
    "  --disk TOTAL:FREE    disk sizes in GB for every drive (default: the real ones)\n"
    "  --limits WARN:STOP   free MB below which a recording is warned (default\n"
    "                       1024:256)\n"
    "  --record-iq-rate HZ  IQ samples per second written to recordings (default:\n"
    "                       the rate the receiver records at)\n"
    "  --ring-units N       black-box ring units (default 10)\n"
    "  --malformed          names without terminators, counts beyond their records\n"
    "  --quiet              no log lines\n"
    "  --help               show this text\n"
    "\n"
    "Console (standard input): drop [2|48], echo, error CODE, limit [152|153],\n"
    "rate N, disk TOTAL FREE, overload, trigger, bbend, storage, fail CMD,\n"
    "lose CMD (the next answer to that command never leaves),\n"
    "fix on|off, malformed on|off, silent on|off (nothing more goes out, not even\n"
    "a drop message, as when the receiver loses power), hold on|off (commands wait\n"
    "unhandled and unanswered, as on a busy receiver; off handles them in their\n"
    "order), journal, quit\n";

// The whole text must be one number: "12abc" and "" both fail, because from_chars has to consume
// every character.
bool Number(const std::string& text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Splits on ':' and needs exactly count numbers: "1:2" passes for count 2, but fails for count 1
// on the second item and for count 3 on the final length check. An empty item such as the middle
// of "1::2" fails in Number.
bool Fields(const std::string& text, std::size_t count, double* out) {
    std::stringstream in(text);
    std::string item;
    std::size_t i = 0;
    for (; std::getline(in, item, ':'); ++i) {
        if (i >= count || !Number(item, out[i])) return false;
    }
    return i == count;
}

// "A.B.C.D" with each number 0..255.
bool Version(const std::string& text, std::array<std::uint8_t, 4>& out) {
    std::stringstream in(text);
    std::string item;
    std::size_t i = 0;
    for (; std::getline(in, item, '.'); ++i) {
        unsigned v = 0;
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
        if (i >= out.size() || item.empty() || ec != std::errc() || end != item.data() + item.size() || v > 255) {
            return false;
        }
        out[i] = static_cast<std::uint8_t>(v);
    }
    return i == out.size();
}

// Returns false so callers can end with return Bad(arg); the message names the option, not the
// value that failed.
bool Bad(const std::string& arg) {
    std::fprintf(stderr, "receiver-sim: bad option or value '%s' (try --help)\n", arg.c_str());
    return false;
}

// One line per event, with the wall-clock time it happened.
void PrintLine(std::string_view text) {
    // The time is local and the milliseconds come from the same instant, e.g. 14:03:07.042
    // followed by the event text.
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    std::printf("%s.%03d %.*s\n", stamp, static_cast<int>(ms), static_cast<int>(text.size()), text.data());
    // Flushed at once so lines appear in order even when standard output is a pipe.
    std::fflush(stdout);
}

// Parses left to right, so a later --model or --gen overrides an earlier one. Every option that
// takes a value reads it inside its condition; if the value fails its check, the chain falls to
// the final else and the option is reported as bad.
bool ParseArgs(int argc, char** argv, qrsim::SimOptions& o, bool& help, bool& quiet) {
    bool tonesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances i past the value so it is never read as an option; with nothing left it yields
        // a one-byte sentinel that no numeric or version check accepts.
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
        } else if (arg == "--sw" && Version(value(), o.swVersion)) {
        } else if (arg == "--hw" && Version(value(), o.hwVersion)) {
        } else if (arg == "--pump" && Version(value(), o.pumpVersion)) {
        } else if (arg == "--dsp" && Version(value(), o.dspVersion)) {
        } else if (arg == "--hw-rev" && Fields(value(), 1, v) && v[0] >= 0 && v[0] <= 255) {
            o.hwRevision = static_cast<std::uint32_t>(v[0]);
        } else if (arg == "--lock") {
            o.locked = true;
        } else if (arg == "--noise-generator") {
            o.noiseGenerator = true;
        } else if (arg == "--seed" && Fields(value(), 1, v) && v[0] >= 0) {
            o.seed = static_cast<std::uint32_t>(v[0]);
        } else if (arg == "--noise" && Fields(value(), 1, v)) {
            o.noiseDbfs = v[0];
        } else if (arg == "--tone" && Fields(value(), 2, v)) {
            // The first --tone replaces the default tone list, later ones add to it: "--tone
            // 5000:-30 --tone 9000:-40" leaves two tones.
            if (!tonesGiven) o.tones.clear();
            tonesGiven = true;
            o.tones.push_back({v[0], v[1]});
        } else if (arg == "--channel" && Fields(value(), 3, v) && v[1] > 0) {
            o.channel = {v[0], v[1], v[2], true};
        } else if (arg == "--no-channel") {
            o.channel.enabled = false;
        } else if (arg == "--fps" && Fields(value(), 1, v) && v[0] >= 0) {
            o.fps = v[0];
        } else if (arg == "--copy-pace" && Fields(value(), 1, v) && v[0] >= 0) {
            o.copyMBPerSecond = v[0];
        } else if (arg == "--second-ms" && Fields(value(), 1, v) && v[0] >= 1) {
            o.secondMs = v[0];
        } else if (arg == "--echo" && Fields(value(), 1, v) && v[0] >= 0) {
            o.echoIntervalSeconds = static_cast<int>(v[0]);
        } else if (arg == "--track" && Fields(value(), 4, v)) {
            o.track = {v[0], v[1], v[2], v[3]};
        } else if (arg == "--no-preview") {
            o.sendPreviewOnConnect = false;
        } else if (arg == "--gen" && Fields(value(), 1, v) && (v[0] == 1 || v[0] == 2)) {
            // Generation 1 selects model 0 and generation 2 model 9, the same ids --model takes.
            o.productCatalog = v[0] == 1 ? 0 : 9;
        } else if (arg == "--drives") {
            o.drivesFolder = value();
            // The folder path has no check of its own, so the missing-value sentinel is refused
            // explicitly.
            if (o.drivesFolder == "\x01") return Bad(arg);
        } else if (arg == "--disk" && Fields(value(), 2, v) && v[0] >= 1 && v[1] >= 0 && v[1] <= v[0]) {
            o.diskTotalGB = static_cast<std::uint32_t>(v[0]);
            o.diskFreeGB = static_cast<std::uint32_t>(v[1]);
        } else if (arg == "--limits" && Fields(value(), 2, v) && v[0] >= 0 && v[1] >= 0) {
            o.limitWarnMB = static_cast<std::uint32_t>(v[0]);
            o.limitStopMB = static_cast<std::uint32_t>(v[1]);
        } else if (arg == "--record-iq-rate" && Fields(value(), 1, v) && v[0] >= 1 && v[0] <= 200e6) {
            o.recordIqRate = static_cast<std::uint32_t>(v[0]);
        } else if (arg == "--ring-units" && Fields(value(), 1, v) && v[0] >= 1 && v[0] <= 9999) {
            o.blackBoxUnits = static_cast<std::uint32_t>(v[0]);
        } else if (arg == "--malformed") {
            o.malformed = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            return Bad(arg);
        }
    }
    return true;
}

// A command whose argument does not parse, such as "error" with no code, falls through to the
// unknown-command message. An empty line prints nothing.
void RunCommand(qrsim::CReceiverSim& sim, const std::string& line) {
    std::stringstream in(line);
    std::string word;
    in >> word;
    std::uint32_t a = 0, b = 0;
    if (word == "drop") {
        in >> a;
        // Only "drop 2" sends a disconnect; "drop", "drop 48" or any other number closes the link
        // with CMD_LINK_CLOSED.
        sim.DropLink(a == 2 ? qr::CMD_DISCONNECT : qr::CMD_LINK_CLOSED);
    } else if (word == "echo") {
        sim.SendEchoRequest();
    } else if (word == "error" && in >> a) {
        sim.SendDeviceError(a);
    } else if (word == "limit") {
        in >> a;
        // Any value other than RW_RECORD_LIMIT2, or none at all, sends the first limit.
        sim.SendRecordLimit(a == qr::RW_RECORD_LIMIT2 ? qr::RW_RECORD_LIMIT2 : qr::RW_RECORD_LIMIT);
    } else if (word == "rate" && in >> a) {
        sim.SendDataRate(a);
    } else if (word == "disk" && in >> a >> b) {
        sim.SetDisk(a, b);
        sim.SendDiskInfo();
    } else if (word == "overload") {
        sim.SendOverloadFrame();
    } else if (word == "trigger") {
        sim.SendEventTriggerPort();
    } else if (word == "bbend") {
        sim.SendBlackBoxEventEnd();
    } else if (word == "storage") {
        sim.SendStorageChanged();
    } else if (word == "fail" && in >> a) {
        sim.InjectFailure(a);
    } else if (word == "lose" && in >> a) {
        sim.LoseNextAnswer(a);
    } else if (word == "fix" && in >> word) {
        // Only the word "on" switches these on; any other word switches them off.
        sim.SetGpsFix(word == "on");
    } else if (word == "silent" && in >> word) {
        sim.SetSilent(word == "on");
    } else if (word == "hold" && in >> word) {
        sim.HoldCommands(word == "on");
    } else if (word == "malformed" && in >> word) {
        sim.SetMalformed(word == "on");
    } else if (word == "journal") {
        for (const auto& e : sim.Journal()) {
            std::printf("cmd %u sub %u, %zu payload bytes\n", e.cmd, e.subId, e.payload.size());
        }
    } else if (word == "quit") {
        // Lets the main loop end as a signal would, so Stop still runs.
        g_stop = 1;
    } else if (!word.empty()) {
        std::printf("unknown command: %s\n", word.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a descriptor: with standard input closed there is no console.
    bool console = true;
    if (!qrsim::KeepStandardDescriptors(console)) return 1;
    qrsim::SimOptions options;
    bool help = false, quiet = false;
    // Exit code 2 for bad options and bad bind addresses, 1 when setup or start fails.
    if (!ParseArgs(argc, argv, options, help, quiet)) return 2;
    if (!quiet) options.log = PrintLine;
    // Help is handled only after parsing, so --quiet and every other option are still checked
    // first.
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
    // The stand-in's threads leave the stop signals to this one, whose console read they end.
    qrsim::HoldStopSignals();
    // Start runs with the stop signals held, so its threads never take them; they are caught only
    // afterwards, on this thread.
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "receiver-sim: %s\n", error.c_str());
        return 1;
    }
    qrsim::CatchStopSignals(OnSignal);
    qrsim::CSimConsoleLines lines(STDIN_FILENO);
    // Polls with a 100 ms timeout so a signal or quit is noticed even while no line arrives.
    while (g_stop == 0) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // Without a console this thread sleeps in 100 ms steps and only watches g_stop.
        if (!console || ::poll(&p, 1, 100) <= 0) {
            if (!console) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        // Standard input ended: run until a signal.
        console = lines.Read([&sim](const std::string& line) { RunCommand(sim, line); });
    }
    // Reached on every normal stop, whether from a signal or the quit command.
    sim.Stop();
    return 0;
}
