/*
 * Shared sending steps of the bars. Values are packed little-endian into a zeroed four-byte buffer
 * and queued to the receiver link, either directly after persisting a settings slot or through the
 * application's send-and-persist. The mode-entry drive choice queues storage 0 and then drive D:
 * (3), updating the link's device status before each, and then hands the choice to the status bar
 * and the System page. The spectrum reset acts on graph 0 only once that graph has been created.
 */
#include "BarCommands.h"

#include "BarIds.h"
#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "ISettingPages.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"

namespace qrex::bars {
namespace {

constexpr int kStatusDrivePane = 5;
constexpr int kSpectrumGraph = 0;
constexpr int kHiddenTextId = 10;

// A width of 2 writes 16 bits; any other width writes all 4 bytes, of which only the first `bytes`
// are sent.
void Put(std::uint8_t* out, std::uint32_t value, std::size_t bytes) {
    if (bytes == 2) {
        qr::PutLE16(out, static_cast<std::uint16_t>(value));
    } else {
        qr::PutLE32(out, value);
    }
}

}  // namespace

QByteArray Utf16Payload(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // Low byte first: 'A' (0x0041) becomes 41 00, so three letters give six bytes.
    for (QChar ch : text) {
        bytes.append(static_cast<char>(ch.unicode() & 0xFF));
        bytes.append(static_cast<char>(ch.unicode() >> 8));
    }
    return bytes;
}

void StoreAndSend(CQuorelExApp& app, int slot, std::uint32_t cmd, std::uint32_t value, std::size_t bytes,
                  qrplat::WndHandle reply) {
    app.PersistSetting(slot);
    std::uint8_t data[4] = {};
    Put(data, value, bytes);
    app.Link().QrAddCmd(cmd, qr::RW_REQUEST, bytes, data, reply);
}

unsigned SendValue(CQuorelExApp& app, std::uint32_t cmd, std::uint32_t value, std::size_t bytes,
                   qrplat::WndHandle reply) {
    std::uint8_t data[4] = {};
    Put(data, value, bytes);
    return app.SendCmdAndPersist(cmd, qr::RW_REQUEST, bytes, data, reply);
}

unsigned SendEmpty(CQuorelExApp& app, std::uint32_t cmd, qrplat::WndHandle reply) {
    return app.SendCmdAndPersist(cmd, qr::RW_REQUEST, 0, nullptr, reply);
}

void ChooseModeEntryDrive(CQuorelExApp& app, qrplat::WndHandle reply) {
    std::uint8_t data[4];
    app.Link().SetDevStatusField(&qr::DeviceStatus_t::RecordStorage, 0);
    qr::PutLE32(data, 0);
    app.Link().QrAddCmd(qr::CMD_STORAGE, qr::RW_REQUEST, sizeof data, data, reply);
    app.Link().SetDevStatusField(&qr::DeviceStatus_t::RecordDrive, kModeEntryDrive);
    qr::PutLE32(data, kModeEntryDrive);
    app.Link().QrAddCmd(qr::CMD_RECORD_DRIVE, qr::RW_REQUEST, sizeof data, data, reply);
    CMainFrame* frame = app.MainFrame();
    // Both commands are already queued when there is no frame; only the display steps are skipped.
    if (frame == nullptr) return;
    frame->SetStatusPane(kStatusDrivePane, static_cast<int>(kModeEntryDrive));
    // The System page shows the choice and sends the storage once more, after the drive,
    // with itself as the reply window: the receiver's drive list then reaches the page.
    if (frame->SettingPages() != nullptr) frame->SettingPages()->ChooseStorage(0, static_cast<int>(kModeEntryDrive));
}

void ResetSpectrumInput(CQuorelExApp& app) {
    if (app.m_bGraphCreated[kSpectrumGraph] != 1) return;
    app.Graph().SetCustomTextVisible(kSpectrumGraph, kHiddenTextId, dravin::kGraphFalse);
    app.Graph().InputUpdate(kSpectrumGraph, 1, 1, 0, 1, 1, 0);
}

}  // namespace qrex::bars
