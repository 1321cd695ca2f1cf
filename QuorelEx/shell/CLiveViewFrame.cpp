#include "CLiveViewFrame.h"

#include <QCloseEvent>
#include <QLabel>

#include "CControlImages.h"
#include "CLiveViewRegistry.h"
#include "CQuorelExApp.h"

namespace qrex {

CLiveViewFrame::CLiveViewFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent, bool graphView)
    : QMdiSubWindow(parent), m_App(app), m_nRectIndex(kind.RectIndex), m_ShownFlags(kind.ShownFlags) {
    setWindowTitle(kind.Title);
    // Every view wears the program's icon, not the toolkit's.
    setWindowIcon(CControlImages::ProgramWindowIcon());
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (graphView) {
        // Every kind brings its own view; a kind without one shows its name.
        auto* placeholder = new QLabel(kind.Title);
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setStyleSheet(QStringLiteral("background: black; color: gray;"));
        setWidget(placeholder);
    }
    m_rcNormal = geometry();
}

void CLiveViewFrame::MoveToStoredRect() {
    const QrRect stored = m_App.m_rcWindow[m_nRectIndex];
    if (!stored.IsAllZero()) setGeometry(stored.ToQRect());
    m_rcNormal = geometry();
}

CLiveViewFrame::~CLiveViewFrame() { m_App.m_rcWindow[m_nRectIndex] = QrRect::FromQRect(m_rcNormal); }

void CLiveViewFrame::HideView() {
    for (int* flag : m_ShownFlags) *flag = 0;
    hide();
}

void CLiveViewFrame::closeEvent(QCloseEvent* e) {
    e->ignore();
    HideView();
}

void CLiveViewFrame::changeEvent(QEvent* e) {
    QMdiSubWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isMinimized()) {
        // Minimising hides the view; the View command brings it back restored. Queued,
        // because the MDI area is still laying out the minimised frame.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isMinimized()) return;
                setWindowState(windowState() & ~Qt::WindowMinimized);
                HideView();
            },
            Qt::QueuedConnection);
    }
}

void CLiveViewFrame::moveEvent(QMoveEvent* e) {
    QMdiSubWindow::moveEvent(e);
    KeepNormalRect();
}

void CLiveViewFrame::resizeEvent(QResizeEvent* e) {
    QMdiSubWindow::resizeEvent(e);
    KeepNormalRect();
}

void CLiveViewFrame::KeepNormalRect() {
    if (!isMinimized() && !isMaximized()) m_rcNormal = geometry();
}

}  // namespace qrex
