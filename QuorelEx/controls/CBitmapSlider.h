// A self-drawn slider in two forms. As a position slider it shows a channel with a thumb
// the user drags. As a digit wheel (m_bDigitMode) it shows one image, the owner changes
// image and value, and the wheel reports turns, arrow and digit keys and focus changes
// instead of moving by itself.
//
// Its four notices are signals carrying the control's id; owners connect them queued,
// as the notices are posted.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace qrex {

class CBitmapSlider : public QWidget {
    Q_OBJECT
public:
    // The transparent colour of a single channel image (the digit faces).
    static constexpr QRgb kChannelKey = 0xFFFF00FF;

    explicit CBitmapSlider(QWidget* parent = nullptr);

    void SetDlgCtrlID(int id) { m_nDlgCtrlID = id; }
    int GetDlgCtrlID() const { return m_nDlgCtrlID; }

    int GetPos() const { return m_nPos; }
    // Normal form clamps to the range; a digit wheel wraps (above max gives min, below
    // min gives max). Posts nothing.
    void SetPos(int position);
    // The two-part opaque channel; the window takes the channel's size.
    bool SetChannelBitmaps();
    // One transparent channel image: offset + the base the selector names (base A for
    // selector 1, else base B). Id 0 unloads the channel.
    bool SetChannelImage(int offset, int selector);
    // The thumb and its dragged image, each transparent where its top-left pixel's colour is.
    bool SetThumbBitmaps();

    // The thumb-centre pixel of a position, and back. With an empty range or no travel
    // every position sits at the start and every pixel means m_nMin.
    int PositionToPixel(int position) const;
    int PixelToPosition(int pixel) const;
    int ThumbPixel() const { return PositionToPixel(m_nPos); }

    int m_nMax = 100;
    int m_nMin = 0;
    int m_nPos = 0;
    int m_nPage = 20;
    int m_nImageBaseA = 0;
    int m_nImageBaseB = 0;
    bool m_bDigitMode = false;
    QRect m_rect;  // the client rectangle, taken after each image change
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nThumbWidth = 0;
    int m_nThumbHeight = 0;
    int m_nMarginLeft = 0;
    int m_nMarginRight = 0;
    int m_nMarginTop = 0;
    int m_nMarginBottom = 0;
    // Always -1: Qt repaints the whole control, so nothing under the thumb is saved.
    int m_nThumbBgX = -1;
    int m_nThumbBgY = -1;
    int m_nMouseOffset = 0;
    bool m_bVertical = false;
    bool m_bChannelActive = false;  // two channel images: the second up to the thumb
    bool m_bThumbActive = false;    // a second thumb image shows while dragging
    bool m_bTransparentChannel = false;
    bool m_bTransparentThumb = false;
    bool m_bThumb = false;
    bool m_bChannel = false;
    bool m_bLButtonDown = false;
    bool m_bFocus = false;
    bool m_bFocusRect = false;  // the last paint drew a focus rectangle
    bool m_bDrawFocusRect = true;
    bool m_bEnable = true;  // false: no thumb, no two-part channel, no input
    bool m_bInput = true;   // false: mouse, wheel and keys are ignored

signals:
    void PosChanging(int id, int position);
    void PosChanged(int id, int position);
    // Wheel: 1 up, 0 down. Keys (digit wheel): 1 Up or keypad plus, 0 Down or keypad
    // minus, 48..57 a digit.
    void Step(int id, int code);
    void KillFocus(int id, int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool TakesInput() const { return m_bEnable && m_bInput; }
    int Along(QPoint point) const { return m_bVertical ? point.y() : point.x(); }
    int Travel() const;
    void DragTo(int coordinate);
    void TakeImageSize(const QImage& channel);

    int m_nDlgCtrlID = 0;
    QImage m_bmChannel;        // the channel, or the part beyond the thumb
    QImage m_bmChannelActive;  // the part up to the thumb
    QImage m_bmThumb;
    QImage m_bmThumbActive;
};

}  // namespace qrex
