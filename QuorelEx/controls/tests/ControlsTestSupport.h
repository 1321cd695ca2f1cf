// What the control tests share: one application on the offscreen platform and a few
// event helpers.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

class QWidget;

namespace qrtest {

void EnsureControlsApp();
void ProcessEvents(int rounds = 3);
// Sends a wheel turn of delta to the widget at pos.
void SendWheel(QWidget* widget, QPoint pos, int delta);
// A temporary folder for image files, removed at exit.
QString TempFolder();

}  // namespace qrtest
