/*
 * Draws every image the controls and the program need with QPainter at run time, rather than
 * loading any from disk: the position slider's channel and thumb, the digit-wheel faces, the
 * program icon, the play-folder image and the bars' four-frame button strips. Image maps a
 * resource id to one of the painters in the anonymous namespace, and ButtonFace and
 * WriteButtonFaces look file names up in kFaces and render the strip for the matching glyph. Keyed
 * images are filled with their key first, and their outer edges are drawn without antialiasing, so
 * key pixels stay exact. Nothing is cached: each call paints a new image.
 */
#include "CControlImages.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>

namespace qrex {
namespace {

// These colours are shared by several painters; kFill, for one, is the filled channel, the pressed
// ink of the strips and the icon's marker.
const QColor kGroove(34, 34, 34);
const QColor kGrooveEdge(90, 90, 90);
const QColor kFill(232, 122, 14);  // the bars' orange
const QColor kThumbFace(214, 214, 214);
const QColor kThumbFaceActive(255, 196, 120);
const QColor kThumbEdge(70, 70, 70);
const QColor kWheelNormal(32, 32, 32);
const QColor kWheelHighlighted(88, 58, 20);
const QColor kSegmentOn(255, 150, 40);
const QColor kSegmentOff(58, 48, 40);
const QColor kSegmentOffHighlighted(112, 78, 34);

// Paints the whole 260x16 image grey, then a groove 6 pixels high from y=5, inset 2 pixels at each
// side (256 wide), orange up to the thumb or dark beyond it.
QImage Channel(bool filled) {
    QImage image(CControlImages::kChannelWidth, CControlImages::kChannelHeight, QImage::Format_RGB32);
    image.fill(QColor(48, 48, 48));
    QPainter painter(&image);
    const QRect groove(2, 5, image.width() - 4, 6);
    painter.fillRect(groove, filled ? kFill : kGroove);
    painter.setPen(kGrooveEdge);
    // A QRect outline with a 1-pixel pen covers width+1 by height+1 pixels, so shrinking by one
    // keeps the 256x6 border on the groove.
    painter.drawRect(groove.adjusted(0, 0, -1, -1));
    return image;
}

// Paints a 12x16 thumb on a key background, lighter while it is dragged.
QImage Thumb(bool active) {
    QImage image(CControlImages::kThumbWidth, CControlImages::kChannelHeight, QImage::Format_RGB32);
    // The top-left pixel is the thumb's transparent colour.
    image.fill(QColor::fromRgb(CControlImages::kDigitKey));
    QPainter painter(&image);
    painter.setPen(kThumbEdge);
    painter.setBrush(active ? kThumbFaceActive : kThumbFace);
    // The outline spans x 1..10 and y 1..14, which leaves a 1-pixel key border all round.
    painter.drawRect(1, 1, image.width() - 3, image.height() - 3);
    painter.setPen(kThumbEdge);
    // With mid = 6, the two grip lines run at x=5 and x=7, from y=5 to y=10.
    const int mid = image.width() / 2;
    painter.drawLine(mid - 1, 5, mid - 1, image.height() - 6);
    painter.drawLine(mid + 1, 5, mid + 1, image.height() - 6);
    return image;
}

// A dark tile with a spectrum trace: noise floor, one carrier, and its marker.
QImage ProgramIcon() {
    constexpr int side = CControlImages::kIconSize;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kGrooveEdge, 1));
    painter.setBrush(kGroove);
    // The 0.5 offsets put the 1-pixel pen on pixel centres, so the antialiased border stays sharp.
    painter.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), 5, 5);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    // Grid lines fall at y=9, 16 and 23; 30 is not below side - 4 = 28.
    for (int y = 9; y < side - 4; y += 7) painter.drawLine(QPointF(4, y + 0.5), QPointF(side - 4, y + 0.5));
    QPainterPath trace;
    constexpr double floorY = 25.0, peak = 17.0, centre = side / 2.0;
    for (int x = 3; x <= side - 3; ++x) {
        // A Gaussian around centre = 16, scaled by 2.4 pixels, raises the trace by up to 17 above
        // the floor at y=25.
        const double u = (x - centre) / 2.4;
        // Multiples of 3 are tested first, so x=6 gets +1.4. Other even x get -0.6 and the rest
        // +0.3. At x=16 this gives y = 25 - 17 - 0.6 = 7.4.
        const double ripple = (x % 3 == 0) ? 1.4 : ((x % 2 == 0) ? -0.6 : 0.3);
        const QPointF point(x, floorY - peak * std::exp(-u * u) + ripple);
        if (x == 3) {
            trace.moveTo(point);
        } else {
            trace.lineTo(point);
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x0E, 0x7A, 0xE8), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(trace);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFill);
    // A small downward triangle whose tip (16, 6.5) sits just above the peak of the trace.
    painter.drawPolygon(QPolygonF({QPointF(centre, 6.5), QPointF(centre - 3.5, 2), QPointF(centre + 3.5, 2)}));
    return image;
}

// Seven segments a..g, lit per digit.
constexpr std::array<unsigned, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Paints one 16x24 wheel face. Image only passes digits 0..9, which index kSegments.
QImage Digit(int digit, bool highlighted) {
    QImage image(CControlImages::kDigitWidth, CControlImages::kDigitHeight, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(CControlImages::kDigitKey));
    QPainter painter(&image);
    // Square corners are cut so that the key shows there; no smoothing, so no pixel is
    // a blend of the key and the face.
    painter.fillRect(1, 0, image.width() - 2, image.height(), highlighted ? kWheelHighlighted : kWheelNormal);
    // Two overlapping rectangles cover the face except for its four corner pixels.
    painter.fillRect(0, 1, image.width(), image.height() - 2, highlighted ? kWheelHighlighted : kWheelNormal);
    // With these values (l=3, r=12, t=3, m=12, b=20), the segment rectangles are 2 pixels thick
    // and meet at the middle row m.
    const int l = 3, r = image.width() - 4, t = 3, m = image.height() / 2, b = image.height() - 4;
    const QRect segments[7] = {
        QRect(l + 1, t, r - l - 1, 2),      QRect(r - 1, t + 1, 2, m - t - 1), QRect(r - 1, m + 1, 2, b - m - 1),
        QRect(l + 1, b - 1, r - l - 1, 2),  QRect(l, m + 1, 2, b - m - 1),     QRect(l, t + 1, 2, m - t - 1),
        QRect(l + 1, m - 1, r - l - 1, 2),
    };
    for (int s = 0; s < 7; ++s) {
        // Bit s of the digit's entry lights segments[s]. From the geometry, the order is top,
        // upper right, lower right, bottom, lower left, upper left and middle. Unlit segments are
        // still drawn, in a dim colour that brightens with the highlight.
        const bool lit = (kSegments[static_cast<std::size_t>(digit)] >> s) & 1U;
        painter.fillRect(segments[s], lit ? kSegmentOn : (highlighted ? kSegmentOffHighlighted : kSegmentOff));
    }
    return image;
}

enum class Glyph { Open, Play, Stop, Record, Previous, Next, TimeSet };

struct Face {
    const char* name;
    Glyph glyph;
};

// The order here is the order of ButtonFaceNames and of the files WriteButtonFaces saves.
constexpr Face kFaces[] = {
    {"OPEN-2.bmp", Glyph::Open},     {"PLAY-2.bmp", Glyph::Play},     {"STOP-2.bmp", Glyph::Stop},
    {"REC-2.bmp", Glyph::Record},    {"PREV-2.bmp", Glyph::Previous}, {"NEXT-2.bmp", Glyph::Next},
    {"TIMESET.bmp", Glyph::TimeSet},
};

// Fills the glyph with ink and no pen. Every shape is placed by fractions of box, so it scales
// with the box. The clock (TimeSet) is drawn as an outline instead.
void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const qreal x = box.left(), y = box.top(), w = box.width(), h = box.height();
    switch (glyph) {
        case Glyph::Open: {
            QPainterPath folder;
            folder.moveTo(x, y + h * 0.2);
            folder.lineTo(x + w * 0.4, y + h * 0.2);
            folder.lineTo(x + w * 0.5, y + h * 0.32);
            folder.lineTo(x + w, y + h * 0.32);
            folder.lineTo(x + w, y + h * 0.85);
            folder.lineTo(x, y + h * 0.85);
            folder.closeSubpath();
            painter.drawPath(folder);
            break;
        }
        case Glyph::Play:
            painter.drawPolygon(QPolygonF({QPointF(x + w * 0.2, y), QPointF(x + w * 0.95, y + h / 2),
                                           QPointF(x + w * 0.2, y + h)}));
            break;
        case Glyph::Stop:
            painter.drawRect(QRectF(x + w * 0.1, y + h * 0.1, w * 0.8, h * 0.8));
            break;
        case Glyph::Record:
            painter.drawEllipse(QRectF(x + w * 0.05, y + h * 0.05, w * 0.9, h * 0.9));
            break;
        case Glyph::Previous:
            painter.drawRect(QRectF(x, y + h * 0.1, w * 0.15, h * 0.8));
            painter.drawPolygon(QPolygonF({QPointF(x + w, y + h * 0.1), QPointF(x + w * 0.2, y + h / 2),
                                           QPointF(x + w, y + h * 0.9)}));
            break;
        case Glyph::Next:
            painter.drawRect(QRectF(x + w * 0.85, y + h * 0.1, w * 0.15, h * 0.8));
            painter.drawPolygon(QPolygonF({QPointF(x, y + h * 0.1), QPointF(x + w * 0.8, y + h / 2),
                                           QPointF(x, y + h * 0.9)}));
            break;
        case Glyph::TimeSet: {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ink, 2.0));
            // Shrinking by 1 keeps the 2-pixel stroke inside box. The hands run from the centre up
            // to 0.2 of the height and right to 0.75 of the width.
            painter.drawEllipse(box.adjusted(1, 1, -1, -1));
            painter.drawLine(box.center(), QPointF(box.center().x(), y + h * 0.2));
            painter.drawLine(box.center(), QPointF(x + w * 0.75, box.center().y()));
            break;
        }
    }
}

// Builds a 128x32 strip of four 32x32 frames, each painted on its own image and copied to x =
// frame * 32. Record gets red inks; every other glyph gets orange inks. The fourth frame uses the
// same face colour as the first, with a grey ink.
QImage Strip(Glyph glyph) {
    const int size = CControlImages::kFaceSize;
    QImage strip(size * 4, size, QImage::Format_RGB32);
    strip.fill(QColor::fromRgb(CControlImages::kFaceKey));
    // Normal, under the pointer, pressed, disabled look.
    const QColor faces[4] = {QColor(58, 58, 58), QColor(84, 84, 84), QColor(30, 30, 30), QColor(58, 58, 58)};
    const QColor inks[4] = {
        glyph == Glyph::Record ? QColor(220, 40, 40) : kSegmentOn,
        glyph == Glyph::Record ? QColor(255, 80, 80) : QColor(255, 190, 110),
        glyph == Glyph::Record ? QColor(170, 30, 30) : kFill,
        QColor(110, 110, 110),
    };
    for (int frame = 0; frame < 4; ++frame) {
        QImage face(size, size, QImage::Format_RGB32);
        face.fill(QColor::fromRgb(CControlImages::kFaceKey));
        QPainter painter(&face);
        // The rim is drawn without smoothing so that no edge pixel blends with the key.
        painter.setPen(QColor(20, 20, 20));
        painter.setBrush(faces[frame]);
        // The rim spans pixels 1..30, leaving a 1-pixel key border that the bars make transparent.
        painter.drawRect(1, 1, size - 3, size - 3);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal inset = frame == 2 ? 10.0 : 9.0;  // pressed: the glyph sinks a little
        // The glyph box is 14x14 at (9,9), centred in the frame. The pressed frame moves it to
        // (10,10), one pixel down and right.
        DrawGlyph(painter, glyph, QRectF(inset, inset, size - 18.0, size - 18.0), inks[frame]);
        // Painting on face must be finished before face is read as the source of the copy below.
        painter.end();
        QPainter onto(&strip);
        onto.drawImage(frame * size, 0, face);
    }
    return strip;
}

}  // namespace

// Draws the 16x16 folder on a transparent background: the back with its tab first, then the
// lighter front drawn over its lower part. The .5 coordinates keep the 1-pixel outline on pixel
// centres.
QImage CControlImages::FolderImage() {
    const int size = kFolderImageSize;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor edge(150, 110, 20);
    // The tab behind, then the front of the folder a shade lighter.
    painter.setPen(QPen(edge, 1.0));
    painter.setBrush(QColor(222, 176, 62));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.5, 3.5);
    back.lineTo(8.0, 5.0);
    back.lineTo(14.5, 5.0);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    painter.drawPath(back);
    painter.setBrush(QColor(250, 212, 100));
    painter.drawRect(QRectF(1.5, 6.5, 13.0, 7.0));
    return image;
}

// Fixed ids are handled by the switch. Digit ids are a base plus the digit: 459..468 are
// highlighted and 469..478 normal, so 472 gives Digit(3, false). Any other id yields a null image.
QImage CControlImages::Image(int resourceId) {
    switch (resourceId) {
        case kChannel:
            return Channel(false);
        case kChannelActive:
            return Channel(true);
        case kThumb:
            return Thumb(false);
        case kThumbActive:
            return Thumb(true);
        case kProgramIcon:
            return ProgramIcon();
        default:
            break;
    }
    if (resourceId >= kDigitsHighlighted && resourceId < kDigitsHighlighted + kDigitCount)
        return Digit(resourceId - kDigitsHighlighted, true);
    if (resourceId >= kDigitsNormal && resourceId < kDigitsNormal + kDigitCount)
        return Digit(resourceId - kDigitsNormal, false);
    return {};
}

// The icon holds this single 32x32 image, and Qt scales it for other sizes.
QIcon CControlImages::ProgramWindowIcon() { return QIcon(QPixmap::fromImage(Image(kProgramIcon))); }

QStringList CControlImages::ButtonFaceNames() {
    QStringList names;
    for (const Face& face : kFaces) names << QString::fromLatin1(face.name);
    return names;
}

// Names match without regard to case, so "play-2.BMP" renders the Play strip; an unknown name
// gives a null image.
QImage CControlImages::ButtonFace(const QString& fileName) {
    for (const Face& face : kFaces)
        if (fileName.compare(QLatin1String(face.name), Qt::CaseInsensitive) == 0) return Strip(face.glyph);
    return {};
}

bool CControlImages::WriteButtonFaces(const QString& folder) {
    // mkpath also succeeds when the folder already exists. Writing stops at the first file that
    // fails, and the files written before it stay on disk.
    if (!QDir().mkpath(folder)) return false;
    for (const Face& face : kFaces)
        if (!Strip(face.glyph).save(QDir(folder).filePath(QString::fromLatin1(face.name)), "BMP")) return false;
    return true;
}

}  // namespace qrex
