/*
 * Non-editable toolbar combo that posts its command id to the main window when the user picks an
 * item or presses Enter.
 */
#include "CSelectModeComboBox.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include "ShellIds.h"
#include "platform/MessageRouter.h"

namespace qrex {

CSelectModeComboBox::CSelectModeComboBox(qrplat::UINT commandId, qrplat::WndHandle mainWnd, QWidget* parent)
    : QComboBox(parent), m_nCommandId(commandId), m_hMainWnd(mainWnd) {
    setEditable(false);
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this,
            [this](int) { qrplat::PostMessage(m_hMainWnd, WM_COMMAND, m_nCommandId, 0); });
}

void CSelectModeComboBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (QWidget* main = window()) main->setFocus();
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        qrplat::PostMessage(m_hMainWnd, WM_COMMAND, m_nCommandId, 0);
    }
    // Escape and Enter still reach the base handling after the focus move or the post.
    QComboBox::keyPressEvent(e);
}

// Accepting without calling the base stops a wheel step from changing the index and from reaching
// the toolbar.
void CSelectModeComboBox::wheelEvent(QWheelEvent* e) { e->accept(); }

}  // namespace qrex
