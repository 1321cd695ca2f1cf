/*
 * Copies the link context and one snapshot of the device status into a plain FrameCommandState,
 * then maps a command id to enabled and checked flags from it. The kModeItems table gives the mode
 * commands, and a switch gives every other known command. First-generation mode items are compared
 * with the context's RecordPlayMode, and second-generation ones with the status's SystemMode. Each
 * query takes a fresh snapshot, so a menu and a toolbar updated together agree.
 */
#include "CommandState.h"

#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrContexts.h"
#include "ShellIds.h"

namespace qrex {
namespace {

constexpr std::uint32_t kPlayOnlyFirst = 26;
constexpr std::uint32_t kPlayOnlyLast = 37;
// A product catalog value of 2 or more counts as second generation. Only that enables RF event
// recording here.
constexpr std::uint32_t kFirstSecondGeneration = 2;

struct ModeItem {
    qrplat::UINT id;
    std::int32_t mode;  // RecordPlayMode (first generation) or SystemMode (second)
    bool second;
};
// Second-generation items carry their SystemMode number from 1 to 6. Number 6 is play, the only
// second-generation mode a play-only receiver may still choose.
constexpr ModeItem kModeItems[] = {
    {ID_MODE_CAPTURE, qr::MODE_CAPTURE, false}, {ID_MODE_PLAY, qr::MODE_PLAY, false},
    {ID_MODE_FULL_BAND, qr::MODE_FULLBAND, false}, {ID_MODE2_HF_NORMAL, 1, true},
    {ID_MODE2_HF_LOW_NOISE, 2, true},           {ID_MODE2_LF_NORMAL, 3, true},
    {ID_MODE2_LF_AM, 4, true},                  {ID_MODE2_FULL_BAND, 5, true},
    {ID_MODE2_PLAY, 6, true},
};

}  // namespace

bool IsPlayOnlyReceiver(std::uint32_t productCatalog) {
    return productCatalog >= kPlayOnlyFirst && productCatalog <= kPlayOnlyLast;
}

FrameCommandState CurrentCommandState(const qr::_QrCtrlCtx_t* ctx, const qr::CQuorelMFC& link) {
    FrameCommandState s;
    // Without a context, the default-constructed state is returned as it stands.
    if (ctx == nullptr) return s;
    // The device status is copied once, so that every status field below comes from the same
    // moment.
    const qr::DeviceStatus_t status = link.CopyDevStatus();
    s.linkState = ctx->LinkState.load();
    s.recordPlayMode = ctx->RecordPlayMode.load();
    s.systemMode = status.SystemMode;
    s.runState = status.RunState;
    s.productCatalog = status.ProductCatalog;
    s.recordPlayBack = status.RecordPlayBack;
    s.recordAgcEnb = status.RecordAGCEnb;
    return s;
}

bool CommandStateOf(qrplat::UINT id, const FrameCommandState& s, CCommandMap::UiState& ui) {
    const bool connected = s.linkState == qr::LINK_CONNECTED;
    const bool capture = s.recordPlayMode == qr::MODE_CAPTURE;
    const bool play = s.recordPlayMode == qr::MODE_PLAY;
    const bool second = s.productCatalog >= kFirstSecondGeneration;
    // The check mark is cleared first, so commands without a mark of their own never keep one from
    // an earlier query.
    ui.checked = false;
    for (const ModeItem& m : kModeItems) {
        if (m.id != id) continue;
        // With catalog 30, a play-only receiver, HF normal (mode 1) is disabled even when
        // connected. Play (mode 6) and every first-generation item depend on the link alone.
        ui.enabled = connected && !(m.second && m.mode != 6 && IsPlayOnlyReceiver(s.productCatalog));
        // A second-generation item is checked when SystemMode equals its number. A
        // first-generation item is checked when RecordPlayMode equals its mode.
        ui.checked = m.second ? s.systemMode == static_cast<std::uint32_t>(m.mode) : s.recordPlayMode == m.mode;
        return true;
    }
    switch (id) {
        case ID_CONNECT:
            ui.enabled = s.linkState == qr::LINK_OFF;
            return true;
        case ID_DISCONNECT:
            // Disconnect stays available while connecting and after the link was lost, not only
            // when connected.
            ui.enabled = s.linkState == qr::LINK_CONNECTING || connected || s.linkState == qr::LINK_LOST;
            return true;
        case ID_IP_COMBO:
        case ID_MODE_COMBO:
        case ID_TILE_HORIZONTAL:
            ui.enabled = true;
            return true;
        case ID_SETTING_RECORD:
            ui.enabled = connected && capture;
            return true;
        case ID_SETTING_PLAY:
            ui.enabled = connected && play;
            return true;
        case ID_SETTING_VIEWER:
        case ID_SETTING_SYSTEM:
        case ID_SETTING_GRAPH:
            ui.enabled = connected;
            return true;
        case ID_PRESET_SAVE:
        case ID_PRESET_LOAD:
            // Presets need capture mode with the receiver in preview, so a running recording
            // blocks them.
            ui.enabled = connected && capture && s.runState == qr::RUN_PREVIEW;
            return true;
        case ID_BACKUP:
            // Backup is refused only while playing, so it is allowed with play stopped or paused.
            ui.enabled = connected && play && s.runState != qr::RUN_PLAYING;
            return true;
        case ID_LOG_TO_EXCEL:
            ui.enabled = connected && play;
            return true;
        case ID_RECORD_SCHEDULER:
        case ID_RF_TRIGGER_RECORDING:
            ui.enabled = connected && capture;
            return true;
        case ID_RF_EVENT_RECORDING:
            ui.enabled = connected && capture && second;
            return true;
        case ID_SIMULTANEOUS:
            ui.enabled = connected && capture;
            ui.checked = s.recordPlayBack == 1;
            return true;
        case ID_AGC:
            ui.enabled = connected && capture;
            ui.checked = s.recordAgcEnb == 1;
            return true;
        // An unknown id leaves `enabled` untouched and returns false, so the caller can apply its
        // own rule.
        default:
            return false;
    }
}

}  // namespace qrex
