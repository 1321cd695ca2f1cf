// Start-up and exit of the application object: the graph library's binding with the
// real library, without one and with one that lacks functions; the screen saver; the
// map-site checks; the link's failure texts; the About box.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <clocale>
#include <thread>

#include "CAboutDlg.h"
#include "CControlImages.h"
#include "CMainFrame.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"

using namespace qrex;
using namespace qrtest;

namespace {

// Returns every function pointer of the binding in its table order, cast to void* so that one loop
// can check them all against null.
std::vector<void*> Table(const CDravinGraphBinding& b) {
    return {reinterpret_cast<void*>(b.m_pfnDravinGraph_Init),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_Free),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_Resize),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_LoadInfoFromFile),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_GetDataInfo),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetDataInfo),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_AddNewLayer),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetData),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_ClearData),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_IfOutThenToCenter),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_TimeMark),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_GetDesignInfo),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetDesignInfo),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetMode),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetMarkCount),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_InputUpdate),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetMarkVisible),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetMarkPosition),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_GetMarkData),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_GetFocusedTextIndex),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetCustomText),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_GetCustomTextChecked),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetCustomTextChecked),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_GetCustomTextVisible),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetCustomTextVisible),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetTextFont),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_GetBandPowerArea),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetBandPowerArea),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetBandPowerText),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetMaskLayer),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_SetMaskLayerVisible),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_Undo),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_Render),
            reinterpret_cast<void*>(b.m_pfnDravinGraph_MinMaxHoldInit)};
}

// The stub library held open by the test, so that its counts outlive the program's binding.
class StubLibrary {
public:
    // The library is loaded with RTLD_NOW; if loading fails the handle is null and every Count
    // returns -1.
    StubLibrary() : m_Handle(dlopen(StubGraphLibrary().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL)) {}
    ~StubLibrary() {
        if (m_Handle != nullptr) dlclose(m_Handle);
    }
    // The counter function is looked up on each call, and -1 comes back when either the handle or
    // the symbol is missing.
    int Count(const char* what) const {
        using CountFn = int32_t (*)(const char*);
        auto count =
            m_Handle != nullptr ? reinterpret_cast<CountFn>(dlsym(m_Handle, "DravinGraphStub_Count")) : nullptr;
        return count != nullptr ? count(what) : -1;
    }

private:
    void* m_Handle;
};

// Everything a user can reach once connected: the six views, the render tick and the
// graph texts of the frame's timers.
void ExerciseViews(CQuorelExApp& app) {
    // The six view commands; each must be taken by the frame.
    const qrplat::UINT views[] = {ID_VIEW_SPECTRUM, ID_VIEW_POWER,      ID_VIEW_GPS,
                                  ID_VIEW_IQ,       ID_VIEW_GOOGLE_MAP, ID_VIEW_BAIDU_MAP};
    // An ASSERT here leaves only this helper and not the test.
    for (qrplat::UINT id : views) ASSERT_TRUE(app.MainFrame()->OnCommand(id));
    ProcessEvents();
    app.MainFrame()->RenderGraphs();
    app.MainFrame()->OnTimer(CMainFrame::kTimerOverload);
    for (int g = 0; g < kGraphInstances; ++g) app.ApplyGraphColors(g);
}

}  // namespace

class StartupTest : public ShellFixture {};

TEST_F(StartupTest, RealLibraryBindsAllFunctionsWithoutABox) {
    StartApp(RealGraphLibrary());
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join(" | ").toStdString();
    EXPECT_TRUE(app->Graph().IsLoaded());
    // With the real library, every entry in the table is bound.
    for (void* fn : Table(app->Graph())) EXPECT_NE(fn, nullptr);
    MarkConnected();
    ExerciseViews(*app);
    for (int g = 0; g < kGraphInstances; ++g) EXPECT_EQ(app->m_bGraphCreated[g], 1) << "graph " << g;
}

TEST_F(StartupTest, MissingLibraryShowsOneBoxAndNoGraphIsEverCreated) {
    StartApp(MissingGraphLibrary());
    // Exactly one box, and no other text, is shown for a library that cannot be loaded.
    EXPECT_EQ(prompter.texts, QStringList{"mh_Module is NULL"});
    EXPECT_FALSE(app->Graph().IsLoaded());
    for (void* fn : Table(app->Graph())) EXPECT_EQ(fn, nullptr);
    ASSERT_NE(app->MainFrame(), nullptr);
    MarkConnected();
    ExerciseViews(*app);
    // Without a library no graph is created, even after every view is opened.
    for (int g = 0; g < kGraphInstances; ++g) EXPECT_EQ(app->m_bGraphCreated[g], 0);
    EXPECT_EQ(prompter.texts.size(), 1);
}

TEST_F(StartupTest, LibraryLackingFunctionsNamesEachInTableOrderAndSkipsThem) {
    const StubLibrary stub;
    // Counts are read first and checked as differences, so calls that this loaded copy counted
    // earlier do not matter.
    const int inits = stub.Count("Init");
    StartApp(StubGraphLibrary());
    // One text for each function the stub lacks, in table order; the texts differ in form and are
    // matched exactly.
    EXPECT_EQ(prompter.texts, (QStringList{"m_pfnDravinGraph_Resize NULL", "pfnDravinGraph_LoadInfoFromFile NULL",
                                           "pfnDravinGraph_SetDataInfo NULL", "m_pfnDravinGraph_SetDesignInfo is NULL",
                                           "m_pfnDravinGraph_MinMaxHoldInit NULL"}));
    MarkConnected();
    // Taken after MarkConnected, so only renders from ExerciseViews make the count grow.
    const int renders = stub.Count("Render");
    ExerciseViews(*app);
    // Init and Free are there: the views create their graphs, and the calls to the
    // missing functions (colours, design files, resizing) are skipped.
    EXPECT_EQ(stub.Count("Init"), inits + 5);
    for (int g = 0; g < kGraphInstances; ++g) EXPECT_EQ(app->m_bGraphCreated[g], 1);
    EXPECT_GT(stub.Count("Render"), renders);
    // Stopping frees as many graphs as the views created: five Free calls against the five Init
    // calls above.
    const int freed = stub.Count("Free");
    StopApp();
    EXPECT_EQ(stub.Count("Free"), freed + 5);
}

TEST_F(StartupTest, LibraryIsOpenedOnlyByFullPath) {
    QTemporaryDir folder;
    // The library is copied under its bare file name into an empty folder, which then becomes the
    // current directory.
    ASSERT_TRUE(QFile::copy(RealGraphLibrary(), folder.filePath("libDravinGraphDLL.so")));
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    StartApp(QStringLiteral("libDravinGraphDLL.so"), false);
    // The directory is restored before the checks, so a failed check does not leave it changed.
    QDir::setCurrent(before);
    EXPECT_FALSE(app->Graph().IsLoaded());
    EXPECT_EQ(prompter.texts, QStringList{"mh_Module is NULL"});
}

TEST_F(StartupTest, AnExitBeforeStartUpKeepsTheStoredRectangles) {
    // A stored position that an exit before start-up must leave untouched.
    QSettings("Dravinol", "QuorelEx").setValue("QrMainPos/Left", "11");
    StartApp(RealGraphLibrary(), false);
    StopApp();
    EXPECT_EQ(QSettings("Dravinol", "QuorelEx").value("QrMainPos/Left").toString(), "11");
    // No spectrum position is written by such an exit.
    EXPECT_FALSE(QSettings("Dravinol", "QuorelEx").contains("QrSpectrumPos/Left"));
}

TEST_F(StartupTest, ScreenSaverIsOffWhileRunningAndRestoredAtExit) {
    // Runs once with the saver on at start and once with it off; each must be switched off while
    // running and restored to its start state.
    for (bool atStart : {true, false}) {
        desktop.saverActive = atStart;
        StartApp();
        EXPECT_FALSE(desktop.saverActive);
        EXPECT_EQ(app->m_bSavedScreenSaver, atStart ? 1 : 0);
        StopApp();
        EXPECT_EQ(desktop.saverActive, atStart);
    }
}

// With no arguments both map sites are checked and marked reachable; with a file argument no site
// is checked and both flags stay 0.
TEST_F(StartupTest, MapSitesAreCheckedOnlyWithAnEmptyCommandLine) {
    desktop.reachable = true;
    StartApp();
    // The check runs beside the GUI thread; its answer comes through the event queue.
    app->WaitForMapSiteCheck();
    EXPECT_TRUE(app->MapSitesChecked());
    EXPECT_EQ(desktop.checkedUrls.size(), 2u);
    EXPECT_EQ(link->GetQrCCPtr()->GoogleMapReachable, 1);
    EXPECT_EQ(link->GetQrCCPtr()->BaiduMapReachable, 1);
    StopApp();

    // The flags are reset so that the second start shows they are not set again.
    link->GetQrCCPtr()->GoogleMapReachable = 0;
    link->GetQrCCPtr()->BaiduMapReachable = 0;
    desktop.checkedUrls.clear();
    SetCommandLineArguments({"file.qps"});
    StartApp();
    app->WaitForMapSiteCheck();
    EXPECT_TRUE(app->MapSitesChecked());
    EXPECT_TRUE(desktop.checkedUrls.empty());
    EXPECT_EQ(link->GetQrCCPtr()->GoogleMapReachable, 0);
    EXPECT_EQ(link->GetQrCCPtr()->BaiduMapReachable, 0);
}

TEST_F(StartupTest, PostInitialisationHandsTheLinkTheMainWindowAndClearsTheFlags) {
    // Flags left set before the start: post-initialisation clears every graph's created
    // and shown flag and enables rendering, whatever they held.
    beforeInit = [](CQuorelExApp& a) {
        // This runs before the app's initialisation, so each flag checked below was set to the
        // opposite of what post-initialisation must leave.
        for (int g = 0; g < kGraphInstances; ++g) {
            a.m_bGraphCreated[g] = 1;
            a.m_bGraphShown[g] = 1;
        }
        a.m_bRenderEnabled = 0;
    };
    StartApp();
    ASSERT_NE(app->MainFrame(), nullptr);
    EXPECT_NE(app->MainWndHandle(), qrplat::kNullWnd);
    EXPECT_EQ(link->GetMainWndHandle(), app->MainWndHandle());
    EXPECT_EQ(app->m_pCtrlCtx, link->GetQrCCPtr());
    EXPECT_EQ(app->m_pUpdateCtx, link->GetQrUCPtr());
    for (int g = 0; g < kGraphInstances; ++g) {
        EXPECT_EQ(app->m_bGraphCreated[g], 0) << "graph " << g;
        EXPECT_EQ(app->m_bGraphShown[g], 0) << "graph " << g;
    }
    EXPECT_EQ(app->m_bRenderEnabled, 1);
    // The app instance exists only while running: set at start, null after StopApp.
    EXPECT_EQ(CQuorelExApp::Instance(), app.get());
    StopApp();
    EXPECT_EQ(CQuorelExApp::Instance(), nullptr);
    // After the stop the link holds no main window.
    EXPECT_EQ(link->GetMainWndHandle(), qrplat::kNullWnd);
}

TEST_F(StartupTest, NumbersLeaveTheLocaleOnceTheApplicationStands) {
    // An empty name takes the locale from the environment; once the app stands, LC_NUMERIC must be
    // "C" again.
    std::setlocale(LC_NUMERIC, "");
    StartApp(RealGraphLibrary(), false);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(StartupTest, LinkFailureTextsAreShownOnTheGuiThreadInOrder) {
    StartApp();
    const auto gui = std::this_thread::get_id();
    // Reports from a worker thread are shown later on the GUI thread, in the order sent; the GUI
    // thread's own report comes first because it is shown at once.
    std::thread worker([this] {
        link->Show_MsgBox("socket() Error");
        link->Show_MsgBox("bind() Error");
    });
    worker.join();
    link->Show_MsgBox("Alloc Failed");  // from the GUI thread: at once
    ProcessEvents();
    EXPECT_EQ(prompter.texts, (QStringList{"Alloc Failed", "socket() Error", "bind() Error"}));
    // Each box was shown on the GUI thread.
    for (auto id : prompter.threads) EXPECT_EQ(id, gui);

    // Once the application has gone, a late report reaches no box.
    StopApp();
    // A report after StopApp adds no box, so the count stays at 3.
    std::thread late([this] { link->Show_MsgBox("Connect Port Fail"); });
    late.join();
    ProcessEvents();
    EXPECT_EQ(prompter.texts.size(), 3);
}

TEST(AboutBox, ShowsTheFourVersionPartsMostSignificantFirst) {
    EnsureQtTestEnvironment();
    FakeDesktop desktop;
    CAboutDlg about(qr::_QrVer_u::Pack(2, 2, 3, 2), desktop);
    EXPECT_EQ(about.ShownVersionText(), QStringLiteral("QuorelEx, Version : 2.2.3.2"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About QuorelEx"));
    // Each part is shown in decimal, even 255 and a 0.
    EXPECT_EQ(CAboutDlg::VersionText(qr::_QrVer_u::Pack(12, 0, 255, 7)),
              QStringLiteral("QuorelEx, Version : 12.0.255.7"));
}

// The About box as the Help menu opens it: the version it shows is the one in the main
// window's title, it has its picture, and its link goes to the desktop's browser.
TEST_F(StartupTest, AboutBoxFromTheMenuShowsTheTitlesVersionAndOpensItsLink) {
    StartApp();
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    QAction* about = frame->CommandAction(ID_APP_ABOUT);
    ASSERT_NE(about, nullptr);
    QString shown;
    bool pictured = false;
    // The zero-delay timer runs inside the About box's modal loop, which `trigger` enters; it
    // reads the box, clicks its link and accepts, so `trigger` returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        shown = box->ShownVersionText();
        pictured = box->Picture()->pixmap().width() == CControlImages::kIconSize;
        box->grab().save(ScreenshotPath(QStringLiteral("quorelex-about.png")));
        QLabel* link = box->Link();
        // A click on the middle of the address text.
        const int textWidth = link->fontMetrics().horizontalAdvance(QString::fromLatin1(CAboutDlg::kMakerUrl));
        // The click lands at half the address text's width from the label's left content edge,
        // halfway down.
        const QPoint at(link->contentsRect().left() + textWidth / 2, link->contentsRect().center().y());
        QTest::mouseClick(link, Qt::LeftButton, {}, at);
        box->accept();
    });
    about->trigger();
    const QString title = frame->windowTitle();
    const QString version = shown.section(QStringLiteral(" : "), 1);
    EXPECT_EQ(shown, QStringLiteral("QuorelEx, Version : 2.2.3.2"));
    EXPECT_EQ(title, QStringLiteral("QuorelEx-%1-20190508").arg(version));
    EXPECT_TRUE(pictured);
    EXPECT_EQ(desktop.openedUrls, std::vector<std::string>{CAboutDlg::kMakerUrl});
    EXPECT_FALSE(frame->windowIcon().isNull());
}
