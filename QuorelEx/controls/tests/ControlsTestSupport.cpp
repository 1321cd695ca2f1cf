/*
 * Helpers for the control tests: one QApplication built on the first call, event pumping that also
 * runs deferred deletes, synthetic wheel events, and a temporary folder shared by the whole run.
 */
#include "ControlsTestSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>

namespace qrtest {
namespace {

// QApplication keeps references to argc and argv, so both must live for the whole program.
int g_argc = 1;
char g_name[] = "quorel_controls_tests";
char* g_argv[] = {g_name, nullptr};

}  // namespace

void EnsureControlsApp() {
    static QApplication* application = nullptr;
    if (application == nullptr) application = new QApplication(g_argc, g_argv);
}

void ProcessEvents(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents does not carry out deleteLater deletions, so each round sends them
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void SendWheel(QWidget* widget, QPoint pos, int delta) {
    QWheelEvent wheel(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

QString TempFolder() {
    static QTemporaryDir folder;  // removed when the test program ends
    return folder.path();
}

}  // namespace qrtest
