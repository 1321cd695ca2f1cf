// Writes the spreadsheet report with libxlsxwriter: into a new workbook, or as a new
// sheet of an existing one, whose sheets are read back and written again in front of
// it. The file is written beside its place under a temporary name and renamed into
// place only when whole, so a failure or a refused workbook leaves the old file as it was.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "ReportCells.h"

namespace qrex {

class CReportWriter {
public:
    // Asked before each data row with the rows written so far; false ends the rows (the
    // workbook is still saved with the rows it has).
    using KeepGoing = std::function<bool(std::uint32_t rows)>;

    // False when the workbook could not be read back, written or saved.
    bool Write(const QString& path, const QString& sheetName, const ReportInput& in, const KeepGoing& keepGoing = {});
    const QString& Error() const { return m_strError; }
    // Data rows written by the last Write.
    std::uint32_t RowsWritten() const { return m_nRows; }

private:
    bool Fail(const QString& why);

    QString m_strError;
    std::uint32_t m_nRows = 0;
};

}  // namespace qrex
