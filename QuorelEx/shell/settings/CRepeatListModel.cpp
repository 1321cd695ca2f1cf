/*
 * Backs the repeat lists with only a row count; each row's "hh:mm:ss" text is made from the row
 * number when a view asks for it.
 */
#include "settings/CRepeatListModel.h"

#include <algorithm>
#include <limits>

#include "settings/SettingText.h"

namespace qrex {

int CRepeatListModel::RowsFor(std::uint32_t total) {
    constexpr std::int64_t kMaxRows = std::numeric_limits<int>::max();
    // The 64-bit sum keeps total + 1 from wrapping: a total of 60 gives 61 rows (0 to 60), and a
    // total of 4294967295 gives 4294967296, which is clamped to 2147483647 rows.
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{total} + 1, kMaxRows));
}

void CRepeatListModel::SetTotal(std::uint32_t total) {
    beginResetModel();
    m_nRows = RowsFor(total);
    endResetModel();
}

int CRepeatListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nRows; }

QVariant CRepeatListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_nRows) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return settingtext::HoursMinutesSeconds(index.row());
}

}  // namespace qrex
