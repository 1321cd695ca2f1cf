// The file utility's window icon and its select-all header images, drawn here.
#pragma once

#include <QIcon>

class QWidget;

// A small spectrum trace over a file page.
QIcon MakeFileUtilIcon();
// A 13 x 13 check box in the widget's style, checked or not.
QIcon MakeHeaderCheckIcon(const QWidget* widget, bool checked);
