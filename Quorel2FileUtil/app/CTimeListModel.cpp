/*
 * Backs a list view with the seconds of one recording, building each "hh:mm:ss" label only when
 * the view asks for that row, so no strings are stored.
 */
#include "CTimeListModel.h"

#include <algorithm>
#include <limits>

namespace {
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerMinute = 60;

QString TwoDigits(std::int64_t v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }
}  // namespace

// There are totalSeconds + 1 rows so that both second 0 and the last second appear. The sum is
// done in 64 bits and capped at the int maximum, because a uint32 total near its limit plus one
// would overflow int; 86,400 gives 86,401 rows.
CTimeListModel::CTimeListModel(std::uint32_t totalSeconds, QObject* parent)
    : QAbstractListModel(parent),
      m_nRows(static_cast<int>(std::min<std::int64_t>(std::int64_t{totalSeconds} + 1,
                                                      std::numeric_limits<int>::max()))) {}

int CTimeListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nRows; }

QVariant CTimeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_nRows) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return FormatSecond(index.row());
}

// Hours do not wrap at 24, so second 90061 gives "25:01:01". The padding never truncates, so 100
// hours or more show three hour digits.
QString CTimeListModel::FormatSecond(std::int64_t second) {
    return QStringLiteral("%1:%2:%3")
        .arg(TwoDigits(second / kSecondsPerHour), TwoDigits((second % kSecondsPerHour) / kSecondsPerMinute),
             TwoDigits(second % kSecondsPerMinute));
}
