// The repeat lists of the Play page: entry i shows i seconds as "hh:mm:ss", from 0 to
// the length of the open file. The texts are made when the list shows them, and the
// row count is bounded by what a list can index, so a file length read from a corrupt
// file never builds anything.
#pragma once

#include <QAbstractListModel>

#include <cstdint>

namespace qrex {

class CRepeatListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CRepeatListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Entries 0..total; beyond the int range the list ends at its last index.
    void SetTotal(std::uint32_t total);
    static int RowsFor(std::uint32_t total);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int m_nRows = 0;
};

}  // namespace qrex
