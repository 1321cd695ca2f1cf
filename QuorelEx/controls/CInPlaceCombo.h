// The drop-down list that edits one cell of a combo list control with a choice the
// list's owner supplied. Enter, Esc (which keeps the initial text) or closing the
// drop-down ends the edit; it reports the end once and then deletes itself.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace qrex {

class CInPlaceCombo : public QComboBox {
    Q_OBJECT
public:
    CInPlaceCombo(QWidget* parent, QWidget* focusTarget, int row, int column, const QStringList& items,
                  const QString& initialText);

    void EndEdit();
    void hidePopup() override;

    const int m_nRow;
    const int m_nColumn;
    bool m_bCancelled = false;
    const QString m_strInitialText;
    const QStringList m_Items;

signals:
    void EditEnded(int row, int column, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void GiveFocusBack();

    QPointer<QWidget> m_pFocusTarget;
    bool m_bEnded = false;
};

}  // namespace qrex
