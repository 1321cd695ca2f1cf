// The text box that edits one cell of a combo list control. It refuses characters
// outside its allowed set (typed or pasted), commits on Enter or when it loses the
// focus, and writes the initial text back on Esc. It reports the end of the edit once
// and then deletes itself; its list owns it until then.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>

namespace qrex {

class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    // parent: the list's viewport; focusTarget: the list, which takes the focus back.
    CInPlaceEdit(QWidget* parent, QWidget* focusTarget, int row, int column, const QString& allowedChars,
                 const QString& initialText);

    // True when every character of text is allowed (or any character is).
    bool IsAllowed(const QString& text) const;
    // Ends the edit now, as losing the focus would.
    void EndEdit();

    const int m_nRow;
    const int m_nColumn;
    bool m_bCancelled = false;
    const QString m_strAllowedChars;
    const QString m_strInitialText;

signals:
    // The end-of-edit record: the cell and its new text (the initial text when cancelled).
    void EditEnded(int row, int column, const QString& text);
    // A refused character: the warning beep.
    void Refused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void GiveFocusBack();

    QPointer<QWidget> m_pFocusTarget;
    QString m_strAccepted;  // the text as it stood after the last accepted change
    bool m_bEnded = false;
};

}  // namespace qrex
