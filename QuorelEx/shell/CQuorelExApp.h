// The application object of QuorelEx: the process-wide hub that every window reaches
// through CQuorelExApp::Instance(). It holds the link object's contexts, the graph
// library's function table with the per-graph flags that guard every graph call, the
// window rectangles and the settings, and the six live-view kinds; it runs start-up
// and exit, the View commands and the About box.
//
// It is a plain object, created in main() after the link object and the QApplication
// and destroyed before them.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "CCommandMap.h"
#include "IControlBarPane.h"
#include "CDravinGraphBinding.h"
#include "CLiveViewRegistry.h"
#include "CProfileStore.h"
#include "QrRect.h"
#include "QuorelMFC/QrContexts.h"
#include "SettingKeys.h"
#include "maps/IMapPage.h"
#include "maps/MapPoint.h"

namespace qr {
class CQuorelMFC;
}

namespace qrex {

class CLinkErrorRelay;
class CMapSiteCheck;
class CLiveViewFrame;
class CMainFrame;
class IDesktopServices;
class IPrompter;

inline constexpr int kGraphInstances = 5;  // 0 spectrum, 1 power, 2 GPS, 3 I, 4 Q

// What the application object may be given instead of its defaults (tests do).
struct QuorelExAppOptions {
    QString graphLibraryPath;             // empty: the library beside the program
    IPrompter* prompter = nullptr;        // null: Qt's own boxes and dialogs
    IDesktopServices* desktop = nullptr;  // null: the desktop session's services
};

class CQuorelExApp {
public:
    using Options = QuorelExAppOptions;

    // Binds the graph library (reporting what is missing) and takes the link object.
    explicit CQuorelExApp(qr::CQuorelMFC& link, Options options = {});
    // Exit: closes the main frame if it still stands, saves the window rectangles,
    // restores the screen saver and frees the graph library.
    ~CQuorelExApp();
    CQuorelExApp(const CQuorelExApp&) = delete;
    CQuorelExApp& operator=(const CQuorelExApp&) = delete;

    // The one application object, or null outside its life.
    static CQuorelExApp* Instance();

    // Start-up: window rectangles, the live-view kinds, the main frame, then the
    // post-initialisation. False when the program cannot run.
    bool InitInstance();

    // --- commands (View, About, Exit)
    const CCommandMap& Commands() const { return m_Commands; }
    void OnViewSpectrum();
    void OnViewPower();
    void OnViewGps();
    void OnViewIQ();
    void OnViewGoogleMap();
    void OnViewBaiduMap();
    void OnAppAbout();
    // The kind's one view: created on first use, then shown restored and activated.
    CLiveViewFrame* OpenLiveView(LiveViewTemplate& kind, bool makeVisible);
    CLiveViewRegistry& Templates() { return m_Templates; }
    // The graph's mode; for the spectrum also `SpectrumMode` and the marker readouts.
    void SetGraphMode(int graph, std::int32_t mode);
    // The spectrum's marker count (the link's count is set already) and its readouts.
    void SetSpectrumMarkerCount(std::int32_t count);

    // --- settings
    int PersistSetting(int slot);
    unsigned SendCmdAndPersist(std::uint32_t cmd, std::uint32_t subId, std::size_t length, const void* data,
                               qrplat::WndHandle replyWnd);
    void LoadSettings();
    void LoadSettings2();
    void LoadEventRecordSettings();
    void ApplyGraphColors(int graph);
    void LoadWindowPositions();
    void SaveWindowPositions();
    void GetViewPlacements(QrRect out[8]);
    void SetViewPlacements(const QrRect in[7]);
    // The section of the connected receiver's settings (the program key before any).
    QString ReceiverSection() const;
    CProfileStore& Profile() { return m_Profile; }

    // --- map views (QuorelExAppMaps.cpp)
    // Points for the map views, passed on while the GPS view is shown and the map
    // view exists: logged points (Route), live ones (Capture), playback (Play).
    void FeedGoogleMapRoute(const MapPoint& p);
    void FeedGoogleMapCapture(const MapPoint& p);
    void FeedGoogleMapPlay(const MapPoint& p);
    void FeedBaiduMapRoute(const MapPoint& p);
    void FeedBaiduMapCapture(const MapPoint& p);
    void FeedBaiduMapPlay(const MapPoint& p);
    // Both map views cleared, each when it exists.
    void ClearMaps();
    // The page of a new map view: the factory's when set, else the web page.
    std::unique_ptr<IMapPage> CreateMapPage(bool baidu);
    // The tile template of a map view, from the settings.
    QString MapTileTemplate(bool baidu);
    // The addresses whose reachability is checked at start-up: the hosts of the two
    // views' tile templates, or QUOREL_MAP_SITES ("url,url") when set.
    QStringList MapSites();
    // False when the run was started with arguments: the map views then stay blank.
    bool MapPagesMayLoad() const;
    // True once the start-up check has answered (or was skipped).
    bool MapSitesChecked() const { return m_bMapSitesChecked; }
    // Waits for a running start-up check (tests).
    void WaitForMapSiteCheck();

    // --- parts of the program
    CMainFrame* MainFrame() const;
    qrplat::WndHandle MainWndHandle() const;
    IPrompter& Prompter() { return *m_pPrompter; }
    IDesktopServices& Desktop() { return *m_pDesktop; }
    const CDravinGraphBinding& Graph() const { return m_Graph; }
    CDravinGraphBinding& Graph() { return m_Graph; }
    qr::CQuorelMFC& Link() { return *m_pLink; }
    bool IsSecondGeneration() const;

    // Members shared with the windows, as the windows use them.
    std::uint32_t m_nAppLook = 0;
    qr::_QrCtrlCtx_t* m_pCtrlCtx = nullptr;
    const qr::QrUpdateCtx_t* m_pUpdateCtx = nullptr;
    qr::CQuorelMFC* m_pLink = nullptr;
    int m_bGraphCreated[kGraphInstances] = {};
    int m_bGraphShown[kGraphInstances] = {};
    int m_bSavedScreenSaver = 0;
    int m_bGoogleMapShown = 0;
    int m_bBaiduMapShown = 0;
    int m_bSpareViewShown = 0;
    int m_bRenderEnabled = 0;
    const SettingKey_t* m_pSettingKeys = nullptr;
    QrRect m_rcWindow[kWindowRectCount] = {};
    QPointer<CLiveViewFrame> m_pSpectrumFrame, m_pGpsFrame, m_pIQFrame, m_pPowerFrame, m_pGoogleMapFrame,
        m_pBaiduMapFrame;
    // Makes the control-bar pane when the frame is built; set before InitInstance.
    ControlBarPaneFactory m_fnCreateControlBar;
    // Makes the map views' pages; empty: the web page.
    MapPageFactory m_fnCreateMapPage;
    // Runs the recording scheduler modally over the frame; set before InitInstance. Without
    // it the frame's "Recording Scheduler" command stays disabled.
    std::function<void(CMainFrame& frame)> m_fnRunRecordScheduler;

private:
    void PostInitInstance();
    void StartMapSiteCheck();
    // Before the main window's first show: gives it, once and for all, the native window
    // the web map pages draw into, when they may load in this run.
    void PrepareMainWindowForMapPages();
    void OnMapSitesAnswered(bool google, bool baidu);
    void RegisterTemplates();
    void RegisterCommands();
    // True when the view was opened (connected and its kind registered).
    bool OpenViewCommand(const QString& docName, const QString& notFoundText, std::initializer_list<int*> flags,
                         QPointer<CLiveViewFrame>& frame);
    QString ValueName(int slot) const;
    std::int32_t SlotFieldValue(int slot) const;

    CDravinGraphBinding m_Graph;
    std::unique_ptr<IPrompter> m_OwnedPrompter;
    IPrompter* m_pPrompter = nullptr;
    std::unique_ptr<IDesktopServices> m_OwnedDesktop;
    IDesktopServices* m_pDesktop = nullptr;
    std::unique_ptr<CLinkErrorRelay> m_ErrorRelay;
    CProfileStore m_Profile;
    CLiveViewRegistry m_Templates;
    CCommandMap m_Commands;
    QPointer<CMainFrame> m_pMainWnd;
    bool m_bScreenSaverTaken = false;
    bool m_bPositionsLoaded = false;
    bool m_bMapSitesChecked = false;
    std::unique_ptr<CMapSiteCheck> m_pMapSiteCheck;  // rectangles are written back only once read
};

}  // namespace qrex
