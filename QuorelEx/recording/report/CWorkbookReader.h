// Reads back a workbook so that a report can be added to it: the sheets' names and
// their cells' texts, numbers and number formats. A workbook holding what could not be
// written again as it was (formulas, drawings, charts, macros, merged cells, column
// widths, fonts, fills or borders of its own) is refused, so it is never half-carried.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace qrex {

struct WorkbookCell {
    std::uint32_t row = 0;  // from 0
    std::uint32_t column = 0;
    bool isNumber = false;
    QString text;
    double number = 0;
    QString numFormat;  // empty: General
};

struct WorkbookSheet {
    QString name;
    std::vector<WorkbookCell> cells;  // row by row, as stored
};

class CWorkbookReader {
public:
    // False, with why, when the file cannot be read or holds more than cells.
    bool Read(const QString& path);
    const std::vector<WorkbookSheet>& Sheets() const { return m_Sheets; }
    const QString& Error() const { return m_strError; }

private:
    bool Fail(const QString& why);

    std::vector<WorkbookSheet> m_Sheets;
    QString m_strError;
};

}  // namespace qrex
