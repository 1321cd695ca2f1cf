/*
 * Converts the receiver's folder-list request, folder records and file records to and from fixed
 * little-endian byte layouts, and renders a file record as the file list's nine column texts. Text
 * fields are UTF-16 units read up to the first zero or the field's end. Record times are 100 ns
 * ticks since 1601; they pass through a day count since 1970 to become a civil date and back, and
 * FileRecordTexts uses this for its date column.
 */
#include "PlayFolderRecords.h"

#include <QByteArray>

#include "QuorelMFC/QrBytes.h"

namespace qrex {
namespace {

constexpr std::uint32_t kBWType8M = 0;
constexpr std::uint32_t kBWType24M = 1;
constexpr std::uint32_t kBWTypeRate = 2;
constexpr double kBandShare = 0.8;
constexpr double kMega = 1'000'000.0;
constexpr int kBandDecimals = 3;
constexpr std::uint64_t kBytesPerMB = 1ull << 20;
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDays1601To1970 = 134'774;
constexpr int kEventSuffixLength = 3;
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kDelete = 0x7F;

// Reads at most units code units and stops at the first zero unit, so a full field with no
// terminator yields all units. The caller keeps offset + 2 * units inside bytes; the header's
// static_asserts tie each field to its record size.
QString Utf16Field(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t units) {
    QString text;
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint16_t u = qr::GetLE16(bytes.data() + offset + 2 * i);
        if (u == 0) break;
        text.append(QChar(u));
    }
    return text;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March so the leap day falls at a year's end; January and February
    // belong to the previous year, and January becomes month index 10 of that year.
    y -= m <= 2;
    // Eras are 400-year blocks of 146097 days; subtracting 399 makes the division round down for
    // negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: splits the shifted day count into eras, years and a March-based day of
// year, and mp values 10 and 11 become January and February of the following year. z = 0 gives
// 1970-01-01.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

QString Two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

// Title, width and right alignment per column, in FileColumn order; FileRecordTexts must emit its
// texts in the same order.
const std::array<FileColumnLook, COL_COUNT> kFileColumns = {{{"File Name", 150, false},
                                                             {"Band Width", 80, true},
                                                             {"Sample Clock", 120, true},
                                                             {"Center Frequency", 120, true},
                                                             {"AGC", 80, true},
                                                             {"File Size(MB)", 80, true},
                                                             {"Time(s)", 80, true},
                                                             {"Date Created", 160, false},
                                                             {"Etc", 300, false}}};

std::optional<FileListRequest_t> EncodeListRequest(std::uint32_t treeItem, const QString& path) {
    // A path of kListPathUnits units or more is refused because the last unit must stay zero; 259
    // units fit. r{} zero-fills the array, which supplies the terminator and the zero tail.
    if (static_cast<std::size_t>(path.size()) >= kListPathUnits) return std::nullopt;
    FileListRequest_t r{};
    qr::PutLE32(r.data(), treeItem);
    for (qsizetype i = 0; i < path.size(); ++i) {
        qr::PutLE16(r.data() + kListRequestPathOffset + 2 * static_cast<std::size_t>(i), path[i].unicode());
    }
    return r;
}

FolderRecord_t DecodeFolderRecord(std::span<const std::uint8_t, qr::kFolderRecordSize> bytes) {
    return {qr::GetLE32(bytes.data()), Utf16Field(bytes, kFolderNameOffset, kListPathUnits)};
}

FileRecord_t DecodeFileRecord(std::span<const std::uint8_t, qr::kFileRecordSize> b) {
    FileRecord_t r;
    r.strName = Utf16Field(b, kFileNameOffset, kFileNameUnits);
    r.nSizeBytes = qr::GetLE64(b.data() + kFileSizeOffset);
    r.nIQRate = qr::GetLE32(b.data() + kFileRateOffset);
    r.nBWType = qr::GetLE32(b.data() + kFileBandOffset);
    r.nFreq = qr::GetLE32(b.data() + kFileCenterOffset);
    r.nDuration = qr::GetLE32(b.data() + kFileSecondsOffset);
    r.nAgc = qr::GetLE32(b.data() + kFileAgcOffset);
    r.nFileTime = qr::GetLE64(b.data() + kFileTimeOffset);
    r.strNote = Utf16Field(b, kFileNoteOffset, kFileNoteUnits);
    return r;
}

QStringList FileRecordTexts(const FileRecord_t& r) {
    QStringList t;
    t.reserve(COL_COUNT);
    t << r.strName;
    // Type 2 shows 80% of the IQ rate in MHz, so a rate of 20,000,000 gives "16.000M". Any unknown
    // type leaves the column empty, so the row still has nine texts.
    switch (r.nBWType) {
        case kBWType8M: t << QStringLiteral("8.000M"); break;
        case kBWType24M: t << QStringLiteral("24.000M"); break;
        case kBWTypeRate:
            t << QString::number(r.nIQRate * kBandShare / kMega, 'f', kBandDecimals) + QLatin1Char('M');
            break;
        default: t << QString(); break;
    }
    // Size in whole MB, truncated: 1,500,000 bytes shows "1".
    t << QString::number(r.nIQRate) << QString::number(r.nFreq)
      << (r.nAgc != 0 ? QStringLiteral("On") : QStringLiteral("Off")) << QString::number(r.nSizeBytes / kBytesPerMB)
      << QString::number(r.nDuration) << FileTimeText(r.nFileTime) << r.strNote;
    return t;
}

CivilTime CivilFromFileTime(std::uint64_t fileTime) {
    // Sub-second ticks are dropped. A fileTime of 0 maps to 1601-01-01 00:00:00, which matches the
    // CivilTime defaults.
    const auto seconds = static_cast<std::int64_t>(fileTime / kTicksPerSecond);
    const std::int64_t days = seconds / kSecondsPerDay;
    const std::int64_t rest = seconds % kSecondsPerDay;
    CivilTime t;
    CivilFromDays(days - kDays1601To1970, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::uint64_t FileTimeFromCivil(const CivilTime& t) {
    const std::int64_t days =
        DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) + kDays1601To1970;
    const std::int64_t seconds = days * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
    // Dates before 1601 give negative seconds, which are clamped to 0 so they do not wrap in the
    // unsigned result.
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds) * kTicksPerSecond;
}

QString FileTimeText(std::uint64_t fileTime) {
    const CivilTime t = CivilFromFileTime(fileTime);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(t.year, 4, 10, QLatin1Char('0'))
        .arg(Two(t.month), Two(t.day), Two(t.hour), Two(t.minute), Two(t.second));
}

bool IsEventFileName(const QString& name) {
    // Only the last three characters are compared, case-insensitively. A name ending in bbr with
    // no dot also counts, and a name shorter than three characters is compared whole.
    const QString tail = name.right(kEventSuffixLength);
    return tail.compare(QLatin1String("bbr"), Qt::CaseInsensitive) == 0 ||
           tail.compare(QLatin1String("qev"), Qt::CaseInsensitive) == 0;
}

QString ExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

bool IsPlainFileName(const QString& name) {
    // Any ".." anywhere is rejected, so "a..b" fails as well as a parent reference.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < kFirstPrintable || u == kDelete) return false;
        switch (u) {
            case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return false;
            default: break;
        }
    }
    return true;
}

QByteArray Utf16Bytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar ch : text) {
        // Low byte first (UTF-16LE). A character outside the BMP comes out as its two surrogate
        // units because QString iterates code units.
        bytes.append(static_cast<char>(ch.unicode() & 0xFF));
        bytes.append(static_cast<char>(ch.unicode() >> 8));
    }
    return bytes;
}

}  // namespace qrex
