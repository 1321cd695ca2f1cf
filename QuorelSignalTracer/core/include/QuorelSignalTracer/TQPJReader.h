// Reads one project file the signal tracer's way: the encoding chosen by the byte-order
// mark (UTF-8, UTF-16LE, UTF-16BE; without a mark 8-bit text, taken as UTF-8 where a
// line is valid UTF-8 and as Latin-1 otherwise), lines ending at CR, LF or CR LF, blank
// lines dropped; the header found and read tolerantly (keys without regard to case or
// surrounding spaces, in any order); then one record per power line and the GPS line
// after it.
//
// The file is streamed with two lines of look-ahead, so that a huge file opened by
// mistake never sits in memory. What is skipped is logged; what the format cannot
// recover from fails the read, with the line that caused it.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorel2FileUtil/CQrTextReader.h"
#include "QuorelSignalTracer/TQPJFile_Data.h"
#include "QuorelSignalTracer/TQPJFile_HeaderInfo.h"

namespace qst {

class TQPJReader {
public:
    using TLogEvent = std::function<void(const std::string&)>;

    // Skipped lines are logged one by one up to this many; a count of them follows.
    static constexpr int kMaxSkipDetails = 10;

    explicit TQPJReader(TLogEvent OnLog) : fOnLog(std::move(OnLog)) {}

    // True with the header and every record; false (nothing usable) after logging why.
    bool Read(const std::filesystem::path& FileName, TQPJFile_HeaderInfo& Header, std::vector<TQPJFile_Data>& Data);

    // The line whose first field, trimmed and without regard to case, is "$VER".
    static bool IsHeaderLine(std::string_view Line);
    // Walks the header's key,value fields; true when the result is a valid header.
    static bool ParseHeader(std::string_view Line, TQPJFile_HeaderInfo& Info);
    // A line that begins with "$GAIN", without regard to case.
    static bool IsPowerLine(std::string_view Line);

    // Fills a record from a power line or its GPS line. False when a key lacks the
    // value(s) that must follow it; `MissingKey` then names it.
    static bool ParsePowerLine(std::string_view Line, TQPJFile_Data& Data, std::string& MissingKey);
    static bool ParseGpsLine(std::string_view Line, TQPJFile_Data& Data, std::string& MissingKey);

private:
    struct TLine {
        int number = 0;  // 1-based, blank lines counted
        std::string text;
        bool ended = true;  // false: the file's end cut it off before its line end
    };

    // The k-th line from the current one (k < 3), nullptr at the end or on error.
    const TLine* Peek(std::size_t k);
    void Pop(std::size_t count = 1);
    bool ReadNonBlank(TLine& line);
    bool ReadSamples(std::vector<TQPJFile_Data>& Data);
    // Logs a skipped (or defaulted) line, the first kMaxSkipDetails of them in full.
    void Note(const std::string& what, int skippedLines = 1);
    // Logs, always, that the file ends inside its last record (its power line, and its
    // GPS line when there is one) and how many records were read before it.
    void CutShort(int powerLine, int gpsLine, std::size_t records);
    // Logs, always, that the last line is a whole power line with no GPS line after it,
    // so that its record is dropped, and how many records were read before it.
    void NoLastGpsLine(int powerLine, std::size_t records);
    bool ReportReadError();
    void Log(const std::string& S) const;

    TLogEvent fOnLog;
    qr::CQrTextReader fText;
    std::deque<TLine> fAhead;
    int fLineNumber = 0;
    bool fEnd = false;
    bool fReadFailed = false;
    int fSkipped = 0;
    int fNotes = 0;
};

}  // namespace qst
