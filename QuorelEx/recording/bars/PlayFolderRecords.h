// The folder and file list records exchanged with the receiver, read and written field
// by field (little-endian, UTF-16 text bounded by its field), and the texts the file
// list shows for them.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "QuorelMFC/QrContexts.h"

namespace qrex {

// FileListRequest_t: tree item, then the folder path, NUL-terminated, the rest zero.
inline constexpr std::size_t kListRequestSize = 524;
inline constexpr std::size_t kListRequestPathOffset = 4;
inline constexpr std::size_t kListPathUnits = 260;
inline constexpr std::uint32_t kTreeRootItem = 0xFFFF0000;
inline const QString kRootPath = QStringLiteral("root");
static_assert(kListRequestPathOffset + 2 * kListPathUnits == kListRequestSize);

using FileListRequest_t = std::array<std::uint8_t, kListRequestSize>;
// Nothing when the path does not fit with its terminator: a cut path would name
// another folder.
std::optional<FileListRequest_t> EncodeListRequest(std::uint32_t treeItem, const QString& path);

// FolderRecord_t: the request's tree item, returned unchanged, then the folder name.
inline constexpr std::size_t kFolderNameOffset = 4;
static_assert(kFolderNameOffset + 2 * kListPathUnits == qr::kFolderRecordSize);
struct FolderRecord_t {
    std::uint32_t nParent = 0;
    QString strName;
};
FolderRecord_t DecodeFolderRecord(std::span<const std::uint8_t, qr::kFolderRecordSize> bytes);

// FileRecord_t, one listed file.
inline constexpr std::size_t kFileNameOffset = 4;
inline constexpr std::size_t kFileNameUnits = 202;
inline constexpr std::size_t kFileSizeOffset = 408;
inline constexpr std::size_t kFileRateOffset = 420;
inline constexpr std::size_t kFileBandOffset = 424;
inline constexpr std::size_t kFileCenterOffset = 428;
inline constexpr std::size_t kFileSecondsOffset = 432;
inline constexpr std::size_t kFileAgcOffset = 448;
inline constexpr std::size_t kFileTimeOffset = 456;
inline constexpr std::size_t kFileNoteOffset = 464;
inline constexpr std::size_t kFileNoteUnits = 100;
static_assert(kFileNameOffset + 2 * kFileNameUnits == kFileSizeOffset);
static_assert(kFileNoteOffset + 2 * kFileNoteUnits == qr::kFileRecordSize);

using FileRecordBytes = std::array<std::uint8_t, qr::kFileRecordSize>;

struct FileRecord_t {
    QString strName;
    std::uint64_t nSizeBytes = 0;
    std::uint32_t nIQRate = 0;
    std::uint32_t nBWType = 0;
    std::uint32_t nFreq = 0;
    std::uint32_t nDuration = 0;
    std::uint32_t nAgc = 0;
    std::uint64_t nFileTime = 0;  // 100 ns since 1601-01-01, as recorded (no zone)
    QString strNote;
};
FileRecord_t DecodeFileRecord(std::span<const std::uint8_t, qr::kFileRecordSize> bytes);

// The file list's columns.
enum FileColumn : int {
    COL_NAME,
    COL_BAND_WIDTH,
    COL_SAMPLE_CLOCK,
    COL_CENTER,
    COL_AGC,
    COL_SIZE_MB,
    COL_SECONDS,
    COL_DATE,
    COL_ETC,
    COL_COUNT
};
struct FileColumnLook {
    const char* title;
    int width;
    bool right;
};
extern const std::array<FileColumnLook, COL_COUNT> kFileColumns;

// The nine texts of one row, by column.
QStringList FileRecordTexts(const FileRecord_t& r);

// FILETIME and a civil date and time, both without a time-zone conversion.
struct CivilTime {
    int year = 1601, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
CivilTime CivilFromFileTime(std::uint64_t fileTime);
std::uint64_t FileTimeFromCivil(const CivilTime& t);
QString FileTimeText(std::uint64_t fileTime);

// A name ending in "bbr" or "qev" (event files, not counted in sizes).
bool IsEventFileName(const QString& name);
// The text after the last '.', the whole name when there is none.
QString ExtensionOf(const QString& name);
// A plain file name: no separators, no "..", no wildcards, no control characters.
bool IsPlainFileName(const QString& name);

// UTF-16LE bytes of the text, no terminator (the file commands' payload).
QByteArray Utf16Bytes(const QString& text);

}  // namespace qrex
