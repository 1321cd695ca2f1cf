/*
 * Builds and tears down the application object, which windows reach through the global pointer set
 * in the constructor. The constructor picks the prompter and desktop services, either the ones
 * given or owned defaults, then binds the graph library and hooks the link's store observer.
 * InitInstance loads the window rectangles, registers the six live-view kinds, builds and shows
 * the main frame, and then runs PostInitInstance. PostInitInstance hands the frame's handle to the
 * link and takes over the screen saver. The destructor undoes these steps, first detaching the
 * link and deleting the windows, then saving the settings, then releasing the services.
 */
#include "CQuorelExApp.h"

#include <QCoreApplication>
#include <QStringList>

#include <clocale>
#include <cstdlib>

#include "CDesktopServices.h"
#include "CLinkErrorRelay.h"
#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CQtPrompter.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"
#include "maps/CBaiduMapFrame.h"
#include "maps/CGoogleMapFrame.h"
#include "maps/CMapSiteCheck.h"
#include "views/CGpsFrame.h"
#include "views/CIQFrame.h"
#include "views/CPowerFrame.h"
#include "views/CSpectrumFrame.h"
#include "views/CSpectrumView.h"
#include "platform/MessageRouter.h"

namespace qrex {
namespace {

// Set in the constructor and cleared in the destructor; Instance returns it.
CQuorelExApp* g_pApp = nullptr;

}  // namespace

CQuorelExApp::CQuorelExApp(qr::CQuorelMFC& link, Options options) {
    // QApplication has switched the process to the user's locale; numbers in files and
    // on the wire must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    g_pApp = this;
    if (options.prompter == nullptr) m_OwnedPrompter = std::make_unique<CQtPrompter>();
    // A default is owned only when none is given; everything else goes through this pointer, so a
    // given prompter must outlive this object.
    m_pPrompter = options.prompter != nullptr ? options.prompter : m_OwnedPrompter.get();
    if (options.desktop == nullptr) m_OwnedDesktop = std::make_unique<CDesktopServices>();
    m_pDesktop = options.desktop != nullptr ? options.desktop : m_OwnedDesktop.get();
    // Built once the prompter is chosen, because the relay receives it.
    m_ErrorRelay = std::make_unique<CLinkErrorRelay>(link, *m_pPrompter);

    const QString library =
        options.graphLibraryPath.isEmpty() ? CDravinGraphBinding::DefaultLibraryPath() : options.graphLibraryPath;
    // Binding failures are shown through the chosen prompter, which is why that prompter is picked
    // first.
    m_Graph.Bind(library, [this](const QString& text) { m_pPrompter->MessageBox(text); });

    m_pLink = &link;
    // Whatever window stores a receiver setting, the spectrum panel's working copy takes
    // the same value, so the panel's next step starts from what was sent.
    link.SetStoreObserver([this](const std::function<void(qr::DeviceStatus_t&)>& sameWrite) {
        QWidget* view = nullptr;
        // The working copy is updated only when GetSpectrumView answers 1 and the view is a
        // CSpectrumView.
        if (GetSpectrumView(*this, &view) != 1) return;
        if (auto* spectrum = qobject_cast<CSpectrumView*>(view)) sameWrite(spectrum->Panel().m_DevStatus);
    });
    m_pSettingKeys = SettingKeys();
    RegisterCommands();
}

CQuorelExApp::~CQuorelExApp() {
    // Detached first, because the observer's lambda captures this.
    m_pLink->SetStoreObserver(nullptr);
    // A site check still running ends before the windows and the desktop go.
    m_pMapSiteCheck.reset();
    // The main frame and its live views leave their rectangles and free their graphs.
    delete m_pMainWnd.data();
    // Saved after the frame is deleted, so rectangles the windows leave while closing are
    // included.
    SaveWindowPositions();
    m_Profile.Sync();
    // Restores the screen saver only if PostInitInstance took it, using the state it read then.
    if (m_bScreenSaverTaken) m_pDesktop->SetScreenSaverActive(m_bSavedScreenSaver != 0);
    m_Graph.Free();
    // Clears the handle given to the link in PostInitInstance, because the frame no longer exists.
    m_pLink->SetMainWndHandle(qrplat::kNullWnd);
    m_ErrorRelay.reset();
    g_pApp = nullptr;
}

CQuorelExApp* CQuorelExApp::Instance() { return g_pApp; }

bool CQuorelExApp::InitInstance() {
    LoadWindowPositions();
    // The bar layout and the look start from their defaults at every start.
    m_Profile.RemoveSection(QString::fromLatin1(kSectionWorkspace));
    RegisterTemplates();
    m_pMainWnd = new CMainFrame(*this);
    // A frame that fails to load is deleted and start-up reports false; the QPointer then reads
    // null.
    if (!m_pMainWnd->LoadFrame()) {
        delete m_pMainWnd.data();
        return false;
    }
    PrepareMainWindowForMapPages();
    m_pMainWnd->show();
    PostInitInstance();
    return true;
}

void CQuorelExApp::PostInitInstance() {
    // The handle exists only once the frame is built, so this step waits until after InitInstance
    // has made the frame.
    m_pLink->SetMainWndHandle(MainWndHandle());
    m_pCtrlCtx = m_pLink->GetQrCCPtr();
    m_pUpdateCtx = m_pLink->GetQrUCPtr();
    // Every graph starts neither created nor shown.
    for (int g = 0; g < kGraphInstances; ++g) {
        m_bGraphCreated[g] = 0;
        m_bGraphShown[g] = 0;
    }
    m_bRenderEnabled = 1;

    // The current state is remembered before it is disabled, and the flag tells the destructor
    // there is a state to restore.
    m_bSavedScreenSaver = m_pDesktop->GetScreenSaverActive() ? 1 : 0;
    m_pDesktop->SetScreenSaverActive(false);
    m_bScreenSaverTaken = true;

    // The record bar shows first, in its idle look.
    if (m_pMainWnd && m_pMainWnd->m_pCtrlBarPane != nullptr) m_pMainWnd->m_pCtrlBarPane->ShowRecordBar();

    // The settings pages start from the settings in force, enabled by the mode.
    m_pMainWnd->RefreshSettingPages();

    StartMapSiteCheck();
    // A run without a user (the demo) names the receiver to connect to, as the
    // discovery dialog would hand it over.
    const QString address = qEnvironmentVariable("QUOREL_CONNECT_ON_START");
    if (!address.isEmpty() && m_pMainWnd) {
        m_pMainWnd->m_strPendingIP = address;
        // Posted, not called, so the connect runs from the queue after start-up returns and reads
        // the address from m_strPendingIP.
        qrplat::PostMessage(MainWndHandle(), WM_COMMAND, ID_IP_COMBO, 0);
    }
}

void CQuorelExApp::RegisterTemplates() {
    // Cleared first, so a repeated call leaves no duplicate kinds.
    m_Templates.Clear();
    // Each kind lists its graph instances, its graph file and pointers to its shown flags in this
    // object; the IQ kind uses two graphs, 3 and 4.
    m_Templates.Register({311,
                          QStringLiteral("Spectrum"),
                          QStringLiteral("Spectrum"),
                          1,
                          {0},
                          QStringLiteral("Spectrum.dgd"),
                          {&m_bGraphShown[0]},
                          {},
                          [](CQuorelExApp& app, const LiveViewTemplate& kind) { return new CSpectrumFrame(app, kind); }});
    m_Templates.Register({312,
                          QStringLiteral("Power"),
                          QStringLiteral("Power"),
                          2,
                          {1},
                          QStringLiteral("Power.dgd"),
                          {&m_bGraphShown[1]},
                          {},
                          [](CQuorelExApp& app, const LiveViewTemplate& kind) { return new CPowerFrame(app, kind); }});
    m_Templates.Register({313,
                          QStringLiteral("Gps"),
                          QStringLiteral("Gps"),
                          3,
                          {2},
                          QStringLiteral("GPS.dgd"),
                          {&m_bGraphShown[2]},
                          {},
                          [](CQuorelExApp& app, const LiveViewTemplate& kind) { return new CGpsFrame(app, kind); }});
    m_Templates.Register({128,
                          QStringLiteral("IQ"),
                          QStringLiteral("IQ"),
                          4,
                          {3, 4},
                          QStringLiteral("IQData.dgd"),
                          {&m_bGraphShown[3], &m_bGraphShown[4]},
                          {},
                          [](CQuorelExApp& app, const LiveViewTemplate& kind) { return new CIQFrame(app, kind); }});
    // The map kinds use no graph and no graph file and keep their own shown flags.
    m_Templates.Register({115,
                          QStringLiteral("Google Map"),
                          QStringLiteral("Google Map"),
                          5,
                          {},
                          QString(),
                          {&m_bGoogleMapShown},
                          {},
                          [](CQuorelExApp& app, const LiveViewTemplate& kind) { return new CGoogleMapFrame(app, kind); }});
    m_Templates.Register({118,
                          QStringLiteral("Baidu Map"),
                          QStringLiteral("Baidu Map"),
                          6,
                          {},
                          QString(),
                          {&m_bBaiduMapShown},
                          {},
                          [](CQuorelExApp& app, const LiveViewTemplate& kind) { return new CBaiduMapFrame(app, kind); }});
}

void CQuorelExApp::RegisterCommands() {
    m_Commands.On(ID_VIEW_SPECTRUM, [this] { OnViewSpectrum(); });
    m_Commands.On(ID_VIEW_POWER, [this] { OnViewPower(); });
    m_Commands.On(ID_VIEW_GPS, [this] { OnViewGps(); });
    m_Commands.On(ID_VIEW_IQ, [this] { OnViewIQ(); });
    m_Commands.On(ID_VIEW_GOOGLE_MAP, [this] { OnViewGoogleMap(); });
    m_Commands.On(ID_VIEW_BAIDU_MAP, [this] { OnViewBaiduMap(); });
    m_Commands.On(ID_APP_ABOUT, [this] { OnAppAbout(); });
    m_Commands.On(ID_APP_EXIT, [this] {
        // Exit closes the frame instead of quitting directly, so the frame's close handling runs.
        if (m_pMainWnd) m_pMainWnd->close();
    });
}

CMainFrame* CQuorelExApp::MainFrame() const { return m_pMainWnd.data(); }

// Null handle while the frame is absent or after its deletion.
qrplat::WndHandle CQuorelExApp::MainWndHandle() const { return m_pMainWnd ? m_pMainWnd->Handle() : qrplat::kNullWnd; }

bool CQuorelExApp::IsSecondGeneration() const {
    // The context is checked first, so before PostInitInstance the answer is false without reading
    // the link's status.
    return m_pCtrlCtx != nullptr && qr::QrIsSecondGeneration(m_pLink->CopyDevStatus().ProductCatalog);
}

}  // namespace qrex
