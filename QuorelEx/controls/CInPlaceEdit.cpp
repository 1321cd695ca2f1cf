#include "CInPlaceEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QValidator>

namespace qrex {
namespace {

// Guards every road by which text arrives (typing, Ctrl+V, the context menu, a middle
// click): a change may not bring in a character outside the allowed set. Text that
// already held such characters stays editable.
class AllowedCharsValidator : public QValidator {
public:
    AllowedCharsValidator(const CInPlaceEdit& edit, const QString& accepted)
        : QValidator(nullptr), m_Edit(edit), m_Accepted(accepted) {}

    State validate(QString& input, int&) const override {
        return Foreign(input) <= Foreign(m_Accepted) ? Acceptable : Invalid;
    }

private:
    qsizetype Foreign(const QString& text) const {
        qsizetype count = 0;
        for (QChar c : text)
            if (!m_Edit.m_strAllowedChars.contains(c)) ++count;
        return count;
    }

    const CInPlaceEdit& m_Edit;
    const QString& m_Accepted;
};

bool IsExempt(QKeyEvent* event) {
    return event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Copy) ||
           event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
}

}  // namespace

CInPlaceEdit::CInPlaceEdit(QWidget* parent, QWidget* focusTarget, int row, int column, const QString& allowedChars,
                           const QString& initialText)
    : QLineEdit(parent),
      m_nRow(row),
      m_nColumn(column),
      m_strAllowedChars(allowedChars),
      m_strInitialText(initialText),
      m_pFocusTarget(focusTarget),
      m_strAccepted(initialText) {
    setFrame(false);
    setText(initialText);
    if (!m_strAllowedChars.isEmpty()) {
        auto* validator = new AllowedCharsValidator(*this, m_strAccepted);
        validator->setParent(this);
        setValidator(validator);
    }
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_strAccepted = text; });
    selectAll();
}

bool CInPlaceEdit::IsAllowed(const QString& text) const {
    if (m_strAllowedChars.isEmpty()) return true;
    for (QChar c : text)
        if (!m_strAllowedChars.contains(c)) return false;
    return true;
}

void CInPlaceEdit::GiveFocusBack() {
    if (m_pFocusTarget != nullptr) m_pFocusTarget->setFocus(Qt::OtherFocusReason);
}

void CInPlaceEdit::EndEdit() {
    if (m_bEnded) return;
    m_bEnded = true;
    emit EditEnded(m_nRow, m_nColumn, m_bCancelled ? m_strInitialText : text());
    hide();
    deleteLater();
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            GiveFocusBack();
            EndEdit();
            event->accept();
            return;
        case Qt::Key_Escape:
            m_bCancelled = true;
            GiveFocusBack();
            EndEdit();
            event->accept();
            return;
        default:
            break;
    }
    // Only characters are checked: Delete, the arrows and the editing shortcuts stay the
    // line edit's own.
    const QString typed = event->text();
    const bool character = !typed.isEmpty() && typed.at(0).isPrint();
    if (!m_strAllowedChars.isEmpty() && character && !IsExempt(event) && !IsAllowed(typed)) {
        QApplication::beep();
        emit Refused();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A context menu of our own borrows the focus without ending the edit.
    if (event->reason() == Qt::PopupFocusReason) return;
    EndEdit();
}

}  // namespace qrex
