// How the programs draw on this machine's kind of display: an X server without a GPU
// (Xvfb), where OpenGL is only Mesa's software rasterizer. The start-up choice must land
// on Qt Quick's software backend, so that windows with web views are composed without
// OpenGL, and a web page must still draw there. The shipped programs themselves are
// started too, and must report the same choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <cstdlib>
#include <string>

#include "CDrawingBackend.h"
#include "XvfbEnvironment.h"

using qrex::CDrawingBackend;
using qrtest::XvfbEnvironment;

namespace {

constexpr int kPageTimeoutMs = 60000;    // the browser starts within it
constexpr int kReportTimeoutMs = 30000;  // a program's start, up to its first window
const char* const kUserDrawingVariables[] = {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND", "QT_OPENGL"};

// An X server of the program's own, started before the Qt application exists; the
// user's drawing settings are cleared so that the machine alone decides.
class XServerEnvironment : public XvfbEnvironment {
public:
    void SetUp() override {
        XvfbEnvironment::SetUp();
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        for (const char* name : kUserDrawingVariables) ::unsetenv(name);
    }
};

[[maybe_unused]] const auto* const kXServer = ::testing::AddGlobalTestEnvironment(new XServerEnvironment);

template <class Pred>
bool WaitUntil(Pred done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

bool HasColour(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
}

}  // namespace

// In one process, in the programs' order: the application with shared GL contexts,
// then the choice, then the first window.
TEST(DrawingOnXvfb, TheChoiceIsSoftwareAndAWebPageStillDraws) {
    static int argc = 1;
    static char name[] = "quorelex_drawing_tests";
    static char* argv[] = {name, nullptr};
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    const std::optional<QString> renderer = CDrawingBackend::ProbeRenderer();
    EXPECT_TRUE(!renderer || CDrawingBackend::IsSoftwareRasterizer(*renderer))
        << "a GPU on an Xvfb display: " << renderer->toStdString();
    ASSERT_EQ(CDrawingBackend::Apply(), CDrawingBackend::Choice::Software);
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));

    QWebEngineView view;
    view.resize(320, 240);
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    view.setHtml(QStringLiteral("<html><body style='margin:0;background:#1f8f3a'></body></html>"));
    view.show();
    ASSERT_TRUE(WaitUntil([&] { return loaded; }, kPageTimeoutMs));

    // The view's surface is a Qt Quick window: it composes with the software renderer.
    QQuickWidget* surface = view.findChild<QQuickWidget*>();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return surface->quickWindow()->rendererInterface() != nullptr; }, kPageTimeoutMs));
    EXPECT_EQ(surface->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    EXPECT_TRUE(WaitUntil([&] { return HasColour(view.grab().toImage(), qRgb(0x1f, 0x8f, 0x3a)); }, kPageTimeoutMs))
        << "the page's colour never showed";
}

// The shipped programs, started as a user starts them, report the same choice before
// their first window.
TEST(DrawingOnXvfb, TheShippedProgramsChooseSoftware) {
    static int argc = 1;
    static char name[] = "quorelex_drawing_tests";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);  // for the processes' events
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    for (const char* program : {QUOREL_TEST_APP, QUOREL_TEST_TRACER}) {
        SCOPED_TRACE(program);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quorel.drawing.info=true"));
        // The map-site check of QuorelEx goes to a dead loopback port.
        env.insert(QStringLiteral("QUOREL_MAP_SITES"), QStringLiteral("http://127.0.0.1:9/,http://127.0.0.1:9/"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QString::fromLatin1(program), {});
        ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (!output.contains("quorel.drawing") && clock.elapsed() < kReportTimeoutMs &&
               process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            output += process.readAll();
        }
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
        output += process.readAll();
        EXPECT_TRUE(output.contains("drawing: software")) << output.toStdString();
    }
}
