/*
 * Reads a workbook file in a fixed order and turns it into sheets of plain cells, failing at the
 * first thing it cannot carry. Every entry name is checked against a fixed set of parts before any
 * XML is parsed. Styles and shared strings are read before any sheet, because cells point into
 * both by index. Relations are read before xl/workbook.xml because each sheet element names its
 * part only through a relation id. Fail empties m_Sheets, so after a false Read the sheet list is
 * empty.
 */
#include "CWorkbookReader.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <zip.h>

#include <memory>

namespace qrex {
namespace {

// An entry larger than this counts as unreadable, so a required part makes Read fail and an
// optional one is treated as absent.
constexpr zip_uint64_t kMaxEntryBytes = 256ull << 20;  // one part of a report-sized workbook
const QString kWorksheetPrefix = QStringLiteral("xl/worksheets/sheet");
const QString kRelNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// The parts a workbook of plain cells is made of; anything else is carried by nobody.
bool IsKnownPart(const QString& name) {
    // Entries ending in '/' are folder entries and pass as well.
    static const QSet<QString> known = {QStringLiteral("[Content_Types].xml"),    QStringLiteral("_rels/.rels"),
                                        QStringLiteral("docProps/app.xml"),       QStringLiteral("docProps/core.xml"),
                                        QStringLiteral("xl/workbook.xml"),        QStringLiteral("xl/_rels/workbook.xml.rels"),
                                        QStringLiteral("xl/styles.xml"),          QStringLiteral("xl/theme/theme1.xml"),
                                        QStringLiteral("xl/sharedStrings.xml")};
    if (known.contains(name) || name.endsWith(QLatin1Char('/'))) return true;
    // A worksheet part must sit directly under the prefix: "xl/worksheets/sheet2.xml" leaves
    // "2.xml" with no slash and passes, while a deeper path fails.
    return name.startsWith(kWorksheetPrefix) && name.endsWith(QLatin1String(".xml")) &&
           !name.mid(kWorksheetPrefix.size()).contains(QLatin1Char('/'));
}

// Elements of a worksheet that hold nothing but the cells and how the sheet is viewed.
bool IsPlainSheetElement(QStringView name) {
    // Any start element outside this set refuses the sheet, so elements such as cols, mergeCells
    // or drawing end the read.
    static const QSet<QString> plain = {
        QStringLiteral("worksheet"), QStringLiteral("sheetPr"),   QStringLiteral("pageSetUpPr"), QStringLiteral("dimension"),
        QStringLiteral("sheetViews"), QStringLiteral("sheetView"), QStringLiteral("selection"),   QStringLiteral("pane"),
        QStringLiteral("sheetFormatPr"), QStringLiteral("sheetData"), QStringLiteral("row"),      QStringLiteral("c"),
        QStringLiteral("v"),          QStringLiteral("is"),        QStringLiteral("t"),           QStringLiteral("r"),
        QStringLiteral("rPr"),        QStringLiteral("pageMargins"), QStringLiteral("pageSetup"), QStringLiteral("printOptions")};
    return plain.contains(name.toString());
}

struct ZipCloser {
    // zip_discard closes the archive without writing anything back, which suits the read-only
    // open.
    void operator()(zip_t* z) const { zip_discard(z); }
};

bool ReadEntry(zip_t* zip, const QString& name, QByteArray& out) {
    zip_stat_t st;
    zip_stat_init(&st);
    // The size must be known and within the limit before the buffer is sized to it.
    if (zip_stat(zip, name.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxEntryBytes)
        return false;
    zip_file_t* f = zip_fopen(zip, name.toUtf8().constData(), 0);
    if (f == nullptr) return false;
    out.resize(static_cast<qsizetype>(st.size));
    const zip_int64_t got = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    // A short read counts as failure.
    return got == static_cast<zip_int64_t>(st.size);
}

// Column and row, from 0, of a cell reference such as "AB12".
bool ParseRef(QStringView ref, std::uint32_t& column, std::uint32_t& row) {
    // Letters build a base-26 number from 1: "AB12" gives A=1, then 1*26+2=28, so column 27, and
    // row 12 gives row 11.
    std::uint64_t col = 0, r = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isUpper(); ++i) col = col * 26 + static_cast<std::uint64_t>(ref[i].unicode() - u'A' + 1);
    // At least one letter and at least one digit are needed, so "12" and "AB" both fail.
    if (i == 0 || i == ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit()) return false;
        r = r * 10 + static_cast<std::uint64_t>(ref[i].digitValue());
        // The row is bounded digit by digit and cannot overflow; the column is checked against
        // 16,384 only at the end.
        if (r > 1'048'576) return false;
    }
    if (col == 0 || col > 16'384 || r == 0) return false;
    column = static_cast<std::uint32_t>(col - 1);
    row = static_cast<std::uint32_t>(r - 1);
    return true;
}

// Text of the current element (its <t> pieces, runs included), read to its end.
QString ReadRichText(QXmlStreamReader& x) {
    QString text;
    // The outer element's name is remembered so that the ends of nested r and t elements do not
    // stop the loop early.
    const QString end = x.name().toString();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("t")) text += x.readElementText();
        if (x.isEndElement() && x.name() == end) break;
    }
    return text;
}

}  // namespace

bool CWorkbookReader::Fail(const QString& why) {
    m_strError = why;
    m_Sheets.clear();
    return false;
}

bool CWorkbookReader::Read(const QString& path) {
    m_Sheets.clear();
    int err = 0;
    // The archive is discarded by ZipCloser on every return.
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err));
    if (!zip) return Fail(QStringLiteral("not a workbook"));
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* n = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
        // An entry without a name, or with any name outside the known parts, refuses the whole
        // file.
        if (n == nullptr || !IsKnownPart(QString::fromUtf8(n))) return Fail(QStringLiteral("holds ") + QString::fromUtf8(n));
    }

    // Number formats by style index; a style with a font, fill or border of its own is refused.
    QHash<int, QString> codes = {{1, QStringLiteral("0")}, {2, QStringLiteral("0.00")}};
    // The Nth xf inside cellXfs serves style index N; an empty string stands for General.
    std::vector<QString> styleFormats;
    QByteArray bytes;
    // Without xl/styles.xml, styleFormats stays empty, so only cells of style 0 pass.
    if (ReadEntry(zip.get(), QStringLiteral("xl/styles.xml"), bytes)) {
        QXmlStreamReader x(bytes);
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt")) {
                // A code stored here serves only xf elements read after it, because the lookup
                // happens when the xf is met.
                codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                             x.attributes().value(QLatin1String("formatCode")).toString());
            } else if (x.isStartElement() && x.name() == QLatin1String("cellXfs")) {
                // xf elements also appear outside cellXfs, as in cellStyleXfs; only those inside
                // cellXfs count as cell styles.
                inXfs = true;
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inXfs = false;
            } else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                const auto a = x.attributes();
                for (const char* own : {"fontId", "fillId", "borderId"}) {
                    if (a.value(QLatin1String(own)).toInt() != 0) return Fail(QStringLiteral("styles of its own"));
                }
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // Only ids 1 and 2 are known without a numFmt, so a built-in id such as 14 refuses
                // the workbook unless styles.xml defines it.
                if (id != 0 && !codes.contains(id)) return Fail(QStringLiteral("a number format of its own"));
                styleFormats.push_back(id == 0 ? QString() : codes.value(id));
            }
        }
        if (x.hasError()) return Fail(QStringLiteral("styles unreadable"));
    }

    std::vector<QString> shared;
    // Without shared strings, any cell of type "s" later fails as an unknown string.
    if (ReadEntry(zip.get(), QStringLiteral("xl/sharedStrings.xml"), bytes)) {
        QXmlStreamReader x(bytes);
        while (!x.atEnd()) {
            x.readNext();
            // Each si's position in the list is its shared-string index.
            if (x.isStartElement() && x.name() == QLatin1String("si")) shared.push_back(ReadRichText(x));
        }
        if (x.hasError()) return Fail(QStringLiteral("strings unreadable"));
    }

    QHash<QString, QString> targets;
    if (!ReadEntry(zip.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), bytes)) return Fail(QStringLiteral("no relations"));
    {
        QXmlStreamReader x(bytes);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(),
                               x.attributes().value(QLatin1String("Target")).toString());
            }
        }
    }
    if (!ReadEntry(zip.get(), QStringLiteral("xl/workbook.xml"), bytes)) return Fail(QStringLiteral("no workbook part"));
    std::vector<std::pair<QString, QString>> sheetParts;
    {
        QXmlStreamReader x(bytes);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            // A workbook with defined names is refused.
            if (x.name() == QLatin1String("definedNames")) return Fail(QStringLiteral("defined names"));
            if (x.name() == QLatin1String("sheet")) {
                // The sheet's id attribute is looked up in the relationships namespace.
                // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
                // "/xl/worksheets/sheet3.xml" loses its leading slash.
                QString target = targets.value(x.attributes().value(kRelNamespace, QLatin1String("id")).toString());
                if (target.startsWith(QLatin1Char('/'))) target = target.mid(1);
                else target = QStringLiteral("xl/") + target;
                sheetParts.emplace_back(x.attributes().value(QLatin1String("name")).toString(), target);
            }
        }
        // A workbook without any sheet is refused.
        if (x.hasError() || sheetParts.empty()) return Fail(QStringLiteral("no sheets"));
    }

    for (const auto& [name, part] : sheetParts) {
        // An unknown relation id gives an empty target, which becomes "xl/" and fails the prefix
        // check.
        if (!part.startsWith(kWorksheetPrefix) || !ReadEntry(zip.get(), part, bytes)) return Fail(QStringLiteral("sheet missing"));
        WorkbookSheet sheet;
        sheet.name = name;
        QXmlStreamReader x(bytes);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (!IsPlainSheetElement(x.name())) return Fail(QStringLiteral("holds ") + x.name().toString());
            if (x.name() != QLatin1String("c")) continue;
            WorkbookCell cell;
            const auto a = x.attributes();
            if (!ParseRef(a.value(QLatin1String("r")), cell.column, cell.row)) return Fail(QStringLiteral("a cell without place"));
            const QString type = a.value(QLatin1String("t")).toString();
            // A missing s attribute reads as 0, meaning General. With three xf entries, s="3" is
            // out of range and refused.
            const int style = a.value(QLatin1String("s")).toInt();
            if (style < 0 || (style > 0 && static_cast<std::size_t>(style) >= styleFormats.size()))
                return Fail(QStringLiteral("an unknown style"));
            if (style > 0) cell.numFormat = styleFormats[static_cast<std::size_t>(style)];
            QString value;
            bool hasValue = false;
            // The cell is read through to its end tag, so the outer loop resumes after it.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == QLatin1String("c")) break;
                if (!x.isStartElement()) continue;
                if (x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                    hasValue = true;
                } else if (x.name() == QLatin1String("is")) {
                    value = ReadRichText(x);
                    hasValue = true;
                } else {
                    return Fail(QStringLiteral("holds ") + x.name().toString());  // a formula among them
                }
            }
            // A cell without a value is dropped, style included.
            if (!hasValue) continue;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const qulonglong i = value.toULongLong(&ok);
                if (!ok || i >= shared.size()) return Fail(QStringLiteral("an unknown string"));
                cell.text = shared[i];
            } else if (type == QLatin1String("inlineStr")) {
                cell.text = value;
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                cell.number = value.toDouble(&ok);
                if (!ok) return Fail(QStringLiteral("a number unreadable"));
                cell.isNumber = true;
            } else {
                return Fail(QStringLiteral("a cell of type ") + type);
            }
            sheet.cells.push_back(std::move(cell));
        }
        if (x.hasError()) return Fail(QStringLiteral("sheet unreadable"));
        // Sheets are kept in the order xl/workbook.xml lists them.
        m_Sheets.push_back(std::move(sheet));
    }
    return true;
}

}  // namespace qrex
