/*
 * Draws a slider from loaded images and turns mouse, wheel, key and focus input into position
 * changes and signals. The image setters load pictures from CControlImages, make their key colour
 * transparent and size the widget to the channel. paintEvent then places the thumb at ThumbPixel,
 * which maps m_nPos through PositionToPixel over the travel that margins and thumb size leave. A
 * left press records the grab offset and sets m_bLButtonDown, moves go through DragTo, which emits
 * PosChanging, and the release emits PosChanged. The wheel only reports a Step, in digit mode the
 * keys do too, and there focus changes emit PosChanged and KillFocus.
 */
#include "CBitmapSlider.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

#include "CControlImages.h"

namespace qrex {
namespace {

// Step codes 1 and 0; digit keys send '0' + n, 48 to 57, so they never collide with these.
constexpr int kStepUp = 1;
constexpr int kStepDown = 0;

// Pixels of the key colour become fully transparent.
QImage Keyed(const QImage& source, QRgb key) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == (key | 0xFF000000u)) line[x] = 0;
    }
    return image;
}

}  // namespace

CBitmapSlider::CBitmapSlider(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

// With min 0 and max 9, a digit wheel turns 10 into 0 and -1 into 9, while the plain slider clamps
// them to 9 and 0; any value past an end goes to the other end, whatever the overshoot.
void CBitmapSlider::SetPos(int position) {
    if (m_bDigitMode) {
        if (position > m_nMax) position = m_nMin;
        if (position < m_nMin) position = m_nMax;
    } else {
        if (position > m_nMax) position = m_nMax;
        if (position < m_nMin) position = m_nMin;
    }
    m_nPos = position;
    update();
}

// The distance the thumb centre can move: width 200, margins 5 and 5 and a thumb 20 wide give 200
// - 5 - 5 - 20 = 170.
int CBitmapSlider::Travel() const {
    return m_bVertical ? m_nHeight - m_nMarginBottom - m_nMarginTop - m_nThumbHeight
                       : m_nWidth - m_nMarginRight - m_nMarginLeft - m_nThumbWidth;
}

int CBitmapSlider::PositionToPixel(int position) const {
    const int start = m_bVertical ? m_nMarginTop + m_nThumbHeight / 2 : m_nMarginLeft + m_nThumbWidth / 2;
    const int travel = Travel();
    // A 0-second file gives an empty range; a thumb as wide as the channel leaves no travel.
    if (m_nMax <= m_nMin || travel <= 0) return start;
    // With range 0..100, start 5 + 20 / 2 = 15 and travel 170, position 50 gives share 0.5 and
    // pixel 15 + 85 = 100.
    const double share = static_cast<double>(position - m_nMin) / static_cast<double>(m_nMax - m_nMin);
    return start + static_cast<int>(std::trunc(share * travel));
}

int CBitmapSlider::PixelToPosition(int pixel) const {
    const int start = m_bVertical ? m_nThumbHeight / 2 + m_nMarginTop : m_nThumbWidth / 2 + m_nMarginLeft;
    const int travel = Travel();
    if (m_nMax <= m_nMin || travel <= 0) return m_nMin;
    // The inverse of PositionToPixel: in the same example pixel 100 gives (100 - 15) / 170 = 0.5,
    // so position 50.
    const double share = static_cast<double>(pixel - start) / static_cast<double>(travel);
    return static_cast<int>(std::trunc(share * (m_nMax - m_nMin) + m_nMin));
}

void CBitmapSlider::TakeImageSize(const QImage& channel) {
    resize(channel.size());
    m_rect = rect();
    m_nWidth = channel.width();
    m_nHeight = channel.height();
}

bool CBitmapSlider::SetChannelBitmaps() {
    const QImage beyond = CControlImages::Image(CControlImages::kChannel);
    // Both images must load before any member changes; a failure leaves the old channel in place.
    if (beyond.isNull()) return false;
    const QImage upTo = CControlImages::Image(CControlImages::kChannelActive);
    if (upTo.isNull()) return false;
    m_bmChannel = beyond;
    m_bmChannelActive = upTo;
    TakeImageSize(m_bmChannel);
    m_bChannel = true;
    m_bChannelActive = true;
    m_bTransparentChannel = false;
    update();
    return true;
}

bool CBitmapSlider::SetChannelImage(int offset, int selector) {
    // Selector 1, base A 100 and offset 3 give image 103; any other selector uses base B.
    const int id = offset + (selector == 1 ? m_nImageBaseA : m_nImageBaseB);
    if (id == 0) {
        m_bmChannel = QImage();
        m_bmChannelActive = QImage();
        m_bChannel = false;
        m_bChannelActive = false;
        update();
        return true;
    }
    const QImage image = CControlImages::Image(id);
    if (image.isNull()) return false;
    m_bmChannel = Keyed(image, kChannelKey);
    m_bmChannelActive = QImage();
    m_bChannel = true;
    m_bChannelActive = false;
    m_bTransparentChannel = true;
    TakeImageSize(m_bmChannel);
    update();
    return true;
}

bool CBitmapSlider::SetThumbBitmaps() {
    const QImage thumb = CControlImages::Image(CControlImages::kThumb);
    const QImage dragged = CControlImages::Image(CControlImages::kThumbActive);
    if (thumb.isNull() || dragged.isNull()) return false;
    m_bmThumb = Keyed(thumb, thumb.pixel(0, 0));
    m_bmThumbActive = Keyed(dragged, dragged.pixel(0, 0));
    m_nThumbWidth = thumb.width();
    m_nThumbHeight = thumb.height();
    if (!m_bChannel) {
        m_nWidth = width();
        m_nHeight = height();
    }
    m_bThumb = true;
    m_bTransparentThumb = true;
    m_bThumbActive = true;
    update();
    return true;
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A transparent channel lets the owner's background through; anything else starts
    // from the control's own background.
    if (!(m_bChannel && m_bTransparentChannel)) painter.fillRect(rect(), palette().color(QPalette::Window));
    const int thumb = ThumbPixel();
    if (m_bChannel) {
        // Two parts only when enabled and an active image is loaded; otherwise the whole channel
        // is drawn as one.
        if (m_bChannelActive && m_bEnable && !m_bmChannelActive.isNull()) {
            if (m_bVertical) {
                // Vertical: the plain channel from the thumb centre down, the active image above
                // it.
                painter.drawImage(QPoint(0, thumb), m_bmChannel, QRect(0, thumb, m_nWidth, m_nHeight - thumb));
                painter.drawImage(QPoint(0, 0), m_bmChannelActive, QRect(0, 0, m_nWidth, thumb));
            } else {
                // Horizontal: the active image left of the thumb centre, the plain channel from it
                // rightwards.
                painter.drawImage(QPoint(thumb, 0), m_bmChannel, QRect(thumb, 0, m_nWidth - thumb, m_nHeight));
                painter.drawImage(QPoint(0, 0), m_bmChannelActive, QRect(0, 0, thumb, m_nHeight));
            }
        } else {
            painter.drawImage(0, 0, m_bmChannel);
        }
    }
    if (m_bThumb && m_bEnable) {
        const QImage& face = (m_bLButtonDown && m_bThumbActive) ? m_bmThumbActive : m_bmThumb;
        const QPoint at = m_bVertical ? QPoint(m_nMarginLeft, thumb - m_nThumbHeight / 2)
                                      : QPoint(thumb - m_nThumbWidth / 2, m_nMarginTop);
        painter.drawImage(at, face);
    }
    m_bFocusRect = m_bDrawFocusRect && m_bFocus && m_bEnable && !m_bDigitMode;
    if (m_bFocusRect && !m_rect.isEmpty()) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_rect.adjusted(0, 0, -1, -1));
    }
}

void CBitmapSlider::DragTo(int coordinate) {
    if (!m_bLButtonDown || m_bDigitMode) return;
    const int half = m_bVertical ? m_nThumbHeight / 2 : m_nThumbWidth / 2;
    // low and high bound the thumb centre at margin plus half a thumb from each end; high is kept
    // at low when the control is shorter than margins and thumb.
    const int low = (m_bVertical ? m_nMarginTop : m_nMarginLeft) + half;
    int high = (m_bVertical ? m_nHeight - m_nMarginBottom : m_nWidth - m_nMarginRight) - half;
    if (high < low) high = low;
    int target = coordinate - m_nMouseOffset;
    if (target > high) target = high;
    if (target < low) target = low;
    // An unchanged thumb pixel means no SetPos and no PosChanging.
    if (target == ThumbPixel()) return;
    SetPos(PixelToPosition(target));
    emit PosChanging(m_nDlgCtrlID, m_nPos);
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!TakesInput() || event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    m_bLButtonDown = true;
    const int coordinate = Along(event->position().toPoint());
    const int grab = coordinate - ThumbPixel();
    const int half = m_bVertical ? m_nThumbHeight / 2 : m_nThumbWidth / 2;
    // A press on the thumb keeps the grab point; beside it, the thumb comes to the pointer.
    m_nMouseOffset = std::abs(grab) <= half ? grab : 0;
    // In digit mode DragTo returns at once, so a press only takes the focus.
    DragTo(coordinate);
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!TakesInput()) return;
    DragTo(Along(event->position().toPoint()));
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!TakesInput() || event->button() != Qt::LeftButton) return;
    m_bLButtonDown = false;
    update();
    // Emitted on every left release, even when the position did not change, and in digit mode too.
    emit PosChanged(m_nDlgCtrlID, m_nPos);
}

void CBitmapSlider::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (!m_bInput) return;
    const QPoint turn = event->angleDelta();
    // The vertical turn counts first, the horizontal only when there is none; a zero delta counts
    // as a step down.
    const int delta = turn.y() != 0 ? turn.y() : turn.x();
    emit Step(m_nDlgCtrlID, delta > 0 ? kStepUp : kStepDown);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event) {
    // The control wants every key but Tab (which never gets here), so that Enter and
    // Esc on a focused slider never close its dialog.
    event->accept();
    if (!TakesInput()) return;
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (m_bDigitMode) {
        if (key == Qt::Key_Up || (keypad && key == Qt::Key_Plus))
            emit Step(m_nDlgCtrlID, kStepUp);
        else if (key == Qt::Key_Down || (keypad && key == Qt::Key_Minus))
            emit Step(m_nDlgCtrlID, kStepDown);
        else if (key >= Qt::Key_0 && key <= Qt::Key_9)
            emit Step(m_nDlgCtrlID, '0' + (key - Qt::Key_0));
        return;
    }
    switch (key) {
        case Qt::Key_PageUp:
            // Page Up lowers the position: 50 with page 20 gives 30; for every key here SetPos
            // clamps and no signal is emitted.
            SetPos(m_nPos - m_nPage);
            break;
        case Qt::Key_PageDown:
            SetPos(m_nPos + m_nPage);
            break;
        case Qt::Key_End:
            SetPos(m_nMax);
            break;
        case Qt::Key_Home:
            SetPos(m_nMin);
            break;
        case Qt::Key_Up:
            SetPos(m_nPos - 1);
            break;
        case Qt::Key_Down:
            SetPos(m_nPos + 1);
            break;
        default:
            break;
    }
}

void CBitmapSlider::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_bFocus = true;
    update();
    // A digit wheel reports its value as it takes the focus, and again through KillFocus as it
    // loses it.
    if (m_bDigitMode) emit PosChanged(m_nDlgCtrlID, m_nPos);
}

void CBitmapSlider::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_bFocus = false;
    update();
    if (m_bDigitMode) emit KillFocus(m_nDlgCtrlID, m_nPos);
}

}  // namespace qrex
