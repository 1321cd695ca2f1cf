// receiver-sim: runs the receiver stand-in on a loopback address until interrupted.
#include <arpa/inet.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "QuorelMFC/LinkConfig.h"
#include "receiversim/CReceiverSim.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

void PrintHelp() {
    std::puts(
        "Usage: receiver-sim [options]\n"
        "\n"
        "A stand-in for a network-attached receiver: answers discovery and connect\n"
        "on its command port. It binds only loopback addresses (127.0.0.0/8).\n"
        "\n"
        "Options:\n"
        "  --bind ADDR     address to bind (default 127.0.0.2)\n"
        "  --port N        command port (default 50505)\n"
        "  --model N       model id reported in the status record (default 9;\n"
        "                  0 and 1 are first generation)\n"
        "  --name TEXT     device name, at most 9 characters (default SIM-A)\n"
        "  --help          show this text");
}

bool ParseUnsigned(const char* text, unsigned long max, unsigned long& out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || v > max) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qrsim::SimOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        unsigned long value = 0;
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--bind" && hasValue) {
            options.bindAddress = argv[++i];
        } else if (arg == "--port" && hasValue && ParseUnsigned(argv[i + 1], 65535, value)) {
            options.commandPort = static_cast<std::uint16_t>(value);
            ++i;
        } else if (arg == "--model" && hasValue && ParseUnsigned(argv[i + 1], 37, value)) {
            options.productCatalog = static_cast<std::uint32_t>(value);
            ++i;
        } else if (arg == "--name" && hasValue) {
            options.deviceName = argv[++i];
        } else {
            std::fprintf(stderr, "receiver-sim: bad option '%s' (try --help)\n", arg.c_str());
            return 2;
        }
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
    std::printf("receiver-sim: %s listening on %s:%u\n", options.deviceName.c_str(),
                options.bindAddress.c_str(), options.commandPort);
    std::fflush(stdout);
    while (g_stop == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sim.Stop();
    return 0;
}
