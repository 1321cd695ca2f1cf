#include "CIPComboBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "ShellIds.h"
#include "platform/MessageRouter.h"

namespace qrex {

CIPComboBox::CIPComboBox(qrplat::UINT commandId, qrplat::WndHandle mainWnd, QWidget* parent)
    : QComboBox(parent), m_nCommandId(commandId), m_hMainWnd(mainWnd) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);  // no completion: its own Enter handling would choose an item again
    lineEdit()->installEventFilter(this);
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, [this](int) {
        if (!m_bInKeyBase) PostCommand();
    });
}

void CIPComboBox::PostCommand() {
    qrplat::PostMessage(m_hMainWnd, WM_COMMAND, m_nCommandId, 0);
}

bool CIPComboBox::HandleKey(int key) {
    if (key == Qt::Key_Escape) {
        if (QWidget* main = window()) main->setFocus();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        PostCommand();
        return true;
    }
    return false;
}

bool CIPComboBox::eventFilter(QObject* watched, QEvent* e) {
    // The edit, where the keys are typed, is watched here. Enter and Escape are
    // handled here once; the edit's own handling follows, during which a re-selected
    // item (or the edit passing the key on to the combo) must not post again.
    if (watched == lineEdit() && e->type() == QEvent::KeyPress && !m_bInKeyBase) {
        if (HandleKey(static_cast<QKeyEvent*>(e)->key())) {
            m_bInKeyBase = true;
            lineEdit()->event(e);
            m_bInKeyBase = false;
            e->accept();  // taken: not passed on to the combo as well
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

void CIPComboBox::keyPressEvent(QKeyEvent* e) {
    if (m_bInKeyBase) {
        QComboBox::keyPressEvent(e);
        return;
    }
    m_bInKeyBase = HandleKey(e->key());
    QComboBox::keyPressEvent(e);
    m_bInKeyBase = false;
}

}  // namespace qrex
