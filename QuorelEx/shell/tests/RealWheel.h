// A mouse-wheel notch as the window system delivers one: to the widget under the
// pointer, marked spontaneous, through the application's notify, the way QTest sends
// its key clicks. Only such an event gets the application's own handling (a widget
// that takes the focus by the wheel takes it here first); one sent with sendEvent
// skips it.
#pragma once

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace qrtest {

// One notch (+1 away from the user, -1 toward) with the pointer at `at` in `over`;
// returns the widget that got it.
inline QWidget* RealWheelAt(QWidget* over, QPoint at, int notches) {
    constexpr int kNotch = 120;
    QWidget* window = over->window();
    const QPoint inWindow = over->mapTo(window, at);
    QWidget* target = window->childAt(inWindow);
    if (target == nullptr) target = window;
    const QPointF local = target->mapFrom(window, inWindow);
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, notches * kNotch), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(target, &wheel);
    return target;
}

// The same at the centre of `over`.
inline QWidget* RealWheel(QWidget* over, int notches) { return RealWheelAt(over, over->rect().center(), notches); }

}  // namespace qrtest
