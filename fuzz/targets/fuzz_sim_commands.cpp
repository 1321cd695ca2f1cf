// The receiver stand-in's handling of commands from anyone: paths, names and wildcards
// in them must never reach outside its drive folders. Each input gets a stand-in of its
// own over drives that hold one recorded pair; afterwards nothing may have appeared,
// gone or changed in the folders around the drives.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "FuzzEntry.h"
#include "FuzzInput.h"
#include "FuzzTempDir.h"
#include "Quorel2FileUtil/QrProjectFormat.h"
#include "QuorelMFC/QrProtocol.h"
#include "receiversim/CReceiverSim.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kHost = 0x0100007F;      // 127.0.0.1, network byte order
constexpr std::uint32_t kStranger = 0x0500007F;  // 127.0.0.5
constexpr std::uint16_t kHostPort = 50507;
constexpr std::uintmax_t kIqBytes = 64 * 1024;

// The drives sit two folders down, each folder around them with a file of its own.
fs::path Outer() { return FuzzTempDir() / "outer"; }
fs::path Inner() { return Outer() / "inner"; }
fs::path Drives() { return Inner() / "drives"; }

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

void PrepareDrives() {
    std::error_code ec;
    fs::remove_all(Drives(), ec);
    const fs::path d = Drives() / "D" / "rec";
    fs::create_directories(d);
    fs::create_directories(Drives() / "C");
    const std::string header = qr::QrFormatProjectHeader("pair.iqq", 1'250'000, 474'000'000, false) + "\r\n";
    std::u16string wide(header.begin(), header.end());
    std::string bytes = "\xFF\xFE";
    for (char16_t ch : wide) bytes += {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
    FuzzWriteFile(d / "pair.qpj", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    FuzzWriteFile(d / "pair.iqq", nullptr, 0);
    fs::resize_file(d / "pair.iqq", kIqBytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs::create_directories(Inner());
    FuzzWriteFile(Outer() / "keep", reinterpret_cast<const std::uint8_t*>("outer"), 5);
    FuzzWriteFile(Inner() / "keep", reinterpret_cast<const std::uint8_t*>("inner"), 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PrepareDrives();
    {
        qrsim::SimOptions options;
        options.drivesFolder = Drives().string();
        options.drives = {2, 3};
        options.recordIqRate = 1000;
        qrsim::CReceiverSim sim(options);
        FuzzInput in(data, size);
        std::array<std::uint8_t, qr::kQrPacketSize> datagram{};
        while (!in.Empty()) {
            const std::uint8_t from = in.Byte();
            const std::uint32_t cmd = in.Byte();
            std::uint32_t sub = in.Byte();
            sub |= static_cast<std::uint32_t>(in.Byte()) << 8;
            const auto piece = in.Piece();
            const auto body = piece.first(std::min(piece.size(), qr::kQrMaxPayload));
            qr::QrPutHeader(datagram.data(), cmd, sub, static_cast<std::uint32_t>(body.size()));
            std::copy(body.begin(), body.end(), datagram.begin() + qr::kQrHeaderSize);
            sim.HandleDatagram({datagram.data(), qr::kQrHeaderSize + body.size()}, (from & 1) ? kStranger : kHost,
                               kHostPort);
        }
    }  // the stand-in stops here: recordings end and copies are finished or cancelled
    const std::set<std::string> outer = {"inner", "keep"}, inner = {"drives", "keep"};
    if (Entries(FuzzTempDir()) != std::set<std::string>{"outer"} || Entries(Outer()) != outer ||
        Entries(Inner()) != inner) {
        std::abort();  // a command reached outside the drives
    }
    return 0;
}
