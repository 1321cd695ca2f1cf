// A thin bar the user drags to share a dialog's width (or height) between the controls
// on either side of it. While the button is held a drag line follows the pointer within
// the range the owner set; on release the bar moves there and the owner is told how far,
// so it can move its own controls by that much.
#pragma once

#include <QPointer>
#include <QWidget>

namespace qrex {

class CSplitterControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultId = 1240;
    static constexpr int kThickness = 5;
    static constexpr int kVertical = 1;    // a vertical bar, moving left and right
    static constexpr int kHorizontal = 2;  // a horizontal bar, moving up and down

    explicit CSplitterControl(QWidget* parent = nullptr);
    ~CSplitterControl() override;

    // Makes the bar over rect in parent: vertical when rect is taller than wide, and
    // kThickness across. Until SetRange it cannot move.
    bool Create(const QRect& rect, QWidget* parent, int id = kDefaultId);
    // The drag limits, in the parent's coordinates along the bar's axis: centre - before
    // to centre + after; a negative centre means the bar's own centre.
    void SetRange(int before, int after, int centre = -1);

    int GetDlgCtrlID() const { return m_nId; }
    // The bar's centre along its axis, in the parent's coordinates.
    int CentreInParent() const;

    bool m_bPressed = false;
    int m_nType = kVertical;
    int m_nX = 0;  // last drag point, global coordinates
    int m_nY = 0;
    int m_nMin = 0;
    int m_nMax = 0;
    int m_nSavePos = 0;  // drag point at the press, global coordinates

signals:
    // Sent on release: the bar's id, kSplitterMovedCode, and how far it moved.
    void SplitterMoved(int id, int code, int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int DragPos() const { return m_nType == kVertical ? m_nX : m_nY; }
    void SetDragPos(int global);
    void ShowDragLine();
    void HideDragLine();

    int m_nId = kDefaultId;
    QPointer<QWidget> m_pDragLine;  // stands in for the inverted line on the screen
};

}  // namespace qrex
