// Keys and double clicks on the spectrum graph's texts: arrow keys step the focused
// value, other keys open the value editor and apply what it returns. Also the axis
// reset and the pre-amplifier click that the spectrum panel posts.
#include <algorithm>
#include <cmath>
#include <optional>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "CSettingPageReloads.h"
#include "ISettingPages.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "SaturatingConvert.h"
#include "SettingKeys.h"
#include "ShellIds.h"
#include "ValueEntryText.h"
#include "dialogs/CDialogSetValue.h"
#include "settings/SettingText.h"
#include "views/CSpectrumView.h"

namespace qrex {
namespace {

// Index of the spectrum graph in the application's per-graph arrays, such as m_bGraphShown.
constexpr int kSpectrum = 0;
// While the spectrum is in this mode, both text-edit handlers return without stepping or opening
// the editor.
constexpr int kMode3D = 4;
// Panel item indices that RunValueEditor applies: Y min and Y max are always applied, the level
// and the centre only when the text parses, and the bandwidth goes to ApplyBandwidth.
constexpr int kItemYMin = 2, kItemYMax = 3, kItemCentre = 4, kItemBandwidth = 6, kItemLevel = 9;
// Key codes compared with the handlers' key argument: up and right step the focused value by +1,
// left and down step it by -1.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
// RunState value that ValueEntryState receives as recording.
constexpr std::uint32_t kRecording = 2;
// Lowest record frequency: 42 MHz when RecordBW is 1, otherwise 34 MHz. ApplyBandwidth raises
// RecordFreq to this value after a first-set bandwidth edit.
constexpr std::uint32_t kGen1MinHz = 34'000'000, kGen1MinWideHz = 42'000'000;
// The SystemMode in which ApplyBandwidth moves the centre so that the shown span stays between 0
// and 48 MHz.
constexpr std::uint32_t kLfNormal = 3;
// The shown span is this fraction of the IQ rate. A typed span of 8 MHz asks for a rate of 8 000
// 000 / 0.8 = 10 000 000.
constexpr double kSpanOfRate = 0.8;
constexpr double kLfNormalTopHz = 48'000'000.0;
constexpr double kHzPerMHz = 1'000'000.0;

// Returns the view only when GetSpectrumView returns 1 and the widget it hands back is a
// CSpectrumView; in every other case it returns null.
CSpectrumView* SpectrumView(CQuorelExApp& app) {
    QWidget* view = nullptr;
    return GetSpectrumView(app, &view) == 1 ? qobject_cast<CSpectrumView*>(view) : nullptr;
}

// Packs the value as four little-endian bytes and sends it through SendCmdAndPersist, which stores
// the command's slots before the command is queued.
void SendU32(CQuorelExApp& app, std::uint32_t cmd, std::uint32_t value, qrplat::WndHandle reply) {
    std::uint8_t payload[4];
    qr::PutLE32(payload, value);
    app.SendCmdAndPersist(cmd, qr::RW_REQUEST, sizeof payload, payload, reply);
}

}  // namespace

// m_pSettingPages is a non-owning alias of the object that m_pSettingPageReloads owns. Every
// handler returns 0.
void CMainFrame::RegisterValueEntryMessages() {
    m_pSettingPageReloads = std::make_unique<CSettingPageReloads>(*this);
    m_pSettingPages = m_pSettingPageReloads.get();
    m_pTarget->On(WM_RESET_SPECTRUM_AXIS, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnResetSpectrumAxis();
        return 0;
    });
    m_pTarget->On(WM_PREAMP_TEXT_CLICK, [this](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
        OnPreAmpTextClick(w);
        return 0;
    });
    m_pTarget->On(WM_SPECTRUM_TEXT_EDIT, [this](qrplat::WPARAM w, qrplat::LPARAM l) -> qrplat::LRESULT {
        // wParam carries the item index and lParam carries the key. wParam passes through the
        // signed LPARAM type before it is narrowed to int.
        OnSpectrumTextEdit(static_cast<int>(static_cast<qrplat::LPARAM>(w)), static_cast<int>(l));
        return 0;
    });
    m_pTarget->On(WM_SPECTRUM_TEXT_EDIT2, [this](qrplat::WPARAM w, qrplat::LPARAM l) -> qrplat::LRESULT {
        OnSpectrumTextEdit2(static_cast<int>(static_cast<qrplat::LPARAM>(w)), static_cast<int>(l));
        return 0;
    });
}

// Resets the axis around the play frequency in play mode and around the record frequency
// otherwise. Both frequencies come from one copy of the device status.
void CMainFrame::OnResetSpectrumAxis() {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const bool play = c.RecordPlayMode.load() == qr::MODE_PLAY;
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    ResetSpectrumAxis(m_App, play ? s.PlayFreq : s.RecordFreq, c.Fft.PointCnt, 0);
}

// Any nonzero wParam turns the pre-amplifier on. The field is set before PersistSetting because
// PersistSetting reads the value from the device status. The command is then queued straight to
// the link, since the slot is already stored.
void CMainFrame::OnPreAmpTextClick(qrplat::WPARAM on) {
    const std::uint32_t preAmp = on != 0 ? 1 : 0;
    m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::RecordPreAmp, preAmp);
    m_App.PersistSetting(SLOT_RECORD_PREAMP);
    std::uint8_t payload[4];
    qr::PutLE32(payload, preAmp);
    m_App.Link().QrAddCmd(qr::CMD_RECORD_PREAMP, qr::RW_REQUEST, sizeof payload, payload, Handle());
}

void CMainFrame::OnSpectrumTextEdit(int index, int key) {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    CSpectrumView* view = SpectrumView(m_App);
    // Edits are dropped while an editor is already open, when there is no view, when the spectrum
    // graph is not shown, and in 3D mode.
    if (m_bValueEditBusy == 1 || view == nullptr || m_App.m_bGraphShown[kSpectrum] != 1 || c.SpectrumMode == kMode3D)
        return;
    const std::int32_t mode = c.RecordPlayMode.load();
    // Arrow keys step the focused value in place, without opening the dialog.
    if (key == kUp || key == kRight || key == kLeft || key == kDown) {
        view->Panel().StepFocusedValue(mode, index, key == kUp || key == kRight ? 1 : -1);
        return;
    }
    // Any other key opens the editor for the panel's first value set.
    RunValueEditor(index, key, QString(), false);
}

// Does the same as OnSpectrumTextEdit, but for the panel's second value set: StepFocusedValue2 for
// arrow keys and the editor with second set to true for other keys.
void CMainFrame::OnSpectrumTextEdit2(int index, int key) {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    CSpectrumView* view = SpectrumView(m_App);
    if (m_bValueEditBusy == 1 || view == nullptr || m_App.m_bGraphShown[kSpectrum] != 1 || c.SpectrumMode == kMode3D)
        return;
    const std::int32_t mode = c.RecordPlayMode.load();
    if (key == kUp || key == kRight || key == kLeft || key == kDown) {
        view->Panel().StepFocusedValue2(mode, index, key == kUp || key == kRight ? 1 : -1);
        return;
    }
    RunValueEditor(index, key, QString(), true);
}

// The state is a snapshot taken before the dialog opens. The text parameter is not read.
void CMainFrame::RunValueEditor(int index, int key, const QString&, bool second) {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    ValueEntryState state;
    state.second = second;
    state.mode = c.RecordPlayMode.load();
    state.systemMode = s.SystemMode;
    state.agcOn = s.RecordAGCEnb == 1;
    state.recording = s.RunState == kRecording;
    state.catalog = s.ProductCatalog;
    state.recordFreq = s.RecordFreq;
    state.playFreq = s.PlayFreq;
    state.iqRate = s.IQRate;
    // No initial text means this item and key pair has no editor. The method returns before the
    // busy flag is set, so nothing needs resetting.
    const std::optional<QString> initial = ValueEntryInitialText(state, key, index);
    if (!initial) return;

    m_dlgSetValue->m_nIndex = index;
    m_dlgSetValue->m_nKey = key;
    // The flag is set before DoModal, so edit messages that arrive while the dialog runs are
    // dropped by the handlers' guards.
    m_bValueEditBusy = 1;
    m_dlgSetValue->SetValueText(*initial);
    const int result = m_dlgSetValue->DoModal();
    // The frame may have been closed while the editor ran.
    CSpectrumView* view = SpectrumView(m_App);
    if (result == QDialog::Accepted && view != nullptr) {
        const QString text = m_dlgSetValue->m_strValue;
        // For the second set, an empty text leaves every value unchanged.
        if (!(second && text.isEmpty())) {
            CDumpSpectrumDialog& panel = view->Panel();
            // Read without the locale; a number too large for its item is held at the
            // item's bound by the panel.
            const std::optional<double> typed = settingtext::ParseNumber(text);
            // A level limit that is no number is 0; a level (range or gain) or a centre
            // that is no number is a typing slip and changes nothing, nor does a centre
            // of 0.
            const bool apply = index == kItemYMin || index == kItemYMax || (index == kItemLevel && typed) ||
                               (index == kItemCentre && typed && *typed != 0.0);
            if (apply) {
                const double value = typed.value_or(0.0);
                if (second) {
                    panel.SetFocusedValue2(index, value);
                } else {
                    panel.SetFocusedValue(index, value);
                }
            } else if (index == kItemBandwidth) {
                ApplyBandwidth(second);
            }
        }
    }
    // Cleared on every path after the dialog was opened, including a cancelled one.
    m_bValueEditBusy = 0;
}

// Every comparison is made against the snapshot s. Each change sets the field, then sends and
// stores it, then refreshes the panel.
void CMainFrame::ApplyBandwidth(bool second) {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    qr::CQuorelMFC& link = m_App.Link();
    const qr::DeviceStatus_t s = link.CopyDevStatus();  // as it was before this edit
    CSpectrumView* view = SpectrumView(m_App);
    // The panel keeps its own copy of the device status, so the copy is taken again after each
    // change.
    auto refreshPanel = [&] {
        if (view != nullptr) view->Panel().m_DevStatus = link.CopyDevStatus();
    };
    auto reloadCapture = [&] {
        if (m_pSettingPages != nullptr) m_pSettingPages->ReloadCaptureValues();
    };
    // First generation: the dialog's bandwidth index becomes RecordBW.
    if (!second) {
        const auto k = static_cast<std::uint32_t>(m_dlgSetValue->m_nBandwidth);
        if (k != s.RecordBW) {
            link.SetDevStatusField(&qr::DeviceStatus_t::RecordBW, k);
            SendU32(m_App, qr::CMD_RECORD_BW, k, Handle());
            reloadCapture();
            UpdateIQGraphScale(m_App, qr::MODE_CAPTURE);
            // Reapplies the resolution bandwidth from the snapshot; this edit leaves it unchanged.
            m_App.Link().UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
            refreshPanel();
        }
        // For example, with k = 1 and a RecordFreq of 40 MHz, the frequency is raised to 42 MHz.
        // This check runs even when the bandwidth did not change.
        const std::uint32_t lowest = k == 1 ? kGen1MinWideHz : kGen1MinHz;
        if (s.RecordFreq < lowest) {
            link.SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, lowest);
            SendU32(m_App, qr::CMD_RECORD_FREQ, lowest, Handle());
            // The reset is posted, so it runs after this method returns and reads the new
            // frequency.
            qrplat::PostMessage(m_App.Link().GetMainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
            refreshPanel();
            reloadCapture();
        }
        return;
    }
    // A bandwidth that is no number changes nothing; one at or below nothing asks for
    // the model's lowest rate and one far too large for its highest.
    const std::optional<double> typed = settingtext::ParseNumber(m_dlgSetValue->m_strValue);
    if (!typed) return;
    // Negative input is treated as 0.
    const double mhz = std::max(*typed, 0.0);
    const double whole = std::trunc(mhz);
    // The fraction is rounded to whole hertz separately from the whole megahertz: 2.5 becomes 2
    // 000 000 + 500 000 Hz.
    const double hz = whole * kHzPerMHz + std::round((mhz - whole) * kHzPerMHz);
    const double wanted =
        m_dlgSetValue->m_nBandwidth == CDialogSetValue::BW_USER_RATE ? hz : std::round(hz / kSpanOfRate);
    // SaturatingTrunc keeps huge values inside the uint32 range. The rate used afterwards is
    // whatever Qr2IQRateConfirm returns for the model.
    const std::uint32_t rate = m_App.Link().Qr2IQRateConfirm(s.ProductCatalog, SaturatingTrunc<std::uint32_t>(wanted));
    std::uint32_t centre = s.RecordFreq;
    if (s.SystemMode == kLfNormal) {
        // The shown span, 0.8 x rate, stays within 0..48 MHz.
        const auto half = static_cast<std::uint32_t>(std::trunc(rate * kSpanOfRate * 0.5));
        if (centre < half) {
            centre = half;
        } else if (static_cast<double>(centre) + half > kLfNormalTopHz) {
            centre = static_cast<std::uint32_t>(kLfNormalTopHz) - half;
        }
    }
    // Cmd2Base, set by LoadSettings2 from the system mode, offsets the second-generation frequency
    // and rate commands.
    const auto base = static_cast<std::uint32_t>(c.Cmd2Base);
    if (centre != s.RecordFreq) {
        link.SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, centre);
        SendU32(m_App, qr::CMD2_FREQ + base, centre, Handle());
        qrplat::PostMessage(m_App.Link().GetMainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
        refreshPanel();
        reloadCapture();
    }
    // Compared with the snapshot rate, so a confirmed rate equal to the current one sends nothing.
    if (rate != s.IQRate) {
        link.SetDevStatusField(&qr::DeviceStatus_t::IQRate, rate);
        SendU32(m_App, qr::CMD2_IQ_RATE + base, rate, Handle());
        reloadCapture();
        UpdateIQGraphScale(m_App, qr::MODE_CAPTURE);
        m_App.Link().UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
        refreshPanel();
    }
}

}  // namespace qrex
