// The main window of QuorelEx: menu bar, toolbar, eight-pane status bar, the docked
// control-bar pane and the MDI area of the live views. Its window handle is where the
// link object posts and sends its messages.
//
// The class is split by concern: CMainFrame.cpp creation and close, MainFrameMenus.cpp
// the menu bar and command routing, MainFrameStatusBar.cpp the panes, MainFrameTimers.cpp
// the timers and the render tick, MainFrameConnection.cpp connecting, the link states,
// the receiver address history and the wait box.
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "CCommandMap.h"
#include "QuorelMFC/CQrLoggedLines.h"
#include "ISettingPages.h"
#include "modes/CRecordEndWait.h"
#include "settings/CDialogSettingTab.h"
#include "platform/WindowMessages.h"

class QAction;
class QDialog;
class QDockWidget;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace qrex {

class CDialogSetValue;
class CDialogModuleCal;
class CDialogWaitMessage;
class IRecordingDialogs;
class CIPComboBox;
class CMdiClientArea;

class CQrStatusBar;
class CToolBarMain;
class CQtMessageTarget;
class CSessionWatcher;
class CQuorelExApp;
class IControlBarPane;

// Resolution-bandwidth index saved on entering full-band mode, by generation.
inline int g_nSavedResBW = 4;
inline int g_nSavedResBW2 = 4;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Timer ids, kept as the frame numbers them.
    static constexpr qrplat::UINT kTimerStatus = 2;     // status request while connected
    static constexpr qrplat::UINT kTimerPaneClear = 3;  // clears pane 0
    static constexpr qrplat::UINT kTimerRender = 4;     // render tick
    static constexpr qrplat::UINT kTimerOverload = 5;   // hides the overload text
    static constexpr int kStatusPeriodMs = 3000;
    static constexpr int kPaneClearMs = 1000;
    static constexpr int kRenderPeriodMs = 200;
    static constexpr int kOverloadTextMs = 1000;
    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 210;
    static constexpr int kMenuFontHeight = 16;  // line height of the menus' font, pixels
    static constexpr int kDefaultLook = 218;
    static constexpr int kSessionRemoteDisconnect = 4;

    explicit CMainFrame(CQuorelExApp& app, QWidget* parent = nullptr);
    // Leaves the message table first, then stores the window rectangle for the exit.
    ~CMainFrame() override;
    // The font of every menu: the desktop's font at a line height of kMenuFontHeight.
    static QFont MenuFont();

    // Creates the menus, bars, panes, dialogs and timers; false when any part fails.
    bool LoadFrame();
    qrplat::WndHandle Handle() const;
    // The frame's message map; other parts of the frame add their handlers to it.
    CQtMessageTarget* MessageTarget() const { return m_pTarget.get(); }
    QMdiArea* MdiArea() const;

    // --- commands (MainFrameMenus.cpp)
    // The frame's own handler, else the application's; false when neither has one.
    bool OnCommand(qrplat::UINT id);
    QAction* CommandAction(qrplat::UINT id) const;
    void UpdateCommandUI(QAction* action);
    // Shows the "&Mode" menu of one generation and hides the other.
    void ShowModeMenu(bool secondGeneration);
    QMenu* ModeMenu(bool secondGeneration) const;

    // --- status bar (MainFrameStatusBar.cpp)
    void SetStatusPane(int pane, int value);
    CQrStatusBar* StatusBar() const { return m_wndStatusBar; }

    // --- timers (MainFrameTimers.cpp)
    void SetTimer(qrplat::UINT id, int periodMs);
    void KillTimer(qrplat::UINT id);
    bool IsTimerRunning(qrplat::UINT id) const;
    int TimerPeriod(qrplat::UINT id) const;
    void OnTimer(qrplat::UINT id);
    void RenderGraphs();
    // Takes the idle capture state once a stopped recording's record-end answer is overdue.
    void EndOverdueRecordStop();
    static std::uint32_t GetTickCount();
    // A session event: rendering stops on a remote disconnect until the next event.
    void OnSessionChange(int event);
    // Follows the desktop session's lock and unlock (see CSessionWatcher).
    CSessionWatcher* SessionWatcher() const { return m_pSessionWatcher; }
    // The overload beep: one short beep at a time, never queued.
    void StartOverloadBeep();

    bool IsBeepRunning() const { return m_bBeepRunning; }
    int BeepCount() const { return m_nBeepCount; }

    // --- look
    void OnApplicationLook(int id);

    // --- settings dialog (settings/MainFrameSettings.cpp)
    // Reloads every page, then enables the Capture or Play page by the operating mode.
    void RefreshSettingPages();
    void ShowSettingPage(int page);
    // --- settings pages: null until the settings dialog exists
    ISettingPages* SettingPages() const { return m_pSettingPages; }
    void SetSettingPages(ISettingPages* pages) { m_pSettingPages = pages; }

    // --- live data from the link (MainFrameLiveData.cpp, MainFrameLiveLogs.cpp)
    void OnPlayState(qrplat::WPARAM state);
    void OnSpectrumData();
    void OnPowerData(qrplat::WPARAM subId);
    void OnGpsData(qrplat::WPARAM subId);
    // Draws the play file's logged lines the link has gathered since the last time.
    void OnLoggedLines();
    void OnFullBandData();
    void OnDiskInfo();
    void OnFftReplanned();
    void OnRecordBwChanged();
    void OnDeviceError(qrplat::WPARAM code);
    void OnDataRate(qrplat::WPARAM rate);
    void OnSampleOverload();
    void OnUnitChanging();
    void OnUnitChanged();
    void OnSettingsApplied();
    void OnPowerLogBegin();
    void OnPowerLogEnd();
    void OnStorageChanged();
    void OnEchoRequest();
    void OnPlayEnd();
    void OnPlayAutostart();
    void OnFitSpectrumLevel();

    // --- play bar and play list (MainFramePlayBar.cpp)
    void OnPlayFileSelected();
    void OnPlayPrevFile();
    void OnPlayNextFile();
    void OnPlayRateChanged(qrplat::WPARAM keepData);
    // Mode entries push the system settings first, by generation.
    void SendSystemSettings();
    void SendSystemSettings2();

    // --- spectrum texts and value entry (MainFrameValueEntry.cpp)
    void OnResetSpectrumAxis();
    void OnPreAmpTextClick(qrplat::WPARAM on);
    void OnSpectrumTextEdit(int index, int key);
    void OnSpectrumTextEdit2(int index, int key);

    // --- operating modes (modes/MainFrameModes.cpp)
    void OnCaptureMode();
    void OnPlayMode();
    void OnFullBandMode();
    void OnSystemMode(int systemMode);
    void OnModeCombo();
    void SetMode(int mode);
    void SetMode2(int systemMode);
    void OnSyncModeCombo();
    void OnSyncModeCombo2();

    // --- menu commands (modes/MainFrameCommands.cpp)
    void OnPresetSave();
    void OnPresetLoad();
    void OnRFTriggerRecording();
    void OnRFEventRecording();
    void OnRecordingScheduler();
    void OnTile();
    void OnSimultaneousPlayback();
    void OnAgcToggle();
    void OnBackup();
    void OnLogToExcel();
    // Where presets are offered first: the user's data folder, made when missing.
    static QString PresetFolder();
    // The module calibration tool, made on first use, shown.
    CDialogModuleCal* OpenModuleCalibration();
    // Enabling and check mark of a command from the command-state table.
    void UpdateFromTable(qrplat::UINT id, CCommandMap::UiState& ui) const;

    // --- link (MainFrameConnection.cpp)
    static constexpr int kReconnectPauseMs = 500;  // between dropping a link and the next connect
    static constexpr int kIPHistorySize = 10;
    void OnConnect();
    void OnIPCombo();
    // Returns 1 when it went on to connect, 0 for an empty or refused address (which
    // the history does not take).
    int AddIPHistory(CIPComboBox* combo, const QString& address);
    void MoveIPHistoryToTop(CIPComboBox* combo, const QString& address);
    void ConnectToReceiver(const QString& address);
    void DisconnectReceiver();
    qrplat::LRESULT OnLinkState(qrplat::WPARAM state);
    qrplat::LRESULT OnLinkState2(qrplat::WPARAM state);
    void OnApplyMode();
    void OnResetBars();
    // Rebuilds the toolbar's mode combo for the current generation; 0 for every id.
    qrplat::LRESULT OnToolbarReset(qrplat::UINT toolbarId);
    void OnWaitBoxShow();
    void OnWaitBoxClose();
    // Sets the enabling of every toolbar button from the command state.
    void UpdateToolbarUI();
    CToolBarMain* ToolBar() const { return m_wndToolBar; }

    // Members other windows use.
    QString m_strPendingIP;
    CDialogSettingTab* m_pDlgSetting = nullptr;  // settings dialog, hidden until a Setting command
    QStringList m_lstIPHistory;
    QDialog* m_pDlgPlayFolderList = nullptr;  // play-folder dialog, made with the control-bar pane
    int m_bValueEditBusy = 0;
    CToolBarMain* m_wndToolBar = nullptr;
    CQrStatusBar* m_wndStatusBar = nullptr;
    QDockWidget* m_wndCtrlBar = nullptr;  // control-bar pane
    IControlBarPane* m_pCtrlBarPane = nullptr;  // its record and play bars; null without them
    CDialogWaitMessage* m_dlgWaitMessage = nullptr;
    CDialogSetValue* m_dlgSetValue = nullptr;
    std::uint32_t m_dwLastRenderTick = 0;
    std::uint32_t m_dwRenderTick = 0;
    QPixmap m_bmpBackground;
    std::atomic<int> m_bReportIdle{1};
    // The event-recording dialog; the recording side gives it with m_pRecordingDialogs.
    QDialog* m_dlgEventRecord = nullptr;
    IRecordingDialogs* m_pRecordingDialogs = nullptr;  // given by the recording side; null: commands off

signals:
    // The bars and the play-folder lists were reset (they listen once they exist).
    void BarsReset();

protected:
    void closeEvent(QCloseEvent* e) override;
    // Command prompts (status tips) go to pane 0 (MainFrameStatusBar.cpp).
    bool event(QEvent* e) override;

private:
    void CreateMenus();
    void RegisterCommands();
    void RegisterMessages();
    void RegisterConnection();
    // A message handler after which the toolbar's enabling is brought up to date.
    void OnMessage(qrplat::UINT msg, std::function<qrplat::LRESULT(qrplat::WPARAM, qrplat::LPARAM)> handler);
    // True for an address a receiver can have; otherwise says so in a box.
    bool CheckReceiverAddress(const QString& address, std::uint32_t& device);
    void OnLinkConnected(bool secondGeneration);
    void OnLinkStateCommon(qrplat::WPARAM state);
    void CreateSettingDialog();
    void RegisterSettingCommands();
    void CreateStatusPanes();
    void RegisterLiveDataMessages();
    void RegisterValueEntryMessages();
    void RegisterPlayBarMessages();
    // Spectrum step of the spectrum and full-band handlers: shown data, peak marker,
    // marker readouts, band power and the trigger notifications.
    void FeedSpectrum(const double* shown, std::int32_t count, std::int32_t binOffset);
    void FeedSamples(std::int32_t count);
    // The lines taken from the link into the power and GPS graphs and the map routes.
    void DrawLoggedLines();
    // One GPS sentence into the GPS graph and the map views: a logged one to the routes,
    // a live one to the capture points.
    void DrawGpsSentence(const qr::GpsInfo_t& gps, double power, bool logged);
    // Pane 0 says how many seconds of the play log that just ended never came.
    void ShowLogGaps();
    void RunValueEditor(int index, int key, const QString& initial, bool second);
    void ApplyBandwidth(bool second);
    static QPixmap MakeBackgroundBitmap();
    void RegisterModeCommands();
    void RegisterMenuCommands();
    void OnFirstGenerationMode(std::int32_t mode);
    void SendModeValue(std::uint32_t cmd, std::uint32_t value, int bytes = 4);
    void StoreAndSend(int slot, std::uint32_t cmd, std::uint32_t value, int bytes = 4);
    void RestoreResBW(int saved);
    // Remembers the index in force, unless full band is already on (its own index
    // then would replace the one to restore), and sets the full-band index.
    void EnterFullBandResBW(int& saved);
    // Full band left by a mode switch: the remembered index is restored and sent.
    void LeaveFullBandResBW();
    // Full band left with the link (disconnect, loss, close): the remembered index
    // goes back to the context and the store without a command.
    void ReleaseFullBandResBW();
    // The remembered index back in the context, the store and the link, without a
    // command (0..3 only); the index kept in the store for it is dropped.
    void GiveBackResBW(int saved);
    void DropKeptResBW();
    // At a connect, after the stored settings are loaded: an index kept in the store
    // by a run that ended in full band without a handler is given back.
    void TakeLeftOverResBW();
    void SetAverageFromContext();
    void HidePlayDialogs();
    // A receiver setting: its settings slot and the command that sends it.
    struct SlotCommand {
        int slot;
        std::uint32_t cmd;
    };
    // The full-band view of both generations: simultaneous playback and AGC switched
    // off (each only when on), play dialogs hidden, pages refreshed, the graphs reset.
    void EnterFullBandView(SlotCommand playback, SlotCommand agc);
    void ShowPowerMark(bool shown);
    void ResetGraphsFor(std::int32_t mode);
    void RefreshPanelCopy();
    void SendTriggerOn();

    CQuorelExApp& m_App;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
    CSessionWatcher* m_pSessionWatcher = nullptr;  // a child of the frame
    CCommandMap m_Commands;
    std::unordered_map<qrplat::UINT, QAction*> m_Actions;
    std::map<qrplat::UINT, QTimer*> m_Timers;
    CMdiClientArea* m_pMdiArea = nullptr;
    QMenu* m_pModeMenu1 = nullptr;
    QMenu* m_pModeMenu2 = nullptr;
    bool m_bBeepRunning = false;
    int m_nBeepCount = 0;
    std::unique_ptr<ISettingPages> m_pSettingPageReloads;
    ISettingPages* m_pSettingPages = nullptr;
    CDialogModuleCal* m_pDlgModuleCal = nullptr;
    // Kept between spectrum frames for the record bar's elapsed time.
    std::int32_t m_nLastLogIndex = 0;
    std::uint32_t m_nLastRunState = 0;
    // The wait box's modal loop runs inside OnWaitBoxShow; a show that came while that
    // loop was returning from a close runs the box again once it has returned.
    bool m_bWaitBoxRunning = false;
    bool m_bWaitBoxShowAgain = false;
    // A stopped recording whose record-end answer is overdue (watched on the render tick).
    CRecordEndWait m_RecordEndWait;
    // The last valid GPS position, for sentences without a fix.
    float m_fLastGpsX = 0, m_fLastGpsY = 0;
    // The logged lines taken from the link, kept for the next batch's room.
    std::vector<qr::LoggedLine_t> m_LoggedLines;
    // Pane 0's text on the last play log's missing seconds, while it is shown.
    QString m_strLogGapText;
    // While full band is on: the saved index of its generation (g_nSavedResBW or
    // g_nSavedResBW2), to restore whichever way full band is left.
    int* m_pFullBandSavedResBW = nullptr;
};

}  // namespace qrex
