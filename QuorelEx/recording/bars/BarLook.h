// The bars' shared look: their colours, the background and tile pictures (drawn here),
// and the folder of the button faces beside the program.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QLineEdit;
class QWidget;

namespace qrex::bars {

inline const QColor kBarOrange(232, 122, 14);
inline const QColor kBarDarkGrey(0x20, 0x20, 0x20);

// The bars' background (952 x 83) and the pane's tile (15 x 83).
QImage BackgroundImage();
QImage TileImage();

// "<program folder>/img", where the bars look for their button faces.
QString ImageFolder();

// Orange text on dark grey, as the bars paint their edits and labels.
void PaintBarColors(QWidget* widget, bool blackBackground = false);

}  // namespace qrex::bars
