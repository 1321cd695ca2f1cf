// The received-packet dispatcher fed whole datagrams, in every link state, generation
// and operating mode, with and without play logs of some length, as they would come
// from the connected receiver or from anyone else. Nothing is sent: the link has no
// command socket, and its windows are null.
#include <cstdint>

#include "FuzzEntry.h"
#include "FuzzInput.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/LinkConfig.h"

namespace {

constexpr std::uint32_t kDevice = 0x0200007F;  // 127.0.0.2 in network byte order
constexpr std::uint32_t kStranger = 0x0300007F;
constexpr std::int32_t kStates[] = {qr::LINK_OFF, qr::LINK_CONNECTING, qr::LINK_CONNECTED, qr::LINK_LOST};
constexpr std::int32_t kModes[] = {qr::MODE_PLAY, qr::MODE_CAPTURE, qr::MODE_FULLBAND, 2};
constexpr std::uint32_t kModels[] = {0, 1, 2, 9};

qr::CQuorelMFC* g_link = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qr::LinkConfig config;
    config.broadcastAddress = "127.255.255.255";
    config.unicastDiscovery = {};
    g_link = new qr::CQuorelMFC(config);  // lives as long as the process
    g_link->SetErrorSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    qr::CQuorelMFC& link = *g_link;
    qr::_QrCtrlCtx_t& c = *link.GetQrCCPtr();
    const std::uint8_t setup = in.Byte();
    const std::uint8_t logs = in.Byte();
    c.LinkState.store(kStates[setup & 3]);
    c.RecordPlayMode.store(kModes[(setup >> 2) & 3]);
    const std::uint8_t seconds = in.Byte();  // may be larger than the logs below
    link.EditDevStatus([&](qr::DeviceStatus_t& s) {
        s.ProductCatalog = kModels[(setup >> 4) & 3];
        s.SystemMode = (setup & 0x40) ? 7 : 1;
        s.PlayRepeat[0] = seconds;
    });
    c.DeviceIP.store(kDevice);
    c.PlayListCount.store(setup >> 7 ? 3 : 0);
    c.PlayContinuous.store(1);
    link.SetRFTriggerWindowHandle(qrplat::kNullWnd);
    if (logs & 0x80) {
        link.AllocPlayPowerGPSLogBuffer(logs & 0x7F);
    } else {
        link.FreePlayPowerGPSLogBuffer();
    }
    if (setup & 0x08) link.QrExtensionFullBandSpectrumAlloc(logs & 0x3F);
    while (!in.Empty()) {
        const bool fromDevice = (in.Byte() & 1) == 0;
        const auto datagram = in.Piece();
        link.DispatchDatagram(datagram, fromDevice ? kDevice : kStranger);
    }
    return 0;
}
