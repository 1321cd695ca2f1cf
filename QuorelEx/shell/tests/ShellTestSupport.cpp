#include "ShellTestSupport.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

#include "CMainFrame.h"

namespace qrtest {
namespace {

int g_argc = 1;
std::vector<std::string> g_argStore = {"quorelex_shell_tests"};
char* g_argv[8] = {};

}  // namespace

namespace {

// Ends the application once every test has run, before the program's own exit: the
// web engine tears its browser down with the application, and left to the exit-time
// destructors that teardown now and then corrupted the heap.
class QtAppEnvironment : public ::testing::Environment {
public:
    void TearDown() override { delete QCoreApplication::instance(); }
};

}  // namespace

void EnsureQtTestEnvironment() {
    // Removed when the test program ends.
    static QTemporaryDir config;
    static QApplication* application = nullptr;
    if (application != nullptr) return;
    // The settings of the tests never touch the user's own.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QUOREL_MAP_SITES", "http://127.0.0.1:9/,http://127.0.0.1:9/");
    // Tests that show a real map page may run as root, where the browser's sandbox
    // cannot start; the page's views share the application's GL context.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    g_argv[0] = g_argStore[0].data();
    application = new QApplication(g_argc, g_argv);
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
}

void SetCommandLineArguments(const std::vector<std::string>& arguments) {
    // QCoreApplication reads its arguments from the argc and argv it was given.
    g_argStore.resize(1);
    for (const std::string& a : arguments) g_argStore.push_back(a);
    for (std::size_t i = 0; i < g_argStore.size() && i < std::size(g_argv) - 1; ++i) g_argv[i] = g_argStore[i].data();
    g_argc = static_cast<int>(g_argStore.size());
}

void ProcessEvents(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

qr::LinkConfig LoopbackConfig() {
    qr::LinkConfig config;
    config.broadcastAddress = "127.255.255.255";
    config.unicastDiscovery = {"127.0.0.2"};
    return config;
}

QString RealGraphLibrary() { return QStringLiteral(QUOREL_TEST_GRAPH_LIBRARY); }
QString StubGraphLibrary() { return QStringLiteral(QUOREL_TEST_STUB_LIBRARY); }
QString MissingGraphLibrary() { return QStringLiteral("/nonexistent/folder/libDravinGraphDLL.so"); }

QString ScreenshotPath(const QString& file) {
    const QByteArray folder = qgetenv("QUOREL_SCREENSHOT_DIR");
    return (folder.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(folder)) + QLatin1Char('/') + file;
}

void ShellFixture::SetUp() {
    EnsureQtTestEnvironment();
    SetCommandLineArguments({});
    QSettings("Dravinol", "QuorelEx").clear();
    link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
}

void ShellFixture::TearDown() {
    StopApp();
    link.reset();
}

void ShellFixture::StartApp(const QString& graphLibrary, bool init) {
    qrex::CQuorelExApp::Options options;
    options.graphLibraryPath = graphLibrary;
    options.prompter = appPrompter != nullptr ? appPrompter : &prompter;
    options.desktop = &desktop;
    app = std::make_unique<qrex::CQuorelExApp>(*link, options);
    if (!realMapPages) app->m_fnCreateMapPage = [](bool) { return std::make_unique<BlankMapPage>(); };
    if (beforeInit) beforeInit(*app);
    if (init) {
        ASSERT_TRUE(app->InitInstance());
        ProcessEvents();
    }
}

void ShellFixture::StopApp() {
    app.reset();
    ProcessEvents();
}

void ShellFixture::MarkConnected() { link->GetQrCCPtr()->LinkState = qr::LINK_CONNECTED; }

}  // namespace qrtest
