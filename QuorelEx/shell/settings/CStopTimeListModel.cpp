/*
 * Serves a fixed-length list whose row text is computed from the row number on each request.
 */
#include "settings/CStopTimeListModel.h"

#include "settings/SettingText.h"

namespace qrex {

int CStopTimeListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kEntries; }

QVariant CStopTimeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= kEntries) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // The offset starts the list at one second: row 0 shows 1 s and row 86,399 shows 86,400 s, a
    // full day.
    return settingtext::HoursMinutesSeconds(index.row() + 1);
}

}  // namespace qrex
