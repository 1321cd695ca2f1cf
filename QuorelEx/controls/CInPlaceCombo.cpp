/*
 * Shows a choice list over one cell of the list. The constructor fills it with the owner's items
 * and leaves nothing selected, so the text stays empty until the user picks an item. Enter, Esc,
 * closing the drop-down and losing the focus all lead to EndEdit. EndEdit is guarded by m_bEnded,
 * so EditEnded is emitted only once before the widget hides and is deleted later. Esc sets
 * m_bCancelled first, so whichever path ends the edit reports the initial text.
 */
#include "CInPlaceCombo.h"

#include <QKeyEvent>

namespace qrex {

CInPlaceCombo::CInPlaceCombo(QWidget* parent, QWidget* focusTarget, int row, int column, const QStringList& items,
                             const QString& initialText)
    : QComboBox(parent),
      m_nRow(row),
      m_nColumn(column),
      m_strInitialText(initialText),
      m_Items(items),
      m_pFocusTarget(focusTarget) {
    addItems(items);
    setCurrentIndex(-1);
}

void CInPlaceCombo::GiveFocusBack() {
    if (m_pFocusTarget != nullptr) m_pFocusTarget->setFocus(Qt::OtherFocusReason);
}

void CInPlaceCombo::EndEdit() {
    if (m_bEnded) return;
    m_bEnded = true;
    emit EditEnded(m_nRow, m_nColumn, m_bCancelled ? m_strInitialText : currentText());
    hide();
    deleteLater();
}

void CInPlaceCombo::hidePopup() {
    QComboBox::hidePopup();
    if (m_bEnded) return;
    // Moving the focus to the target already makes focusOutEvent call EndEdit, so the EndEdit call
    // below normally returns at once.
    GiveFocusBack();
    EndEdit();
}

void CInPlaceCombo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            GiveFocusBack();
            EndEdit();
            event->accept();
            return;
        case Qt::Key_Escape:
            // Set before the focus moves, because the focus-out that follows ends the edit and
            // must already see the cancel.
            m_bCancelled = true;
            GiveFocusBack();
            EndEdit();
            event->accept();
            return;
        default:
            QComboBox::keyPressEvent(event);
    }
}

void CInPlaceCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening its own drop-down takes the focus for a while; that is not the end.
    if (event->reason() == Qt::PopupFocusReason) return;
    EndEdit();
}

}  // namespace qrex
