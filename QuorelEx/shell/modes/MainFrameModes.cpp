// Switching the operating mode: capture, play and full band on first-generation
// receivers, the six system modes on second-generation ones. A switch tells the
// receiver, shows the bar of the mode and lets it push its settings, and puts the
// graphs into the mode's state.
#include <iterator>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IControlBarPane.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "SettingKeys.h"
#include "ShellIds.h"
#include "modes/CommandState.h"
#include "panels/CDumpSpectrumDialog.h"
#include "toolbar/CSelectModeComboBox.h"
#include "toolbar/CToolBarMain.h"
#include "views/CSpectrumView.h"

namespace qrex {
namespace {

// The resolution-bandwidth value meaning that none is saved. RestoreResBW skips it, and
// GiveBackResBW accepts only 0 to 3 below it.
constexpr std::int32_t kNoSavedResBW = 4;
// The resolution-bandwidth index forced for as long as full band is on.
constexpr std::int32_t kFullBandResBW = 3;
constexpr std::int32_t kPowerGraphSeconds = 1000;
constexpr std::int32_t kPowerGraph = 1;
// Mark 1 on the power graph (index 1); the mark is passed -1 to show it and 0 to hide it.
constexpr std::int32_t kPlayPositionMark = 1;
constexpr std::int32_t kMarkShown = -1;
constexpr std::int32_t kMarkHidden = 0;
// System modes 1 to 4 are capture variants, 5 is full band and 6 is play. SetMode2 accepts nothing
// outside 1 to 6.
constexpr std::uint32_t kSystemModeFirst = 1;
constexpr std::uint32_t kSystemModeLastCapture = 4;
constexpr std::uint32_t kSystemModeFullBand = 5;
constexpr std::uint32_t kSystemModePlay = 6;
// The record range is cast to 16 bits and sent as two bytes.
constexpr int kRangeBytes = 2;

// Index i holds the command for system mode i + 1, and RegisterModeCommands relies on this order.
constexpr UINT kSystemModeCommands[] = {ID_MODE2_HF_NORMAL, ID_MODE2_HF_LOW_NOISE, ID_MODE2_LF_NORMAL,
                                        ID_MODE2_LF_AM,     ID_MODE2_FULL_BAND,    ID_MODE2_PLAY};

// Into capture or full band: out of play, after a stopped recording, or the first mode
// after a connect. The receiver tells its idle capture by one record-end report only,
// and one lost datagram would leave the views without frames for good; the switch takes
// that state itself, as Stop takes the stopped state. A running recording stays: it is
// the receiver's.
void EnterIdleRunState(qr::CQuorelMFC& link) {
    // The change is made inside EditDevStatus, so it applies to the link's status copy. States not
    // listed keep their value.
    link.EditDevStatus([](qr::DeviceStatus_t& s) {
        switch (s.RunState) {
            case qr::RUN_UNKNOWN:
            case qr::RUN_RECORD_STOPPED:
            case qr::RUN_PLAYING:
            case qr::RUN_PLAY_STOPPED:
            case qr::RUN_PAUSED:
            case qr::RUN_FILE_OPENED:
                s.RunState = qr::RUN_PREVIEW;
                break;
            default:
                break;
        }
    });
}

}  // namespace

// ------------------------------------------------------------------ helpers

void CMainFrame::SendModeValue(std::uint32_t cmd, std::uint32_t value, int bytes) {
    // The value is packed into four bytes, and the first `bytes` of them go to the link with the
    // frame's handle as the reply target.
    std::uint8_t payload[4];
    qr::PutLE32(payload, value);
    m_App.Link().QrAddCmd(cmd, qr::RW_REQUEST, static_cast<std::size_t>(bytes), payload, Handle());
}

void CMainFrame::StoreAndSend(int slot, std::uint32_t cmd, std::uint32_t value, int bytes) {
    // The slot's stored value is persisted, then `value` is sent. Callers set the status field
    // beforehand so that the two agree.
    m_App.PersistSetting(slot);
    SendModeValue(cmd, value, bytes);
}

void CMainFrame::RestoreResBW(int saved) {
    // When nothing was saved, the receiver keeps its current index.
    if (saved == kNoSavedResBW) return;
    const qr::DeviceStatus_t s =
        m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::ViewerResBW, static_cast<std::uint32_t>(saved));
    // The value sent is the one read back from the updated status.
    StoreAndSend(SLOT_VIEWER_RES_BW, qr::CMD_RES_BW, s.ViewerResBW);
    m_App.Link().UI_MFC_ResBW(saved);
}

void CMainFrame::EnterFullBandResBW(int& saved) {
    // Entered again while on (a connect applying the stored mode, the menu twice): the
    // full-band index itself must not replace the one to restore.
    if (m_pFullBandSavedResBW != &saved) {
        saved = static_cast<int>(m_App.Link().CopyDevStatus().ViewerResBW);
        // Kept in the store before the full-band index takes the user's slot, so that
        // no end of this run can leave the store with the full-band index alone.
        m_App.Profile().WriteProfileInt(m_App.ReceiverSection(), QString::fromLatin1(kEntrySavedResBW), saved);
    }
    // Pointing at the generation's own saved variable marks full band as entered. Leave and
    // Release act only while it is set.
    m_pFullBandSavedResBW = &saved;
    // The full-band index 3 then replaces the user's index in the status, the store, the receiver
    // and the setting UI.
    const qr::DeviceStatus_t s = m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::ViewerResBW, kFullBandResBW);
    StoreAndSend(SLOT_VIEWER_RES_BW, qr::CMD_RES_BW, s.ViewerResBW);
    m_App.Link().UI_MFC_ResBW(kFullBandResBW);
}

void CMainFrame::LeaveFullBandResBW() {
    // Outside full band there is nothing to restore.
    if (m_pFullBandSavedResBW == nullptr) return;
    const int saved = *m_pFullBandSavedResBW;
    // The pointer is cleared before restoring, so a later Leave or Release does nothing until full
    // band is entered again.
    m_pFullBandSavedResBW = nullptr;
    RestoreResBW(saved);
    // Once the receiver has the user's index back, the copy kept in the profile is no longer
    // needed.
    DropKeptResBW();
}

void CMainFrame::ReleaseFullBandResBW() {
    // Like LeaveFullBandResBW, except that nothing is sent to the receiver.
    if (m_pFullBandSavedResBW == nullptr) return;
    const int saved = *m_pFullBandSavedResBW;
    m_pFullBandSavedResBW = nullptr;
    // The receiver is being left: nothing goes to it. The next connect, of this run or
    // the next, finds the user's index in the store and saves it again if full band
    // is still the stored mode.
    GiveBackResBW(saved);
}

void CMainFrame::GiveBackResBW(int saved) {
    // Only indexes 0 to 3 are given back. A stored 2 sets ViewerResBW to 2 and persists it, while
    // 4 or any other value only drops the kept entry.
    if (saved >= 0 && saved < kNoSavedResBW) {
        m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::ViewerResBW, static_cast<std::uint32_t>(saved));
        m_App.PersistSetting(SLOT_VIEWER_RES_BW);
        m_App.Link().UI_MFC_ResBW(saved);
        RefreshSettingPages();
    }
    // The kept entry is removed whatever the value was.
    DropKeptResBW();
}

void CMainFrame::DropKeptResBW() {
    m_App.Profile().RemoveEntry(m_App.ReceiverSection(), QString::fromLatin1(kEntrySavedResBW));
}

void CMainFrame::TakeLeftOverResBW() {
    const QString section = m_App.ReceiverSection();
    const QString entry = QString::fromLatin1(kEntrySavedResBW);
    // Without a kept entry there is nothing to repair.
    if (!m_App.Profile().HasEntry(section, entry)) return;
    // The last run ended in full band without a handler: the store still holds the
    // full-band index as the user's. It gets the user's back, as a clean end gives it.
    GiveBackResBW(static_cast<int>(m_App.Profile().GetProfileInt(section, entry, kNoSavedResBW)));
}

void CMainFrame::SetAverageFromContext() {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    // The averaging asked for last, which the link may not have taken yet (no frame came
    // since, as in play without a file): asking again for the active one would undo it.
    m_App.Link().SetAverageType(c.AvrTypeReq.load(), c.AvrCntReq.load());
}

void CMainFrame::HidePlayDialogs() {
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->HidePlayDialogs();
}

void CMainFrame::EnterFullBandView(SlotCommand playback, SlotCommand agc) {
    // Full band turns simultaneous playback and AGC off, each only if it is 1. Each change is
    // stored and sent with the slot and command of the caller's generation.
    qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    if (s.RecordPlayBack == 1) {
        s = m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::RecordPlayBack, 0);
        StoreAndSend(playback.slot, playback.cmd, 0);
    }
    if (s.RecordAGCEnb == 1) {
        s = m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, 0);
        StoreAndSend(agc.slot, agc.cmd, 0);
        // The pre-amp text is redrawn for AGC off with the receiver's current pre-amp.
        UpdatePreAmpText(m_App, 0, static_cast<int>(s.RecordPreAmp));
    }
    HidePlayDialogs();
    RefreshSettingPages();
    ShowPowerMark(false);
    // The full-band axis follows the record bandwidth from the status as updated above.
    SetFullBandAxis(m_App, static_cast<std::int32_t>(s.RecordBW));
    ClearAllGraphs(m_App);
}

void CMainFrame::ShowPowerMark(bool shown) {
    SetPowerGraphLength(m_App, kPowerGraphSeconds);
    // The graph length is set in any case, but the mark is set only once graph 1 exists.
    if (m_App.m_bGraphCreated[kPowerGraph] == 1)
        m_App.Graph().SetMarkVisible(kPowerGraph, kPlayPositionMark, shown ? kMarkShown : kMarkHidden);
}

void CMainFrame::ResetGraphsFor(std::int32_t mode) {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    // Play sets the spectrum axis from the play frequency, and capture from the record frequency.
    ResetSpectrumAxis(m_App, mode == qr::MODE_PLAY ? s.PlayFreq : s.RecordFreq, c.Fft.PointCnt, 0);
    UpdatePowerGraphTitle(m_App, mode, s.PlayIQRate);
    ClearAllGraphs(m_App);
    // The link's full-band spectrum data is freed as well, since capture and play do not use it.
    m_App.Link().QrExtensionFullBandSpectrumFree();
}

void CMainFrame::RefreshPanelCopy() {
    QWidget* view = nullptr;
    // The panel's status copy is refreshed only when a spectrum view exists, which GetSpectrumView
    // reports with 1.
    if (GetSpectrumView(m_App, &view) != 1) return;
    if (auto* spectrum = qobject_cast<CSpectrumView*>(view)) spectrum->Panel().m_DevStatus = m_App.Link().CopyDevStatus();
}

// ------------------------------------------------------------------ commands

void CMainFrame::RegisterModeCommands() {
    auto table = [this](UINT id) {
        return [this, id](CCommandMap::UiState& ui) {
            CommandStateOf(id, CurrentCommandState(m_App.m_pCtrlCtx, m_App.Link()), ui);
        };
    };
    m_Commands.On(ID_MODE_CAPTURE, [this] { OnCaptureMode(); }, table(ID_MODE_CAPTURE));
    m_Commands.On(ID_MODE_PLAY, [this] { OnPlayMode(); }, table(ID_MODE_PLAY));
    m_Commands.On(ID_MODE_FULL_BAND, [this] { OnFullBandMode(); }, table(ID_MODE_FULL_BAND));
    for (std::size_t i = 0; i < std::size(kSystemModeCommands); ++i) {
        const UINT id = kSystemModeCommands[i];
        // Index 0 maps to system mode 1, so ID_MODE2_PLAY at index 5 gives mode 6.
        const int mode = static_cast<int>(i) + 1;
        m_Commands.On(id, [this, mode] { OnSystemMode(mode); }, table(id));
    }
    m_Commands.On(ID_MODE_COMBO, [this] { OnModeCombo(); }, table(ID_MODE_COMBO));
    // The combo syncs are posted messages, so the combo follows the mode only after the command
    // handler has returned.
    m_pTarget->On(WM_SYNC_MODE_COMBO, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnSyncModeCombo();
        return 0;
    });
    m_pTarget->On(WM_SYNC_MODE_COMBO2, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnSyncModeCombo2();
        return 0;
    });
    // The menu commands go into the same m_Commands map after the mode commands.
    RegisterMenuCommands();
}

void CMainFrame::OnFirstGenerationMode(std::int32_t mode) {
    m_App.m_pCtrlCtx->RecordPlayMode = mode;
    // The mode is stored and sent here, and SetMode sends it again in each of its branches.
    StoreAndSend(SLOT_RECORD_PLAY_MODE, qr::CMD_RECORD_PLAY_MODE, static_cast<std::uint32_t>(mode));
    SetMode(mode);
    qrplat::PostMessage(Handle(), WM_SYNC_MODE_COMBO, 0, 0);
}

void CMainFrame::OnCaptureMode() { OnFirstGenerationMode(qr::MODE_CAPTURE); }
void CMainFrame::OnPlayMode() { OnFirstGenerationMode(qr::MODE_PLAY); }
void CMainFrame::OnFullBandMode() { OnFirstGenerationMode(qr::MODE_FULLBAND); }

void CMainFrame::OnSystemMode(int systemMode) {
    // The system mode is sent here before SetMode2 stores it and sends it once more.
    SendModeValue(qr::CMD_SYSTEM_MODE, static_cast<std::uint32_t>(systemMode));
    SetMode2(systemMode);
    qrplat::PostMessage(Handle(), WM_SYNC_MODE_COMBO2, 0, 0);
}

void CMainFrame::OnModeCombo() {
    if (m_wndToolBar == nullptr || m_wndToolBar->ModeCombo() == nullptr) return;
    const int item = m_wndToolBar->ModeCombo()->currentIndex();
    // -1 means no item is selected, and then nothing changes.
    if (item < 0) return;
    if (m_App.IsSecondGeneration()) {
        // On a second-generation receiver, combo item i is system mode i + 1.
        SetMode2(item + 1);
        return;
    }
    static constexpr std::int32_t kItemModes[] = {qr::MODE_CAPTURE, qr::MODE_PLAY, qr::MODE_FULLBAND};
    // On a first-generation receiver, items past the third do nothing.
    if (static_cast<std::size_t>(item) < std::size(kItemModes)) SetMode(kItemModes[item]);
}

void CMainFrame::OnSyncModeCombo() {
    if (m_wndToolBar == nullptr || m_wndToolBar->ModeCombo() == nullptr) return;
    int item = -1;
    // For any other mode, the combo keeps its current item.
    switch (m_App.m_pCtrlCtx->RecordPlayMode.load()) {
        case qr::MODE_CAPTURE:
            item = 0;
            break;
        case qr::MODE_PLAY:
            item = 1;
            break;
        case qr::MODE_FULLBAND:
            item = 2;
            break;
        default:
            return;
    }
    m_wndToolBar->ModeCombo()->setCurrentIndex(item);
}

void CMainFrame::OnSyncModeCombo2() {
    if (m_wndToolBar == nullptr || m_wndToolBar->ModeCombo() == nullptr) return;
    const std::uint32_t mode = m_App.Link().CopyDevStatus().SystemMode;
    // System mode 1 to 6 selects item 0 to 5. For example, mode 5 (full band) shows item 4.
    if (mode >= kSystemModeFirst && mode <= kSystemModePlay)
        m_wndToolBar->ModeCombo()->setCurrentIndex(static_cast<int>(mode - kSystemModeFirst));
}

// ------------------------------------------------------------------ first generation

void CMainFrame::SetMode(int mode) {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    switch (mode) {
        case qr::MODE_FULLBAND:
            // Full band disables the record bar and takes the idle run state before the mode is
            // sent.
            if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->ShowRecordBarDisabled();
            c.RecordPlayMode = qr::MODE_FULLBAND;
            EnterIdleRunState(m_App.Link());
            SendModeValue(qr::CMD_RECORD_PLAY_MODE, qr::MODE_FULLBAND);
            m_App.SetGraphMode(0, 0);
            // The range is stored and sent as two bytes, the bandwidth as four.
            StoreAndSend(SLOT_RECORD_RANGE, qr::CMD_RECORD_RANGE, static_cast<std::uint16_t>(s.RecordRange), kRangeBytes);
            StoreAndSend(SLOT_RECORD_BW, qr::CMD_RECORD_BW, s.RecordBW);
            // g_nSavedResBW holds the first generation's saved index, and SetMode2 uses
            // g_nSavedResBW2.
            EnterFullBandResBW(g_nSavedResBW);
            SetAverageFromContext();
            EnterFullBandView({SLOT_RECORD_PLAYBACK, qr::CMD_RECORD_PLAYBACK}, {SLOT_RECORD_AGC_ENB, qr::CMD_RECORD_AGC});
            SendModeValue(qr::CMD_FULLBAND_STEP, 0);
            break;
        case qr::MODE_CAPTURE:
            // The user's resolution bandwidth comes back before anything else. Outside full band
            // this call does nothing.
            LeaveFullBandResBW();
            if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->ShowRecordBar();
            c.RecordPlayMode = qr::MODE_CAPTURE;
            EnterIdleRunState(m_App.Link());
            StoreAndSend(SLOT_RECORD_PLAY_MODE, qr::CMD_RECORD_PLAY_MODE, qr::MODE_CAPTURE);
            m_App.SetGraphMode(0, 0);
            SetAverageFromContext();
            if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->EnterRecordMode(false);
            RefreshSettingPages();
            HidePlayDialogs();
            ShowPowerMark(false);
            ResetGraphsFor(qr::MODE_CAPTURE);
            break;
        case qr::MODE_PLAY:
            LeaveFullBandResBW();
            if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->ShowPlayBar();
            // Unlike capture and full band, play keeps the current run state.
            c.RecordPlayMode = qr::MODE_PLAY;
            StoreAndSend(SLOT_RECORD_PLAY_MODE, qr::CMD_RECORD_PLAY_MODE, qr::MODE_PLAY);
            m_App.SetGraphMode(0, 0);
            if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->EnterPlayMode(false);
            SetAverageFromContext();
            RefreshSettingPages();
            // Play shows the power graph's play-position mark, while capture and full band hide
            // it.
            ShowPowerMark(true);
            ResetGraphsFor(qr::MODE_PLAY);
            break;
        default:
            break;
    }
}

// ------------------------------------------------------------------ second generation

void CMainFrame::SetMode2(int systemMode) {
    // Nothing outside the six modes, not even the limits.
    if (systemMode < static_cast<int>(kSystemModeFirst) || systemMode > static_cast<int>(kSystemModePlay)) return;
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    const auto n = static_cast<std::uint32_t>(systemMode);
    // The link's limits for the new system mode are set before any value of that mode is stored or
    // sent.
    m_App.Link().Qr2InitMinMaxValueForSystemMode(n);

    if (n == kSystemModeFullBand) {
        if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->ShowRecordBarDisabled();
        c.RecordPlayMode = qr::MODE_FULLBAND;
        EnterIdleRunState(m_App.Link());
        s = m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::SystemMode, n);
        StoreAndSend(SLOT2_SYSTEM_MODE, qr::CMD_SYSTEM_MODE, n);
        m_App.SetGraphMode(0, 0);
        // The second-generation range goes out in two bytes, like the first generation's.
        StoreAndSend(SLOT2_RANGE, qr::CMD2_RANGE, static_cast<std::uint16_t>(s.RecordRange), kRangeBytes);
        EnterFullBandResBW(g_nSavedResBW2);
        SetAverageFromContext();
        EnterFullBandView({SLOT2_RECORD_PLAYBACK, qr::CMD2_RECORD_PLAYBACK}, {SLOT2_RECORD_AGC, qr::CMD2_RECORD_AGC});
        m_App.PersistSetting(SLOT2_FULL_BAND_START);
        m_App.PersistSetting(SLOT2_FULL_BAND_END);
        // Start and end go in one eight-byte command: start in the first four bytes, end in the
        // last four.
        std::uint8_t range[8];
        qr::PutLE32(range, c.FullBandStart);
        qr::PutLE32(range + 4, c.FullBandEnd);
        m_App.Link().QrAddCmd(qr::CMD_FULLBAND_RANGE, qr::RW_REQUEST, sizeof range, range, Handle());
        SendModeValue(qr::CMD2_FULLBAND_STEP, 0);
        return;
    }

    // Every mode but full band first gives back a resolution bandwidth forced by full band.
    LeaveFullBandResBW();
    if (n == kSystemModePlay) {
        if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->ShowPlayBar();
        c.RecordPlayMode = qr::MODE_PLAY;
        s = m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::SystemMode, n);
        StoreAndSend(SLOT2_SYSTEM_MODE, qr::CMD_SYSTEM_MODE, n);
        m_App.SetGraphMode(0, 0);
        if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->EnterPlayMode(true);
        SetAverageFromContext();
        RefreshSettingPages();
        ShowPowerMark(true);
        ResetGraphsFor(qr::MODE_PLAY);
        return;
    }

    // Capture, system modes 1..4.
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->ShowRecordBar();
    c.RecordPlayMode = qr::MODE_CAPTURE;
    EnterIdleRunState(m_App.Link());
    s = m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::SystemMode, n);
    // Cmd2Base is the capture mode's offset from 0 to 3; mode 3 gives 2.
    c.Cmd2Base = static_cast<std::int32_t>(n - kSystemModeFirst);
    StoreAndSend(SLOT2_SYSTEM_MODE, qr::CMD_SYSTEM_MODE, n);
    // LoadSettings2 runs once SystemMode and Cmd2Base hold the new mode. The spectrum panel's copy
    // of the status is then refreshed.
    m_App.LoadSettings2();
    RefreshPanelCopy();
    m_App.SetGraphMode(0, 0);
    SetAverageFromContext();
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->EnterRecordMode(true);
    RefreshSettingPages();
    HidePlayDialogs();
    ShowPowerMark(false);
    ResetGraphsFor(qr::MODE_CAPTURE);
    // Capture modes end just below full band, so the modes that reach this point are exactly 1 to
    // 4.
    static_assert(kSystemModeLastCapture + 1 == kSystemModeFullBand);
}

}  // namespace qrex
