// Writes a few recorded pairs into a folder, for demonstrations of the file utility:
//   qr-demo-pairs <folder>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "QrTestKit/QrTestIq.h"
#include "QrTestKit/QrTestProject.h"

namespace {
constexpr std::uint64_t kLongRecordingBytes = 2147483648ull;  // takes no disk: sparse
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder(argv[1]);
        std::filesystem::create_directories(folder);
        qrtest::QrWriteTestPair(folder, "rec_20240615_100503", 1250000, 433920000, 6, true);
        qrtest::QrWriteTestPair(folder, "rec_20240615_101210", 2500000, 98500000, 3, false);
        qrtest::QrWriteTestPair(folder, "rec_20240615_103000", 10000000, 2412000000u, 1, true);
        // A long 30 MHz recording, listed with its full size.
        qrtest::QrWriteTestProject(
            folder / "rec_20240616_080000.qpj",
            qrtest::QrTestProjectSpec::Canonical("rec_20240616_080000.iqq", 30000000, 2400000000u, true, 17));
        qrtest::QrWriteSparse(folder / "rec_20240616_080000.iqq", kLongRecordingBytes);
        std::printf("%s\n", folder.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qr-demo-pairs: %s\n", e.what());
        return 1;
    }
    return 0;
}
