#include "ReplayTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace qsttest {

namespace {

// Ends the application once every test has run, before the program's own exit: the
// web engine tears its browser down with the application, and left to the exit-time
// destructors that teardown now and then corrupted the heap.
class GuiAppEnvironment : public ::testing::Environment {
public:
    void TearDown() override { delete QCoreApplication::instance(); }
};

QString Coord(double v) { return QString::number(v, 'f', 4); }

}  // namespace

void EnsureGuiApp() {
    static int argc = 1;
    static char name[] = "tracer_replay_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() != nullptr) return;
    // Tests may run as root, where the browser's sandbox cannot start.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    new QApplication(argc, argv);
    ::testing::AddGlobalTestEnvironment(new GuiAppEnvironment);
}

bool WaitFor(const std::function<bool()>& Done, int TimeoutMs) {
    QDeadlineTimer deadline(TimeoutMs);
    while (!Done()) {
        if (deadline.hasExpired()) return Done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

RecordingTracerMap::RecordingTracerMap(bool LaunchOk) : launchOk(LaunchOk), widget_(new QWidget) {}

RecordingTracerMap::~RecordingTracerMap() {
    // The window took the widget into its layout unless it never got that far.
    if (widget_->parent() == nullptr) delete widget_;
}

QWidget* RecordingTracerMap::Widget() { return widget_; }

void RecordingTracerMap::Launch() {
    ++launches;
    state = launchOk ? TLaunchState::Launched : TLaunchState::Failed;
    if (OnLaunched) OnLaunched(launchOk);
}

void RecordingTracerMap::AddMarker(const QString& Title, double Latitude, double Longitude) {
    calls << QStringLiteral("add|%1|%2|%3").arg(Title, Coord(Latitude), Coord(Longitude));
    ++markers;
}

void RecordingTracerMap::MoveMarker(double Latitude, double Longitude) {
    calls << QStringLiteral("move|%1|%2").arg(Coord(Latitude), Coord(Longitude));
}

void RecordingTracerMap::PanTo(double Latitude, double Longitude) {
    calls << QStringLiteral("pan|%1|%2").arg(Coord(Latitude), Coord(Longitude));
}

void RecordingTracerMap::ClearMarkers() {
    calls << QStringLiteral("clear");
    markers = 0;
}

QStringList RecordingTracerMap::Calls(const QString& kind) const {
    QStringList out;
    for (const QString& c : calls)
        if (c == kind || c.startsWith(kind + '|')) out << c;
    return out;
}

}  // namespace qsttest
