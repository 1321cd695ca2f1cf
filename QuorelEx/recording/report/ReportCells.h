// What the spreadsheet report writes: the chosen file's header cells, the column
// titles and one row per logged second, and the helpers that name cells and times.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace qrex {

// One logged second, copied from the link's play logs. A second whose power line or
// GPS sentence never came has no value there: its cells stay empty.
struct ReportSecond {
    bool hasPower = false;
    float power = 0;  // dBm
    bool hasGps = false;
    float longitude = 0;
    float latitude = 0;
    std::int32_t speedKmh = 0;
};

// Everything a report needs, copied on the GUI thread before the worker starts.
struct ReportInput {
    QString name;
    std::uint64_t sizeMB = 0;
    std::uint32_t bwType = 0;
    std::uint32_t iqRate = 0;
    std::uint32_t freq = 0;
    std::uint32_t duration = 0;  // seconds; rows written: at most seconds.size()
    std::vector<ReportSecond> seconds;
};

inline constexpr int kReportHeaderRows = 6;  // A1..A6
inline constexpr int kReportTitleRow = 9;    // column titles
inline constexpr int kReportColumns = 5;

// Column letters then the row: 1 = A, 26 = Z, 27 = AA (rows and columns from 1).
QString CellName(std::uint32_t column, std::uint32_t row);
// "%Y%m%d_%H%M%S" of the time, as the file and sheet are named.
QString GetTimeStampText(const QDateTime& time);
// A1..A6, in order.
QStringList ReportHeaderTexts(const ReportInput& in);
// Row 9's titles.
QStringList ReportTitleTexts();
// The values as the sheet keeps them (rounded as their number formats show them).
double RoundTo(double value, int decimals);

}  // namespace qrex
