// The images of the bitmap slider and the digit wheels, the bars' button faces and the
// main program's icon, all drawn here by our own code. Images are found by the
// resource ids their owners use.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

namespace qrex {

class CControlImages {
public:
    // Position slider: channel beyond the thumb, channel up to it, thumb, thumb dragged.
    static constexpr int kChannel = 428;
    static constexpr int kChannelActive = 429;
    static constexpr int kThumb = 430;
    static constexpr int kThumbActive = 431;
    // Digit wheels: base + digit, one set shown while the wheel has the focus.
    static constexpr int kDigitsHighlighted = 459;
    static constexpr int kDigitsNormal = 469;
    static constexpr int kDigitCount = 10;

    static constexpr int kChannelWidth = 260;
    static constexpr int kChannelHeight = 16;
    static constexpr int kThumbWidth = 12;
    static constexpr int kDigitWidth = 16;
    static constexpr int kDigitHeight = 24;
    // The main program's icon: its main window's, its About box's and the play-folder dialog's.
    static constexpr int kProgramIcon = 108;
    static constexpr int kIconSize = 32;

    // The colour that the digit faces leave transparent (magenta).
    static constexpr QRgb kDigitKey = 0xFFFF00FF;
    // The key of the button faces, as the bars pass it.
    static constexpr QRgb kFaceKey = 0xFFFEFEFE;
    static constexpr int kFaceSize = 32;

    // The folder image of the play-folder tree's items.
    static constexpr int kFolderImageSize = 16;

    // The image of a resource id; a null image for an id that has none.
    static QImage Image(int resourceId);
    // The program's icon as windows wear it: the main window, its dialogs and its views.
    static QIcon ProgramWindowIcon();

    static QImage FolderImage();

    // The bars' button faces: four-frame strips named as the bars load them.
    static QStringList ButtonFaceNames();
    static QImage ButtonFace(const QString& fileName);
    // Writes every button face into folder as BMP files; false when one cannot be written.
    static bool WriteButtonFaces(const QString& folder);
};

}  // namespace qrex
