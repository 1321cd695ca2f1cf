/*
 * Builds the file list's columns from kFileColumns, gives each row a check box in COL_NAME, and
 * sends in-place name edits through a delegate that emits NameEdited instead of storing the text.
 * The row accessors take a row index and do nothing, or return false or an empty string, when that
 * row does not exist. Mouse releases become RowClicked after the base class has handled them.
 */
#include "CFolderFileListCtrl.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "PlayFolderRecords.h"

namespace qrex {
namespace {

// Reports the edited name instead of writing it into the row.
class NameEditDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the list, so Qt deletes it with the list, and it keeps its own
    // copy of the callback.
    NameEditDelegate(CFolderFileListCtrl* list, std::function<void(int, const QString&)> edited)
        : QStyledItemDelegate(list), m_Edited(std::move(edited)) {}

    // The model is never written here, so the row keeps its old text until the owner calls
    // SetText.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) m_Edited(index.row(), line->text());
    }

private:
    std::function<void(int, const QString&)> m_Edited;
};

}  // namespace

CFolderFileListCtrl::CFolderFileListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    // Column count, titles, widths and alignment all come from kFileColumns indexed by column, so
    // it must hold at least COL_COUNT entries.
    setColumnCount(COL_COUNT);
    QStringList titles;
    for (const FileColumnLook& c : kFileColumns) titles << QString::fromLatin1(c.title);
    setHeaderLabels(titles);
    for (int i = 0; i < COL_COUNT; ++i) {
        header()->resizeSection(i, kFileColumns[static_cast<std::size_t>(i)].width);
        headerItem()->setTextAlignment(i, kFileColumns[static_cast<std::size_t>(i)].right ? Qt::AlignRight | Qt::AlignVCenter
                                                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Only the name column is edited in place.
    for (int i = 1; i < COL_COUNT; ++i) setItemDelegateForColumn(i, new QStyledItemDelegate(this));
    // The lambda uses this, which lives as long as the delegate because the delegate is the list's
    // child.
    setItemDelegateForColumn(COL_NAME, new NameEditDelegate(this, [this](int row, const QString& text) {
                                 emit NameEdited(row, text);
                             }));
}

bool CFolderFileListCtrl::IsChecked(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr && item->checkState(COL_NAME) == Qt::Checked;
}

void CFolderFileListCtrl::SetChecked(int row, bool checked) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setCheckState(COL_NAME, checked ? Qt::Checked : Qt::Unchecked);
}

QString CFolderFileListCtrl::Text(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr ? item->text(column) : QString();
}

void CFolderFileListCtrl::SetText(int row, int column, const QString& text) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(column, text);
}

void CFolderFileListCtrl::AddRow(const QStringList& texts) {
    auto* item = new QTreeWidgetItem(texts);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(COL_NAME, Qt::Unchecked);
    for (int i = 0; i < COL_COUNT; ++i) {
        if (kFileColumns[static_cast<std::size_t>(i)].right) item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    addTopLevelItem(item);
}

// takeTopLevelItem returns nullptr for a row out of range, and deleting nullptr does nothing, so a
// bad row is ignored.
void CFolderFileListCtrl::DeleteRow(int row) { delete takeTopLevelItem(row); }

void CFolderFileListCtrl::EditName(int row) {
    if (QTreeWidgetItem* item = topLevelItem(row)) editItem(item, COL_NAME);
}

void CFolderFileListCtrl::FitColumnsToContents() {
    for (int i = 0; i < COL_COUNT; ++i) {
        resizeColumnToContents(i);
        // Example: a column whose first width is 80 and whose widest text needs 50 ends at 80,
        // while one needing 120 stays at 120.
        const int least = kFileColumns[static_cast<std::size_t>(i)].width;
        if (columnWidth(i) < least) setColumnWidth(i, least);
    }
}

void CFolderFileListCtrl::mouseReleaseEvent(QMouseEvent* e) {
    // The base class handles the release first, so receivers of RowClicked see whatever it
    // changed.
    QTreeWidget::mouseReleaseEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && index.isValid()) emit RowClicked(index.row(), e->position().toPoint().x());
}

}  // namespace qrex
