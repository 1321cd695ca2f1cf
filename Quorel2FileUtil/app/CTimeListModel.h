// The seconds 0..total of a recording as "hh:mm:ss" entries, computed when shown:
// a day-long recording offers 86,401 of them without building a string for each.
#pragma once

#include <QAbstractListModel>

#include <cstdint>

class CTimeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CTimeListModel(std::uint32_t totalSeconds, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static QString FormatSecond(std::int64_t second);

private:
    int m_nRows;
};
