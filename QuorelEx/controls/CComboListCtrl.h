// A report list whose cells can be edited in place: a click on a cell of the focused row
// opens a drop-down of choices the owner supplies, or a text box, over that cell. Every
// plain left click on a row is reported to the owner, whatever it configured.
//
// The owner's three notices are signals emitted synchronously (the owner answers them
// at once): ListCellGetItems before a drop-down opens, ListCellEdited after a cell took
// its new text, ListRowClicked after a click on a row.
//
// Each list owns its own editors, so closing one list can never take away the editor
// another list is using.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include "CInPlaceCombo.h"
#include "CInPlaceEdit.h"

namespace qrex {

class CComboListCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CComboListCtrl(QWidget* parent = nullptr);
    ~CComboListCtrl() override;

    void SetDlgCtrlID(int id) { m_nDlgCtrlID = id; }
    int GetDlgCtrlID() const { return m_nDlgCtrlID; }

    void SetReadOnlyColumn(int column);
    // The cell under a point of the viewport; false when there is none.
    bool CellFromPoint(QPoint point, int* row, int* column) const;
    // Open an editor over a cell; null when none could open.
    CInPlaceCombo* OpenCombo(int row, int column);
    CInPlaceEdit* OpenEdit(int row, int column);
    // The cell's rectangle in the viewport, after scrolling the list so that the cell
    // shows; its right edge stops at the viewport's.
    QRect ColumnCellRect(int row, int column);

    // The open editor, if any.
    CInPlaceEdit* InPlaceEdit() const { return m_pInPlaceEdit; }
    CInPlaceCombo* InPlaceCombo() const { return m_pInPlaceCombo; }
    // Ends an open edit as losing the focus would.
    void EndOpenEdit();

    QList<int> m_ComboColumns;      // columns edited with the drop-down; the owner fills it
    QList<int> m_ReadOnlyColumns;   // columns that refuse editing
    QString m_strAllowedChars;      // characters the text box takes; empty: all
    int m_CellPos[2] = {-1, -1};    // {column, row} of the cell being opened
    bool m_bEditEnabled = false;    // in-place editing allowed; the owners set it
    bool m_bEditLabels = true;      // the list's edit-labels style

signals:
    void ListCellGetItems(int column, int row, QStringList* items);
    void ListCellEdited(int id, int row, int column, const QString& text);
    void ListRowClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The editor's end of edit: the cell takes the text, then the owner hears of it.
    void OnEndLabelEdit(int row, int column, const QString& text);
    void OnScrollAction();
    QString CellText(int row, int column) const;

    int m_nDlgCtrlID = 0;
    QPointer<CInPlaceCombo> m_pInPlaceCombo;
    QPointer<CInPlaceEdit> m_pInPlaceEdit;
};

}  // namespace qrex
