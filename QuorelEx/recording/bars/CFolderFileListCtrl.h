// The play-folder list's file list: rows of files with a check box each and a name
// that can be edited in place. An edit never changes the row by itself: the owner is
// told the new name and changes the row once the receiver renamed the file.
#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>

namespace qrex {

class CFolderFileListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CFolderFileListCtrl(QWidget* parent = nullptr);

    int RowCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* Row(int row) const { return topLevelItem(row); }
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    QString Text(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    void AddRow(const QStringList& texts);
    void DeleteRow(int row);
    // Starts the in-place edit of a row's name.
    void EditName(int row);
    // Each column as wide as its widest text, never narrower than its first width.
    void FitColumnsToContents();

signals:
    // An edit of row's name ended with this text (not when it was cancelled).
    void NameEdited(int row, const QString& text);
    // A click on a row (the position is in the viewport).
    void RowClicked(int row, int x);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

}  // namespace qrex
