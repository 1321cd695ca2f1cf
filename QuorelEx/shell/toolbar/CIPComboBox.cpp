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
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::StrongFocus);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int) {
        if (!m_bInKeyBase) PostCommand();
    });
}

void CIPComboBox::PostCommand() { qrplat::PostMessage(m_hMainWnd, WM_COMMAND, m_nCommandId, 0); }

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
    if (watched == lineEdit() && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (HandleKey(key->key())) {
            // The edit's own handling follows, without a second command from it.
            m_bInKeyBase = true;
            lineEdit()->event(e);
            m_bInKeyBase = false;
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

void CIPComboBox::keyPressEvent(QKeyEvent* e) {
    const bool handled = HandleKey(e->key());
    m_bInKeyBase = handled;
    QComboBox::keyPressEvent(e);
    m_bInKeyBase = false;
}

}  // namespace qrex
