/*
 * A QTreeWidget that takes over its own mouse handling. A press only takes focus; a left release
 * works out the row under the pointer, toggles the check box when it is hit and emits RowClicked;
 * a left double click emits RowDoubleClicked and makes the release that follows it count for
 * nothing. The check state of each row is kept in its column 0.
 */
#include "CQuorelIPList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace qrex {

// No expanding, no editing and a single full-row selection.
CQuorelIPList::CQuorelIPList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QString::number(kControlId));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

// A row outside the list has no item and reads as unchecked; SetChecked ignores it the same way.
bool CQuorelIPList::IsChecked(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr && item->checkState(0) == Qt::Checked;
}

void CQuorelIPList::SetChecked(int row, bool checked) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

QRect CQuorelIPList::RowRect(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) return {};
    QRect rect = visualItemRect(item);
    rect.setLeft(0);
    rect.setRight(viewport()->width() - 1);
    return rect;
}

// Builds the style option the view paints the cell with, a check indicator beside the text, and
// asks the style where the indicator goes, so the hit test matches the box as drawn in any style.
QRect CQuorelIPList::CheckBoxRect(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) return {};
    const QModelIndex index = indexFromItem(item, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = item->checkState(0);
    option.text = item->text(0);
    option.features |= QStyleOptionViewItem::HasDisplay;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

// -1 when the point hits no row.
int CQuorelIPList::RowAt(const QPoint& pos) const {
    QTreeWidgetItem* item = itemAt(pos);
    return item != nullptr ? indexOfTopLevelItem(item) : -1;
}

void CQuorelIPList::mousePressEvent(QMouseEvent* e) {
    // Checking and selecting are the dialog's: the view's own handling would toggle the
    // check box wherever it is hit.
    setFocus(Qt::MouseFocusReason);
    // The base class is not called, so a press changes neither the selection nor the current item.
    e->accept();
}

void CQuorelIPList::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    // Qt delivers press, release, double click, release, so the first release has already sent
    // RowClicked and this second release is dropped.
    if (m_bAfterDoubleClick) {
        m_bAfterDoubleClick = false;
        return;
    }
    const QPoint pos = e->position().toPoint();
    const int row = RowAt(pos);
    const bool onBox = row >= 0 && CheckBoxRect(row).contains(pos);
    if (onBox) SetChecked(row, !IsChecked(row));
    // x is in viewport coordinates; the dialog compares it with kCheckBoxWidth.
    emit RowClicked(row, pos.x(), onBox);
}

void CQuorelIPList::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    m_bAfterDoubleClick = true;
    const QPoint pos = e->position().toPoint();
    emit RowDoubleClicked(RowAt(pos), pos.x());
}

}  // namespace qrex
