// The frame's side of the play bar and the play list: the file the play-folder dialog
// chose, Prev and Next, the play rate, and the system settings that every mode entry
// pushes first.
#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IControlBarPane.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "SettingKeys.h"
#include "ShellIds.h"

namespace qrex {
namespace {

// The slot is persisted before the command is queued. The value goes as 4 little-endian bytes, so
// 0x01020304 is sent as 04 03 02 01. The reply goes to the given handle.
void SendValue(CQuorelExApp& app, int slot, std::uint32_t cmd, std::uint32_t value, qrplat::WndHandle reply) {
    app.PersistSetting(slot);
    std::uint8_t bytes[4];
    qr::PutLE32(bytes, value);
    app.Link().QrAddCmd(cmd, qr::RW_REQUEST, sizeof bytes, bytes, reply);
}

}  // namespace

// The `on` helper adapts a WPARAM-only handler to the target's signature: it ignores LPARAM and
// always returns 0.
void CMainFrame::RegisterPlayBarMessages() {
    auto on = [this](qrplat::UINT msg, auto handler) {
        // The handler is copied into the stored function because the `on` parameter does not
        // outlive this call.
        m_pTarget->On(msg, [handler](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
            handler(w);
            return 0;
        });
    };
    on(WM_PLAY_FILE_SELECTED, [this](qrplat::WPARAM) { OnPlayFileSelected(); });
    on(WM_PLAY_PREV_FILE, [this](qrplat::WPARAM) { OnPlayPrevFile(); });
    on(WM_PLAY_NEXT_FILE, [this](qrplat::WPARAM) { OnPlayNextFile(); });
    on(WM_PLAY_RATE_CHANGED, [this](qrplat::WPARAM w) { OnPlayRateChanged(w); });
}

// With no control-bar pane, the play-file messages are ignored.
void CMainFrame::OnPlayFileSelected() {
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->PlayFileSelected();
}

void CMainFrame::OnPlayPrevFile() {
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->PlayPrevFile();
}

void CMainFrame::OnPlayNextFile() {
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->PlayNextFile();
}

// The spectrum axis is rebuilt from the play frequency and FFT point count, with keepData passed
// through as int. The power graph title then follows the play IQ rate.
void CMainFrame::OnPlayRateChanged(qrplat::WPARAM keepData) {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    ResetSpectrumAxis(m_App, s.PlayFreq, c.Fft.PointCnt, static_cast<int>(keepData));
    UpdatePowerGraphTitle(m_App, c.RecordPlayMode.load(), s.PlayIQRate);
}

// Each setting is persisted and sent from the current device status. Spectral inversion is forced
// to 0 in capture mode and otherwise takes the play file's value.
void CMainFrame::SendSystemSettings() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    SendValue(m_App, SLOT_SYSTEM_REF10MHZ, qr::CMD_SYSTEM_REF10MHZ, s.SystemRef10MHz, Handle());
    SendValue(m_App, SLOT_SYSTEM_TRIGGER, qr::CMD_SYSTEM_TRIGGER, s.SystemTrigger, Handle());
    SendValue(m_App, SLOT_VIEWER_RES_BW, qr::CMD_RES_BW, s.ViewerResBW, Handle());
    SendValue(m_App, SLOT_UPDATE_SPEED, qr::CMD_UPDATE_SPEED, s.UpdateSpeed, Handle());
    m_App.Link().SetSpectralInv(c.RecordPlayMode.load() == qr::MODE_CAPTURE ? 0 : static_cast<std::int32_t>(s.PlaySpectInv));
}

// This differs from SendSystemSettings only in the reference and trigger slots and commands. The
// resolution bandwidth and update speed use the same slots and commands in both.
void CMainFrame::SendSystemSettings2() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    SendValue(m_App, SLOT2_SYSTEM_REF10MHZ, qr::CMD2_SYSTEM_REF10MHZ, s.SystemRef10MHz, Handle());
    SendValue(m_App, SLOT2_SYSTEM_TRIG, qr::CMD2_SYSTEM_TRIGGER, s.SystemTrigger, Handle());
    SendValue(m_App, SLOT_VIEWER_RES_BW, qr::CMD_RES_BW, s.ViewerResBW, Handle());
    SendValue(m_App, SLOT_UPDATE_SPEED, qr::CMD_UPDATE_SPEED, s.UpdateSpeed, Handle());
    m_App.Link().SetSpectralInv(c.RecordPlayMode.load() == qr::MODE_CAPTURE ? 0 : static_cast<std::int32_t>(s.PlaySpectInv));
}

}  // namespace qrex
