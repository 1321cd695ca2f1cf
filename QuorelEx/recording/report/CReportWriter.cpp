#include "CReportWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <xlsxwriter.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// A new workbook gets the mode any new file of the user's gets: this less the umask.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
constexpr mode_t kModeBits = 07777;
constexpr int kCreateAttempts = 32;

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb != nullptr) workbook_close(wb);
    }
};

// The temporary workbook goes again unless it was put in place.
struct TemporaryWorkbook {
    QString path;
    bool placed = false;
    ~TemporaryWorkbook() {
        if (!placed && !path.isEmpty()) QFile::remove(path);
    }
};

// An empty file of a name of its own in `folder`, created as a new file of the user's
// is (QTemporaryFile would give it mode 0600, which the rename would keep); empty text
// when none could be made.
QString CreateBeside(const QDir& folder) {
    for (int i = 0; i < kCreateAttempts; ++i) {
        const QString name = folder.filePath(
            QStringLiteral(".report-%1.xlsx").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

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
    // A workbook that gets a sheet keeps the mode it has, as a save in place would.
    struct stat old {};
    const bool existing = QFileInfo::exists(path);
    if (existing) {
        if (!reader.Read(path)) return Fail(reader.Error());
        if (::stat(QFile::encodeName(path).constData(), &old) != 0) return Fail(QStringLiteral("cannot read ") + path);
    }

    // The new workbook goes beside its place, so that the rename is one step.
    const QFileInfo place(path);
    TemporaryWorkbook temp{CreateBeside(place.absoluteDir())};
    if (temp.path.isEmpty()) return Fail(QStringLiteral("cannot create a file in ") + place.absolutePath());
    if (existing && ::chmod(QFile::encodeName(temp.path).constData(), old.st_mode & kModeBits) != 0) {
        return Fail(QStringLiteral("cannot give the workbook its mode"));
    }
    const QByteArray tempName = QFile::encodeName(temp.path);
    const QByteArray tmpDir = QFile::encodeName(place.absolutePath());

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
        if (s.hasPower) check(worksheet_write_number(ws, row, kColPower, RoundTo(s.power, kPowerDecimals), tenths));
        if (s.hasGps) {
            check(worksheet_write_number(ws, row, kColLongitude, RoundTo(s.longitude, kDegreeDecimals), degrees));
            check(worksheet_write_number(ws, row, kColLatitude, RoundTo(s.latitude, kDegreeDecimals), degrees));
            check(worksheet_write_number(ws, row, kColSpeed, s.speedKmh, whole));
        }
        m_nRows = t;
    }
    const lxw_error closed = workbook_close(guard.release());
    if (!ok) return Fail(QStringLiteral("a cell could not be written"));
    if (closed != LXW_NO_ERROR) return Fail(QString::fromUtf8(lxw_strerror(closed)));
    // rename(2) replaces the old file in one step.
    if (std::rename(tempName.constData(), QFile::encodeName(place.absoluteFilePath()).constData()) != 0) {
        return Fail(QStringLiteral("cannot put the workbook in place"));
    }
    temp.placed = true;
    return true;
}

}  // namespace qrex
