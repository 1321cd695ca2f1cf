// The main frame's menu and toolbar commands that no view handles: presets, the
// RF-trigger and event recordings, tiling, simultaneous playback, AGC, and the module
// calibration tool. Their enabling comes from the one command-state table.
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>

#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "IControlBarPane.h"
#include "IRecordingDialogs.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "SettingKeys.h"
#include "ShellIds.h"
#include "dialogs/CDialogModuleCal.h"
#include "dialogs/CDialogPreSet.h"
#include "modes/CommandState.h"
#include "settings/CDialogSettingTab.h"
#include "settings/CDialogSetting_Record.h"
#include "settings/CTabCtrl_Setting.h"

namespace qrex {
namespace {

// Graph index 0, the graph whose mode is set from the RF-trigger dialog's saved graph mode.
constexpr int kSpectrumGraph = 0;
const QString kPresetName = QStringLiteral("Quorel_Preset.qps");
const QString kPresetFilter = QStringLiteral("Quorel Preset File(*.qps)");
const QString kPresetSuffix = QStringLiteral("qps");
// Shown when a recording command is chosen outside preview, or before the recording dialogs exist.
const QString kPreviewOnly = QStringLiteral("Preview mode supported!\nPlease, Retry!");

// The chosen name gets the preset extension when it has none.
QString WithPresetSuffix(const QString& path) {
    // Only the last suffix is tested. For example, "mine" becomes "mine.qps", while "mine.txt" and
    // "a.qps" stay unchanged.
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + kPresetSuffix : path;
}

}  // namespace

// Registers each command with a handler and an update rule. Every rule reruns the command-state
// table on a fresh snapshot, and some add one more condition on top.
void CMainFrame::RegisterMenuCommands() {
    // Returns a rule bound to one id, so each command's rule asks the table about that id only.
    auto table = [this](UINT id) {
        return [this, id](CCommandMap::UiState& ui) {
            CommandStateOf(id, CurrentCommandState(m_App.m_pCtrlCtx, m_App.Link()), ui);
        };
    };
    // The recording dialogs exist only once the recording side has given them.
    auto withDialogs = [this, table](UINT id) {
        // The table rule runs first. The extra condition can only turn `enabled` off, never on.
        return [this, rule = table(id)](CCommandMap::UiState& ui) {
            rule(ui);
            ui.enabled = ui.enabled && m_pRecordingDialogs != nullptr;
        };
    };
    m_Commands.On(ID_PRESET_SAVE, [this] { OnPresetSave(); }, table(ID_PRESET_SAVE));
    m_Commands.On(ID_PRESET_LOAD, [this] { OnPresetLoad(); }, table(ID_PRESET_LOAD));
    m_Commands.On(ID_RF_TRIGGER_RECORDING, [this] { OnRFTriggerRecording(); }, withDialogs(ID_RF_TRIGGER_RECORDING));
    m_Commands.On(ID_RF_EVENT_RECORDING, [this] { OnRFEventRecording(); }, withDialogs(ID_RF_EVENT_RECORDING));
    m_Commands.On(ID_RECORD_SCHEDULER, [this] { OnRecordingScheduler(); },
                  [this, rule = table(ID_RECORD_SCHEDULER)](CCommandMap::UiState& ui) {
                      rule(ui);
                      // The scheduler is a function held by the app. If none was set, the command
                      // stays disabled even in capture.
                      ui.enabled = ui.enabled && static_cast<bool>(m_App.m_fnRunRecordScheduler);
                  });
    m_Commands.On(ID_TILE_HORIZONTAL, [this] { OnTile(); }, table(ID_TILE_HORIZONTAL));
    m_Commands.On(ID_SIMULTANEOUS, [this] { OnSimultaneousPlayback(); }, table(ID_SIMULTANEOUS));
    m_Commands.On(ID_AGC, [this] { OnAgcToggle(); }, table(ID_AGC));
    // Backup and the report need the play-folder dialog of the control-bar pane.
    auto withPane = [this, table](UINT id) {
        return [this, rule = table(id)](CCommandMap::UiState& ui) {
            rule(ui);
            ui.enabled = ui.enabled && m_pCtrlBarPane != nullptr;
        };
    };
    m_Commands.On(ID_BACKUP, [this] { OnBackup(); }, withPane(ID_BACKUP));
    m_Commands.On(ID_LOG_TO_EXCEL, [this] { OnLogToExcel(); }, withPane(ID_LOG_TO_EXCEL));
}

void CMainFrame::OnBackup() {
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->ShowBackupFolders();
}

void CMainFrame::OnLogToExcel() {
    // One report at a time: a second command while one runs does nothing.
    if (m_bReportIdle != 1 || m_pCtrlBarPane == nullptr) return;
    m_bReportIdle = 0;
    // If StartReport fails, the flag is set back to idle at once. Otherwise this method leaves it
    // at 0, and later calls return early.
    if (!m_pCtrlBarPane->StartReport()) m_bReportIdle = 1;
}

void CMainFrame::UpdateFromTable(UINT id, CCommandMap::UiState& ui) const {
    // The same rule as the registered updates, for callers that ask by id alone.
    CommandStateOf(id, CurrentCommandState(m_App.m_pCtrlCtx, m_App.Link()), ui);
}

// ------------------------------------------------------------------ presets

QString CMainFrame::PresetFolder() {
    // The program's own folder is not writable once installed: presets live with the
    // user's data.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // mkpath also makes any missing parent folders, so the file dialogs open in a folder that
    // exists.
    QDir().mkpath(folder);
    return folder;
}

void CMainFrame::OnPresetSave() {
    // The save dialog starts in the preset folder with the default preset name filled in.
    const QString chosen = m_App.Prompter().GetSaveFileName(QStringLiteral("Save"),
                                                            PresetFolder() + QLatin1Char('/') + kPresetName,
                                                            kPresetFilter, this);
    // An empty name writes nothing.
    if (chosen.isEmpty()) return;
    CDialogPreSet preset(m_App, this);
    // The preset dialog is never shown here; it only writes the current settings to the file.
    preset.SaveFile(WithPresetSuffix(chosen));
}

void CMainFrame::OnPresetLoad() {
    const QString chosen =
        m_App.Prompter().GetOpenFileName(QStringLiteral("Load"), PresetFolder(), kPresetFilter, this);
    if (chosen.isEmpty()) return;
    CDialogPreSet preset(m_App, this);
    // A LoadFile result of 0 counts as failure: a warning appears and the dialog never opens.
    if (preset.LoadFile(chosen) == 0) {
        m_App.Prompter().MessageBox(QStringLiteral("Error"), IPrompter::Icon::Warning);
        return;
    }
    // Only an accepted dialog applies the loaded preset.
    if (preset.exec() == QDialog::Accepted) preset.ApplyPreset();
}

// ------------------------------------------------------------------ recording dialogs

void CMainFrame::SendTriggerOn() {
    // The trigger is set in the local status before the command is queued, so readers of the
    // status see it at once.
    m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::SystemTrigger, 1);
    std::uint8_t bytes[4];
    qr::PutLE32(bytes, 1);
    // Second-generation receivers take a different command code for the same trigger setting.
    const std::uint32_t cmd = m_App.IsSecondGeneration() ? qr::CMD2_SYSTEM_TRIGGER : qr::CMD_SYSTEM_TRIGGER;
    m_App.SendCmdAndPersist(cmd, qr::RW_REQUEST, sizeof bytes, bytes, Handle());
}

void CMainFrame::OnRFTriggerRecording() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    // Only preview with the recording dialogs present goes on; anything else gives a warning and
    // changes nothing.
    if (m_App.Link().CopyDevStatus().RunState != qr::RUN_PREVIEW || m_pRecordingDialogs == nullptr) {
        m_App.Prompter().MessageBox(kPreviewOnly, IPrompter::Icon::Warning);
        return;
    }
    RFTriggerSavedSettings saved;
    // The dialog fills `saved` with the settings it leaves behind, and these are then pushed in
    // turn to the trigger, the graph, the resolution bandwidth and the averaging.
    m_pRecordingDialogs->RunRFTriggerRecording(saved);
    if (saved.trigger == 1) SendTriggerOn();
    m_App.SetGraphMode(kSpectrumGraph, saved.graphMode);
    // SetDevStatusField returns the updated status, and the value sent is read back from it.
    const qr::DeviceStatus_t s =
        m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::ViewerResBW, static_cast<std::uint32_t>(saved.resBW));
    std::uint8_t bytes[4];
    qr::PutLE32(bytes, s.ViewerResBW);
    m_App.SendCmdAndPersist(qr::CMD_RES_BW, qr::RW_REQUEST, sizeof bytes, bytes, Handle());
    m_App.Link().UI_MFC_ResBW(saved.resBW);
    // The averaging is kept in the context as well as handed to the link.
    c.AvrType = saved.avrType;
    c.AvrCnt = saved.avrCnt;
    m_App.Link().SetAverageType(saved.avrType, saved.avrCnt);
    // The setting pages are refreshed so they show the values the dialog changed.
    RefreshSettingPages();
}

void CMainFrame::OnRFEventRecording() {
    if (m_App.Link().CopyDevStatus().RunState != qr::RUN_PREVIEW || m_pRecordingDialogs == nullptr) {
        m_App.Prompter().MessageBox(kPreviewOnly, IPrompter::Icon::Warning);
        return;
    }
    std::int32_t savedTrigger = 0;
    m_pRecordingDialogs->RunRFEventRecording(savedTrigger);
    // The trigger goes on only when the dialog's saved trigger is 1.
    if (savedTrigger == 1) SendTriggerOn();
    RefreshSettingPages();
}

void CMainFrame::OnRecordingScheduler() {
    if (m_App.Link().CopyDevStatus().RunState != qr::RUN_PREVIEW || !m_App.m_fnRunRecordScheduler) {
        m_App.Prompter().MessageBox(QStringLiteral("Preview mode supported!"), IPrompter::Icon::Warning);
        return;
    }
    // The scheduler sets the receiver itself; the settings dialog would show stale values.
    if (m_pDlgSetting != nullptr) m_pDlgSetting->close();
    m_App.m_fnRunRecordScheduler(*this);
}

// ------------------------------------------------------------------ toolbar

void CMainFrame::OnTile() {
    // Full-width strips from top to bottom; Qt's own tiling would make a grid.
    QMdiArea* area = MdiArea();
    if (area == nullptr) return;
    QList<QMdiSubWindow*> strips;
    // Visible windows that are not minimized become strips, ordered by stacking order. If there
    // are none, nothing moves.
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder)) {
        if (w->isVisible() && !w->isMinimized()) strips.push_back(w);
    }
    if (strips.isEmpty()) return;
    const QRect client = area->viewport()->rect();
    const int count = static_cast<int>(strips.size());
    // With a 700-pixel viewport and three strips, each strip gets 233 pixels and the last gets 700
    // - 466 = 234.
    const int height = client.height() / count;
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* w = strips[i];
        if (w->isMaximized()) w->showNormal();
        // The last strip takes what the division left over.
        const int h = i == count - 1 ? client.height() - height * i : height;
        w->setGeometry(0, height * i, client.width(), h);
    }
}

void CMainFrame::OnSimultaneousPlayback() {
    qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    // 0 and 1 swap. Any other value passes through unchanged and is stored and sent as it is.
    std::uint32_t value = s.RecordPlayBack;
    if (value == 0) {
        value = 1;
    } else if (value == 1) {
        value = 0;
    }
    s = m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::RecordPlayBack, value);
    // While the settings dialog is open, its capture page receives the reply and shows the new
    // value. Otherwise the frame's own handle receives the reply.
    CDialogSetting_Record* capture = m_pDlgSetting != nullptr ? m_pDlgSetting->Tab()->m_pPageCapture : nullptr;
    std::uint8_t bytes[4];
    qr::PutLE32(bytes, value);
    const std::uint32_t cmd = m_App.IsSecondGeneration() ? qr::CMD2_RECORD_PLAYBACK : qr::CMD_RECORD_PLAYBACK;
    m_App.SendCmdAndPersist(cmd, qr::RW_REQUEST, sizeof bytes, bytes,
                            capture != nullptr ? capture->Handle() : Handle());
    if (capture != nullptr) capture->SetPlaybackPair(static_cast<int>(value));
}

void CMainFrame::OnAgcToggle() {
    const std::uint32_t agc = m_App.Link().CopyDevStatus().RecordAGCEnb;
    // 0 becomes 1 and 1 becomes 0, while other values stay; for example, 2 stays 2.
    const int value = agc == 0 ? 1 : (agc == 1 ? 0 : static_cast<int>(agc));
    // The value reaches the receiver only through the open settings dialog's capture page. With
    // the dialog closed, the toggle does nothing.
    if (m_pDlgSetting != nullptr) m_pDlgSetting->Tab()->m_pPageCapture->ApplyAgc(value);
}

// ------------------------------------------------------------------ module calibration

CDialogModuleCal* CMainFrame::OpenModuleCalibration() {
    // One window for the program's run, made on first use and gone with the frame.
    if (m_pDlgModuleCal == nullptr) {
        // The frame is the dialog's parent, so Qt deletes the dialog with the frame. Qt::Window
        // makes it a top-level window of its own.
        m_pDlgModuleCal = new CDialogModuleCal(m_App, this);
        m_pDlgModuleCal->setWindowFlag(Qt::Window);
    }
    // The dialog is shown, raised and activated on every call, so a second call brings the
    // existing window to the front.
    m_pDlgModuleCal->show();
    m_pDlgModuleCal->raise();
    m_pDlgModuleCal->activateWindow();
    return m_pDlgModuleCal;
}

}  // namespace qrex
