#include "CReportWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "CWorkbookReader.h"

namespace qrex {
namespace {

const char* const kFormatWhole = "0";
const char* const kFormatTenths = "0.0";
const char* const kFormatDegrees = "0.0000";
constexpr int kPowerDecimals = 1;
constexpr int kDegreeDecimals = 4;
constexpr lxw_col_t kColTime = 0, kColPower = 1, kColLongitude = 2, kColLatitude = 3, kColSpeed = 4;

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb != nullptr) workbook_close(wb);
    }
};

// A sheet name not yet taken among the read-back sheets.
QString FreeSheetName(const QString& wanted, const std::vector<WorkbookSheet>& sheets) {
    auto taken = [&](const QString& n) {
        return std::any_of(sheets.begin(), sheets.end(),
                           [&](const WorkbookSheet& s) { return s.name.compare(n, Qt::CaseInsensitive) == 0; });
    };
    QString name = wanted;
    for (int i = 2; taken(name); ++i) name = QStringLiteral("%1 (%2)").arg(wanted).arg(i);
    return name;
}

}  // namespace

bool CReportWriter::Fail(const QString& why) {
    m_strError = why;
    return false;
}

bool CReportWriter::Write(const QString& path, const QString& sheetName, const ReportInput& in,
                          const KeepGoing& keepGoing) {
    m_strError.clear();
    m_nRows = 0;
    CWorkbookReader reader;
    if (QFileInfo::exists(path) && !reader.Read(path)) return Fail(reader.Error());

    // The new workbook goes beside its place, so that the rename is one step.
    const QFileInfo place(path);
    QTemporaryFile temp(place.absoluteDir().filePath(QStringLiteral(".report-XXXXXX.xlsx")));
    if (!temp.open()) return Fail(QStringLiteral("cannot create a file in ") + place.absolutePath());
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    const QByteArray tmpDir = QFile::encodeName(place.absolutePath());
    temp.close();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written: memory stays flat
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    lxw_workbook* wb = workbook_new_opt(tempName.constData(), &options);
    if (wb == nullptr) return Fail(QStringLiteral("cannot start the workbook"));
    std::unique_ptr<lxw_workbook, WorkbookCloser> guard(wb);

    QHash<QString, lxw_format*> formats;
    auto formatOf = [&](const QString& code) -> lxw_format* {
        if (code.isEmpty()) return nullptr;
        if (lxw_format* f = formats.value(code, nullptr)) return f;
        lxw_format* f = workbook_add_format(wb);
        format_set_num_format(f, code.toUtf8().constData());
        formats.insert(code, f);
        return f;
    };
    bool ok = true;
    auto check = [&](lxw_error e) { ok = ok && e == LXW_NO_ERROR; };

    for (const WorkbookSheet& sheet : reader.Sheets()) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name.toUtf8().constData());
        if (ws == nullptr) return Fail(QStringLiteral("cannot carry sheet ") + sheet.name);
        for (const WorkbookCell& c : sheet.cells) {
            if (c.isNumber) {
                check(worksheet_write_number(ws, c.row, static_cast<lxw_col_t>(c.column), c.number, formatOf(c.numFormat)));
            } else {
                check(worksheet_write_string(ws, c.row, static_cast<lxw_col_t>(c.column), c.text.toUtf8().constData(),
                                             formatOf(c.numFormat)));
            }
        }
    }

    lxw_worksheet* ws = workbook_add_worksheet(wb, FreeSheetName(sheetName, reader.Sheets()).toUtf8().constData());
    if (ws == nullptr) return Fail(QStringLiteral("cannot add the sheet"));
    worksheet_activate(ws);
    const QStringList header = ReportHeaderTexts(in);
    for (int i = 0; i < header.size(); ++i) {
        check(worksheet_write_string(ws, static_cast<lxw_row_t>(i), 0, header[i].toUtf8().constData(), nullptr));
    }
    const QStringList titles = ReportTitleTexts();
    for (int i = 0; i < titles.size(); ++i) {
        check(worksheet_write_string(ws, kReportTitleRow - 1, static_cast<lxw_col_t>(i), titles[i].toUtf8().constData(),
                                     nullptr));
    }
    lxw_format* whole = formatOf(QString::fromLatin1(kFormatWhole));
    lxw_format* tenths = formatOf(QString::fromLatin1(kFormatTenths));
    lxw_format* degrees = formatOf(QString::fromLatin1(kFormatDegrees));
    const std::uint32_t rows = static_cast<std::uint32_t>(std::min<std::size_t>(in.duration, in.seconds.size()));
    for (std::uint32_t t = 1; t <= rows && ok; ++t) {
        // Asked before every row, so that a stop before the first row writes none.
        if (keepGoing && !keepGoing(t - 1)) break;
        const ReportSecond& s = in.seconds[t - 1];
        const auto row = static_cast<lxw_row_t>(kReportTitleRow - 1 + t);
        check(worksheet_write_number(ws, row, kColTime, t, whole));
        check(worksheet_write_number(ws, row, kColPower, RoundTo(s.power, kPowerDecimals), tenths));
        check(worksheet_write_number(ws, row, kColLongitude, RoundTo(s.longitude, kDegreeDecimals), degrees));
        check(worksheet_write_number(ws, row, kColLatitude, RoundTo(s.latitude, kDegreeDecimals), degrees));
        check(worksheet_write_number(ws, row, kColSpeed, s.speedKmh, whole));
        m_nRows = t;
    }
    const lxw_error closed = workbook_close(guard.release());
    if (!ok) {
        QFile::remove(temp.fileName());
        return Fail(QStringLiteral("a cell could not be written"));
    }
    if (closed != LXW_NO_ERROR) {
        QFile::remove(temp.fileName());
        return Fail(QString::fromUtf8(lxw_strerror(closed)));
    }
    // rename(2) replaces the old file in one step; the temporary's own remove then finds nothing.
    if (std::rename(tempName.constData(), QFile::encodeName(place.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temp.fileName());
        return Fail(QStringLiteral("cannot put the workbook in place"));
    }
    temp.setAutoRemove(false);
    return true;
}

}  // namespace qrex
