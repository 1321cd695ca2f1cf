// The stop-time list of the Capture page: 86,400 entries, entry i showing i + 1
// seconds as "hh:mm:ss". The texts are made when the list shows them, so filling the
// list costs nothing however often the page reloads.
#pragma once

#include <QAbstractListModel>

namespace qrex {

class CStopTimeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kEntries = 86'400;

    explicit CStopTimeListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

}  // namespace qrex
