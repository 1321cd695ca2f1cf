/*
 * Adds in-place cell editing to a table: a plain left click on a cell opens a drop-down or a text
 * box over it, and the finished edit is written back into the cell. mousePressEvent picks the
 * editor from m_ComboColumns and m_ReadOnlyColumns. OpenCombo and OpenEdit first end any open
 * editor, then place the new one with ColumnCellRect. Each editor's EditEnded reaches
 * OnEndLabelEdit, which sets the cell text and then emits ListCellEdited, and any scroll-bar
 * action ends the open edit.
 */
#include "CComboListCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "CInPlaceCombo.h"
#include "CInPlaceEdit.h"

namespace qrex {
namespace {

// A column narrower than 10 pixels gets no drop-down.
constexpr int kMinComboColumnWidth = 10;
// Rows of choices the drop-down shows before it scrolls.
constexpr int kDropDownRows = 11;
constexpr int kRowPadding = 6;

}  // namespace

CComboListCtrl::CComboListCtrl(QWidget* parent) : QTableWidget(parent) {
    // The list opens its own editors; Qt's item editing stays off.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    verticalHeader()->hide();
    // Rows as compact as a report list's.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);
    // A list column may be as narrow as its owner makes it.
    horizontalHeader()->setMinimumSectionSize(0);
    // Only user actions on a scroll bar fire actionTriggered, so scrolling done from code, as in
    // ColumnCellRect, ends no edit.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { OnScrollAction(); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { OnScrollAction(); });
}

// An editor that is gone leaves its QPointer null, and that pointer is skipped.
CComboListCtrl::~CComboListCtrl() {
    // An edit still open goes without a report: the owner is being torn down too.
    for (QObject* editor : {static_cast<QObject*>(m_pInPlaceEdit.data()), static_cast<QObject*>(m_pInPlaceCombo.data())})
        if (editor != nullptr) editor->disconnect(this);
}

void CComboListCtrl::SetReadOnlyColumn(int column) {
    if (!m_ReadOnlyColumns.contains(column)) m_ReadOnlyColumns.append(column);
}

bool CComboListCtrl::CellFromPoint(QPoint point, int* row, int* column) const {
    const int r = rowAt(point.y());
    // rowAt and columnAt give -1 outside any cell; on false the outputs stay untouched.
    if (r < 0) return false;
    const int c = columnAt(point.x());
    if (c < 0) return false;
    *row = r;
    *column = c;
    return true;
}

QString CComboListCtrl::CellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    // A cell never set has no item and reads as empty.
    return cell != nullptr ? cell->text() : QString();
}

void CComboListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    int row = -1;
    int column = -1;
    // Below the last row: nothing at all, not even a change of selection.
    if (!CellFromPoint(event->position().toPoint(), &row, &column)) {
        event->accept();
        return;
    }
    // The base handler updates the selection and current row before any editor opens.
    QTableWidget::mousePressEvent(event);
    // Shift and Ctrl clicks only change the selection: no editor and no ListRowClicked.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    if (row < 0 || row >= rowCount()) return;
    if (m_bEditEnabled && currentRow() == row && m_bEditLabels) {
        // Drop-down columns are tested first, so a column in both lists opens a drop-down although
        // it is read-only.
        if (m_ComboColumns.contains(column))
            OpenCombo(row, column);
        else if (!m_ReadOnlyColumns.contains(column))
            OpenEdit(row, column);
    }
    emit ListRowClicked(row);
}

QRect CComboListCtrl::ColumnCellRect(int row, int column) {
    scrollTo(model()->index(row, column), QAbstractItemView::EnsureVisible);
    QRect cell = visualRect(model()->index(row, column));
    // A viewport 300 wide and a cell spanning 250 to 400 give a right edge of 299.
    if (cell.right() > viewport()->width() - 1) cell.setRight(viewport()->width() - 1);
    return cell;
}

void CComboListCtrl::EndOpenEdit() {
    if (m_pInPlaceEdit != nullptr) m_pInPlaceEdit->EndEdit();
    if (m_pInPlaceCombo != nullptr) m_pInPlaceCombo->EndEdit();
}

CInPlaceCombo* CComboListCtrl::OpenCombo(int row, int column) {
    EndOpenEdit();
    m_CellPos[0] = column;
    m_CellPos[1] = row;
    QStringList items;
    // The owner is asked for choices before the bounds and width checks, so it is asked even when
    // no drop-down opens.
    emit ListCellGetItems(column, row, &items);
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    if (columnWidth(column) < kMinComboColumnWidth) return nullptr;
    const QString text = CellText(row, column);
    const QRect cell = ColumnCellRect(row, column);
    auto* combo = new CInPlaceCombo(viewport(), this, row, column, items, text);
    combo->setFont(font());
    combo->setMaxVisibleItems(kDropDownRows);
    combo->setGeometry(cell);
    connect(combo, &CInPlaceCombo::EditEnded, this, &CComboListCtrl::OnEndLabelEdit);
    // The QPointer becomes null when the combo is deleted.
    m_pInPlaceCombo = combo;
    combo->show();
    combo->setFocus(Qt::OtherFocusReason);
    // The first choice that begins with the cell's text, as a list box selects by prefix.
    const int match = combo->findText(text, Qt::MatchStartsWith);
    if (match >= 0) combo->setCurrentIndex(match);
    return combo;
}

CInPlaceEdit* CComboListCtrl::OpenEdit(int row, int column) {
    EndOpenEdit();
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    const QRect cell = ColumnCellRect(row, column);
    auto* edit = new CInPlaceEdit(viewport(), this, row, column, m_strAllowedChars, CellText(row, column));
    edit->setFont(font());
    edit->setGeometry(cell);
    connect(edit, &CInPlaceEdit::EditEnded, this, &CComboListCtrl::OnEndLabelEdit);
    m_pInPlaceEdit = edit;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    return edit;
}

void CComboListCtrl::OnEndLabelEdit(int row, int column, const QString& text) {
    // A missing item is created to hold the text; for a cell out of range nothing is written, yet
    // ListCellEdited is still emitted.
    if (row >= 0 && row < rowCount() && column >= 0 && column < columnCount()) {
        QTableWidgetItem* cell = item(row, column);
        if (cell == nullptr) {
            cell = new QTableWidgetItem();
            setItem(row, column, cell);
        }
        cell->setText(text);
    }
    emit ListCellEdited(m_nDlgCtrlID, row, column, text);
}

void CComboListCtrl::OnScrollAction() {
    // Scrolling takes the focus, which ends an open edit.
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    EndOpenEdit();
}

}  // namespace qrex
