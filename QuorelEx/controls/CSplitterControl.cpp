/*
 * Implements the draggable bar. Create sizes it kThickness across its axis and pins both limits to
 * its own centre; SetRange widens them. The mouse handlers then run a press, move, release drag,
 * keeping the drag point in global coordinates in m_nX and m_nY. A DragLine child of the parent
 * shows the clamped point. On release the bar is recentred there, and SplitterMoved reports the
 * distance from the press.
 */
#include "CSplitterControl.h"

#include <QMouseEvent>
#include <QPainter>

#include "ControlMessages.h"

namespace qrex {
namespace {

const QColor kFrameColor(200, 200, 200);
const QColor kFillColor(200, 220, 220);
// The drag line: two lines one pixel either side of the drag point.
const QColor kDragLineColor(96, 96, 96);
constexpr int kDragLineWidth = 3;

// Mouse events pass through it to the widgets beneath, so the line never takes input meant for
// them.
class DragLine : public QWidget {
public:
    DragLine(QWidget* parent, bool vertical) : QWidget(parent), m_bVertical(vertical) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Draws two lines on the first and last columns (or rows) of a 3-pixel widget, leaving the
    // middle one, the drag point, unpainted.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(kDragLineColor);
        if (m_bVertical) {
            painter.drawLine(0, 0, 0, height() - 1);
            painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        } else {
            painter.drawLine(0, 0, width() - 1, 0);
            painter.drawLine(0, height() - 1, width() - 1, height() - 1);
        }
    }

private:
    bool m_bVertical;
};

// When low exceeds high, low wins. With both equal, as Create leaves them, every value becomes
// that one point, so the bar cannot move.
int Clamp(int value, int low, int high) {
    if (value > high) value = high;
    if (value < low) value = low;
    return value;
}

}  // namespace

CSplitterControl::CSplitterControl(QWidget* parent) : QWidget(parent) {}

CSplitterControl::~CSplitterControl() { delete m_pDragLine; }

bool CSplitterControl::Create(const QRect& rect, QWidget* parent, int id) {
    if (parent == nullptr) return false;
    setParent(parent);
    m_nId = id;
    QRect bar = rect;
    // Example: QRect(102, 1, 1, 138) is taller than wide, so the bar turns vertical, spans x 102
    // to 106, and has its centre at 102 + 5 / 2 = 104.
    if (bar.height() > bar.width()) {
        m_nType = kVertical;
        bar.setWidth(kThickness);
        setCursor(Qt::SizeHorCursor);
    } else {
        m_nType = kHorizontal;
        bar.setHeight(kThickness);
        setCursor(Qt::SizeVerCursor);
    }
    setGeometry(bar);
    m_nMin = m_nMax = CentreInParent();
    show();
    return true;
}

int CSplitterControl::CentreInParent() const {
    const QRect bar = geometry();
    return m_nType == kVertical ? bar.left() + bar.width() / 2 : bar.top() + bar.height() / 2;
}

void CSplitterControl::SetRange(int before, int after, int centre) {
    // SetRange(100, 200, 104) gives limits 4 to 304 in the parent.
    if (centre < 0) centre = CentreInParent();
    m_nMin = centre - before;
    m_nMax = centre + after;
}

void CSplitterControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    // A raised 3-D edge, then the bar's own face.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(all.topLeft(), all.topRight());
    painter.drawLine(all.topLeft(), all.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(all.bottomLeft(), all.bottomRight());
    painter.drawLine(all.topRight(), all.bottomRight());
    // A bar too small for the face keeps only its edge lines.
    if (all.width() > 2 && all.height() > 2) {
        painter.setPen(kFrameColor);
        painter.setBrush(kFillColor);
        painter.drawRect(all.adjusted(1, 1, -2, -2));
    }
}

void CSplitterControl::SetDragPos(int global) {
    if (m_nType == kVertical)
        m_nX = global;
    else
        m_nY = global;
}

void CSplitterControl::ShowDragLine() {
    QWidget* host = parentWidget();
    if (host == nullptr) return;
    const bool vertical = m_nType == kVertical;
    // The line is made on the first drag as a child of the parent, so it can lie over the
    // neighbouring controls rather than inside the 5-pixel bar.
    if (m_pDragLine == nullptr) m_pDragLine = new DragLine(host, vertical);
    const QPoint local = host->mapFromGlobal(QPoint(m_nX, m_nY));
    const QRect bar = geometry();
    if (vertical)
        m_pDragLine->setGeometry(local.x() - 1, bar.top(), kDragLineWidth, bar.height());
    else
        m_pDragLine->setGeometry(bar.left(), local.y() - 1, bar.width(), kDragLineWidth);
    m_pDragLine->raise();
    m_pDragLine->show();
}

void CSplitterControl::HideDragLine() {
    if (m_pDragLine != nullptr) m_pDragLine->hide();
}

void CSplitterControl::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    m_bPressed = true;
    // The drag starts from the bar's centre, not the press point, so a release without a move
    // gives a delta of 0.
    const QPoint centre = mapToGlobal(QPoint(width() / 2, height() / 2));
    m_nX = centre.x();
    m_nY = centre.y();
    m_nSavePos = DragPos();
    ShowDragLine();
}

void CSplitterControl::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (!m_bPressed || parentWidget() == nullptr) return;
    // Example with limits 4 to 304: a pointer at bar x 60 maps to parent x 162, which is inside
    // the limits, so the line is drawn from x 161, 3 wide.
    QPoint inParent = mapToParent(event->position().toPoint());
    if (m_nType == kVertical)
        inParent.setX(Clamp(inParent.x(), m_nMin, m_nMax));
    else
        inParent.setY(Clamp(inParent.y(), m_nMin, m_nMax));
    const QPoint global = parentWidget()->mapToGlobal(inParent);
    SetDragPos(m_nType == kVertical ? global.x() : global.y());
    ShowDragLine();
}

void CSplitterControl::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bPressed && event->button() == Qt::LeftButton) {
        HideDragLine();
        m_bPressed = false;
        if (QWidget* host = parentWidget()) {
            const QPoint drag = host->mapFromGlobal(QPoint(m_nX, m_nY));
            QRect bar = geometry();
            // The bar is recentred on the drag point, with its left edge at 162 - 5 / 2 = 160, and
            // the delta sent is 162 - 104 = 58.
            if (m_nType == kVertical)
                bar.moveLeft(drag.x() - bar.width() / 2);
            else
                bar.moveTop(drag.y() - bar.height() / 2);
            setGeometry(bar);
            emit SplitterMoved(m_nId, kSplitterMovedCode, DragPos() - m_nSavePos);
        }
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace qrex
