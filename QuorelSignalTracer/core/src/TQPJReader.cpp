/*
 * Reads a project file line by line and keeps up to three non-blank lines in a look-ahead queue.
 * It skips everything before the "$VER" header line, parses that header, then pairs each power
 * line with the GPS line that follows it into one record. Peek fills the queue through
 * ReadNonBlank and Pop drops lines once they are used. Read resets every counter first, so one
 * reader can read several files. Skipped lines are counted, and only the first kMaxSkipDetails
 * notes are logged. A record cut off at the end of the file is dropped with a message, while a
 * missing value earlier in the file fails the whole read.
 */
#include "QuorelSignalTracer/TQPJReader.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "Quorel2FileUtil/QrProjectFormat.h"
#include "QuorelSignalTracer/Fnc.h"

namespace qst {

namespace {

// `key` already trimmed; the constants are upper case and untrimmed. Called for every
// field of every line, so the trimming is done once per field rather than per key.
bool IsKey(std::string_view key, std::string_view upper) {
    // Lengths must match first, so "CENTERX" never matches "CENTER"; only a to z are raised to
    // upper case, and all other characters are compared as they are.
    if (key.size() != upper.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
    }
    return true;
}

constexpr std::string_view kVersionKey = "$VER";
constexpr std::string_view kIqFileNameKey = "IQ FILENAME";
constexpr std::string_view kIqRateKey = "IQ RATE";
constexpr std::string_view kCenterKey = "CENTER";
constexpr std::string_view kTrackingKey = "TRACKING";
constexpr std::string_view kAgcKey = "AGC";
constexpr std::string_view kFlagOn = "1";  // compared exactly, as written
constexpr std::string_view kPowerLinePrefix = qr::kQrPowerTag;  // "$GAIN"
constexpr std::string_view kPowerKey = qr::kQrPowerKey;
constexpr std::string_view kTimeKey = qr::kQrTimeKey;
constexpr std::string_view kGpsKey = qr::kQrGpsTag;  // "$GPRMC"
constexpr std::string_view kFixValid = "A";
constexpr std::string_view kFixVoid = "V";
constexpr std::string_view kSouth = "S";
constexpr std::string_view kWest = "W";

// After the fix flag: latitude, N/S, longitude, E/W, speed, course, date.
constexpr std::size_t kFixFields = 7;
// Knots to km/h: 10 knots give 18.52 km/h.
constexpr double kKmhPerKnot = 1.852;
constexpr double kFullTurn = 360.0;
// Stored in fdTime when the time does not parse, so the later IsValid check rejects the record.
constexpr int kInvalidTime = -1;
// hhmmss.sss; larger values are not a time of day and would overflow the fields.
constexpr double kMaxNmeaTime = 1e9;
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerMinuteField = 100 * kMsPerSecond;  // hhmm|ss.sss
constexpr std::int64_t kMsPerHourField = 100 * kMsPerMinuteField;
constexpr std::int64_t kTwoDigits = 100;
// A power line, its GPS line and the line after them; that third line tells whether the pair is
// the last record.
constexpr std::size_t kLookAhead = 3;

// The comma-separated fields of a line; no quoting exists. The storage is reused from
// line to line, which matters for a day's worth of lines.
const std::vector<std::string_view>& SplitFields(std::string_view line) {
    // Kept per thread, so concurrent readers do not share it. The returned reference holds only
    // until the next call on the same thread, so a caller must finish with one line's fields
    // before splitting another.
    thread_local std::vector<std::string_view> fields;
    qr::QrSplitFields(line, fields);
    return fields;
}

// hhmmss.sss into the record. The fields are taken from the rounded milliseconds, so
// that .123 gives 123 ms (the binary value of t x 1000 may lie just below).
void SetTimeOfDay(double t, TQPJFile_Data& data) {
    // Example: t = 123456.789 gives ms = 123456789, hour 123456789 / 10000000 = 12, minute 1234 %
    // 100 = 34, second 123456 % 100 = 56 and 789 ms.
    const std::int64_t ms = std::llround(t * kMsPerSecond);
    data.fdHour = static_cast<int>(ms / kMsPerHourField);
    data.fdMin = static_cast<int>((ms / kMsPerMinuteField) % kTwoDigits);
    data.fdSec = static_cast<int>((ms / kMsPerSecond) % kTwoDigits);
    data.fdmSec = static_cast<int>(ms % kMsPerSecond);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LineLabel(int number) { return "Line " + Fnc::FormatInt(number); }

std::string RecordsRead(std::size_t records) {
    const auto count = static_cast<std::int64_t>(records);
    return Fnc::FormatInt(count) + (count == 1 ? " record read." : " records read.");
}

}  // namespace

bool TQPJReader::IsHeaderLine(std::string_view Line) {
    // With no comma, npos makes substr take the whole line, so a line holding only "$VER" is also
    // a header line.
    const std::size_t comma = Line.find(',');
    return IsKey(Fnc::Trim(Line.substr(0, comma)), kVersionKey);
}

bool TQPJReader::ParseHeader(std::string_view Line, TQPJFile_HeaderInfo& Info) {
    // Cleared first so that no field of an earlier header survives.
    Info.Clear();
    const auto& f = SplitFields(Line);
    // Fields are taken as key and value pairs, and an unknown field moves on by one so the walk
    // finds the next known key. Example: "$VER,3,X,IQ RATE,48000" reads version 3, skips X, then
    // reads rate 48000.
    for (std::size_t j = 0; j < f.size();) {
        const std::string_view key = Fnc::Trim(f[j]);
        const bool hasValue = j + 1 < f.size();
        if (IsKey(key, kVersionKey)) {
            if (!hasValue) return false;
            // The default of -1 turns both an unparsable and a negative version into failure.
            const std::int32_t version = Fnc::StrToIntDef(f[j + 1], -1);
            if (version < 0) return false;
            Info.hiVersion = version;
        } else if (IsKey(key, kIqFileNameKey)) {
            if (!hasValue) return false;
            const std::string_view name = Fnc::Trim(f[j + 1]);
            if (name.empty()) return false;
            Info.hiIQFileName = std::string(name);
        } else if (IsKey(key, kIqRateKey) || IsKey(key, kCenterKey)) {
            if (!hasValue) return false;
            const std::int64_t value = Fnc::StrToInt64Def(f[j + 1], -1);
            if (value < 0) return false;
            (IsKey(key, kIqRateKey) ? Info.hiIQRate : Info.hiCenter) = value;
        } else if (IsKey(key, kTrackingKey) || IsKey(key, kAgcKey)) {
            if (!hasValue) return false;
            (IsKey(key, kTrackingKey) ? Info.hiTracking : Info.hiAGC) = f[j + 1] == kFlagOn;
        } else {
            ++j;
            continue;
        }
        j += 2;
    }
    // The walk requires no key to be present; completeness is checked only here.
    return Info.IsValid();
}

bool TQPJReader::IsPowerLine(std::string_view Line) {
    // Only the prefix is compared, ignoring case, so "$gain,..." also counts; a line shorter than
    // the prefix never matches.
    if (Line.size() < kPowerLinePrefix.size()) return false;
    for (std::size_t i = 0; i < kPowerLinePrefix.size(); ++i) {
        if (LowerAscii(Line[i]) != LowerAscii(kPowerLinePrefix[i])) return false;
    }
    return true;
}

bool TQPJReader::ParsePowerLine(std::string_view Line, TQPJFile_Data& Data, std::string& MissingKey) {
    const auto& f = SplitFields(Line);
    // Gain, power and time may come in any order, and other fields are skipped one at a time. A
    // known key with no field after it fails and is named in MissingKey.
    for (std::size_t q = 0; q < f.size();) {
        const std::string_view key = Fnc::Trim(f[q]);
        const bool gain = IsKey(key, kPowerLinePrefix);
        const bool power = !gain && IsKey(key, kPowerKey);
        const bool time = !gain && !power && IsKey(key, kTimeKey);
        if (!gain && !power && !time) {
            ++q;
            continue;
        }
        if (q + 1 >= f.size()) {
            MissingKey = std::string(key);
            return false;
        }
        // An unparsable gain or power becomes 0, and an unparsable time becomes kInvalidTime for
        // the validity check in ReadSamples.
        if (gain) Data.fdGain = Fnc::StrToFloatDef(f[q + 1], 0);
        if (power) Data.fdPower = Fnc::StrToFloatDef(f[q + 1], 0);
        if (time) Data.fdTime = Fnc::StrToIntDef(f[q + 1], kInvalidTime);
        q += 2;
    }
    return true;
}

bool TQPJReader::ParseGpsLine(std::string_view Line, TQPJFile_Data& Data, std::string& MissingKey) {
    const auto& f = SplitFields(Line);
    for (std::size_t q = 0; q < f.size();) {
        const std::string_view key = Fnc::Trim(f[q]);
        if (IsKey(key, kGpsKey)) {
            if (q + 1 >= f.size()) {
                MissingKey = std::string(key);
                return false;
            }
            const double t = Fnc::StrToFloatDef(f[q + 1], -1);
            // Times outside 0 <= t < 1e9 leave the hour, minute, second and millisecond fields
            // unchanged.
            if (t >= 0 && t < kMaxNmeaTime) SetTimeOfDay(t, Data);
            q += 2;
        } else if (IsKey(key, kFixValid)) {
            // The seven fields after a flag at q are q+1 to q+7, so the line needs more than q+7
            // fields.
            if (q + kFixFields >= f.size()) {
                MissingKey = std::string(key);
                return false;
            }
            Data.fdAvailable = true;
            Data.fdLatitude = Fnc::GPSDataToDegree(f[q + 1]);
            if (IsKey(Fnc::Trim(f[q + 2]), kSouth)) Data.fdLatitude = -Data.fdLatitude;
            Data.fdLongitude = Fnc::GPSDataToDegree(f[q + 3]);
            // South latitudes are negated, and west longitudes are stored as 360 minus the value,
            // so 5.5 W becomes 354.5.
            if (IsKey(Fnc::Trim(f[q + 4]), kWest)) Data.fdLongitude = kFullTurn - Data.fdLongitude;
            Data.fdSpeedKMH = Fnc::StrToFloatDef(f[q + 5], 0) * kKmhPerKnot;
            Data.fdAngle = Fnc::StrToFloatDef(f[q + 6], 0);
            Fnc::GPSDateToDate(f[q + 7], Data.fdYear, Data.fdMonth, Data.fdDay);
            // The record is complete once the fix is read, and later fields are not looked at.
            return true;
        } else if (IsKey(key, kFixVoid)) {
            // No fix. What follows can hold an "A" that is not the status (the mode
            // indicator of newer sentences), so the walk ends here.
            return true;
        } else {
            ++q;
        }
    }
    return true;
}

void TQPJReader::Log(const std::string& S) const {
    if (fOnLog) fOnLog(S);
}

// Returns the next line that is not blank after trimming. End and Error both set fEnd, so later
// calls return false at once. An Error still advances fLineNumber, which ReportReadError uses for
// the too-long message.
bool TQPJReader::ReadNonBlank(TLine& line) {
    while (!fEnd) {
        const qr::CQrTextReader::Status status = fText.ReadLine(line.text);
        if (status == qr::CQrTextReader::Status::End) {
            fEnd = true;
            break;
        }
        ++fLineNumber;
        if (status == qr::CQrTextReader::Status::Error) {
            fEnd = true;
            fReadFailed = true;
            break;
        }
        if (!Fnc::Trim(line.text).empty()) {
            line.number = fLineNumber;
            // Kept so that ReadSamples can tell a final line that was cut off from one that was
            // written in full.
            line.ended = fText.LastLineEnded();
            return true;
        }
    }
    return false;
}

const TQPJReader::TLine* TQPJReader::Peek(std::size_t k) {
    // Reads only as far as k needs and never beyond kLookAhead lines, so any k of 3 or more gives
    // nullptr. A null result also means the file ran out before line k.
    while (fAhead.size() <= k && fAhead.size() < kLookAhead) {
        TLine line;
        if (!ReadNonBlank(line)) return nullptr;
        fAhead.push_back(std::move(line));
    }
    return k < fAhead.size() ? &fAhead[k] : nullptr;
}

void TQPJReader::Pop(std::size_t count) {
    // Stops early when the queue is empty.
    for (std::size_t i = 0; i < count && !fAhead.empty(); ++i) fAhead.pop_front();
}

void TQPJReader::Note(const std::string& what, int skippedLines) {
    // Skipped lines are always counted, but only the first kMaxSkipDetails notes are logged.
    fSkipped += skippedLines;
    if (++fNotes <= kMaxSkipDetails) Log(what);
}

void TQPJReader::CutShort(int powerLine, int gpsLine, std::size_t records) {
    // Two lines are lost when the cut reaches the GPS line, and one when only the power line was
    // written.
    fSkipped += gpsLine > 0 ? 2 : 1;
    const std::string lines = gpsLine > 0
                                  ? "Lines " + Fnc::FormatInt(powerLine) + " and " + Fnc::FormatInt(gpsLine)
                                  : LineLabel(powerLine);
    Log(lines + ": the last record is cut short at the end of the file; " + RecordsRead(records));
}

void TQPJReader::NoLastGpsLine(int powerLine, std::size_t records) {
    ++fSkipped;
    Log(LineLabel(powerLine) + ": the last record has no GPS line and is dropped; " + RecordsRead(records));
}

// Returns false when nothing failed, so callers can test it in one step. EOVERFLOW is reported as
// a too-long line at the current line number.
bool TQPJReader::ReportReadError() {
    if (!fReadFailed) return false;
    const int err = fText.LastError();
    if (err == EOVERFLOW) {
        Log(LineLabel(fLineNumber) + " is too long.");
    } else {
        Log(std::string("Read error: ") + std::strerror(err) + ".");
    }
    return true;
}

bool TQPJReader::Read(const std::filesystem::path& FileName, TQPJFile_HeaderInfo& Header,
                     std::vector<TQPJFile_Data>& Data) {
    // Everything is reset so that state from an earlier file cannot leak into this read.
    fAhead.clear();
    fLineNumber = 0;
    fEnd = false;
    fReadFailed = false;
    fSkipped = 0;
    fNotes = 0;
    Header.Clear();
    Data.clear();
    if (!fText.Open(FileName, qr::QrTextDialect::Tracer)) {
        // An open failure is reported through the same path as a read error.
        fReadFailed = true;
        ReportReadError();
        return false;
    }

    bool anyLine = false;
    bool headerFound = false;
    // Lines before the header are popped one by one, while the header line itself stays queued for
    // ParseHeader.
    for (const TLine* line = Peek(0); line != nullptr; line = Peek(0)) {
        anyLine = true;
        if (IsHeaderLine(line->text)) {
            headerFound = true;
            break;
        }
        Note(LineLabel(line->number) + " skipped: before the file header.");
        Pop();
    }
    // Checked before the empty-file test, which would otherwise hide a read error as an empty
    // file.
    if (ReportReadError()) return false;
    if (!anyLine) {
        Log("Empty file.");
        return false;
    }
    // When headerFound is true, the loop broke with the header still at the front, so Peek(0) is
    // not null.
    if (!headerFound || !ParseHeader(Peek(0)->text, Header)) {
        Log("File header is invalid.");
        return false;
    }
    Log("File header is valid.");
    Pop();

    if (!ReadSamples(Data)) return false;
    if (ReportReadError()) return false;
    if (fSkipped > 0) Log(Fnc::FormatInt(fSkipped) + (fSkipped == 1 ? " line skipped." : " lines skipped."));
    return true;
}

bool TQPJReader::ReadSamples(std::vector<TQPJFile_Data>& Data) {
    std::string missing;
    // Each pass starts at a power line and looks at up to two further lines to decide how many
    // lines to pop.
    for (const TLine* power = Peek(0); power != nullptr; power = Peek(0)) {
        if (!IsPowerLine(power->text)) {
            if (!power->ended && Peek(1) == nullptr) {
                // Written after the last whole record and cut off before its end: the
                // start of the next power line.
                CutShort(power->number, 0, Data.size());
                Pop();
                break;
            }
            Note(LineLabel(power->number) + " skipped: not a power line.");
            Pop();
            continue;
        }
        const TLine* gps = Peek(1);
        if (gps == nullptr) {
            // The last line is never a power line: the file ends before its GPS line,
            // inside the power line or after the whole of it.
            if (power->ended) {
                NoLastGpsLine(power->number, Data.size());
            } else {
                CutShort(power->number, 0, Data.size());
            }
            Pop();
            break;
        }
        TQPJFile_Data record;
        // A missing value before the end of the file fails the whole read, not just this record.
        if (!ParsePowerLine(power->text, record, missing)) {
            Log(LineLabel(power->number) + ": no value after " + missing + ".");
            return false;
        }
        // A power line cannot be the previous one's GPS line: the previous second is
        // kept without GPS data, and this line starts its own record.
        const bool gpsMissing = IsPowerLine(gps->text);
        // Uses the third look-ahead slot, which is why kLookAhead is 3.
        const bool lastRecord = Peek(2) == nullptr;
        // A recording whose writing stopped inside its last GPS line: whatever the line
        // still holds may be cut mid-number, so only that second is lost.
        if (!gpsMissing && lastRecord && !gps->ended) {
            CutShort(power->number, gps->number, Data.size());
            Pop(2);
            break;
        }
        // A GPS line missing a value counts as a cut ending only in the last record; anywhere else
        // it fails the read.
        if (!gpsMissing && !ParseGpsLine(gps->text, record, missing)) {
            if (lastRecord) {
                CutShort(power->number, gps->number, Data.size());
                Pop(2);
                break;
            }
            Log(LineLabel(gps->number) + ": no value after " + missing + ".");
            return false;
        }
        // Passing true lets a record without a fix through, so only a time index below 1 fails
        // here.
        if (!record.IsValid(true)) {
            Log(LineLabel(power->number) + ": no valid time index.");
            return false;
        }
        // Noted with zero skipped lines, since the record is kept.
        if (gpsMissing) Note(LineLabel(power->number) + ": power line without its GPS line, kept without GPS data.", 0);
        Data.push_back(record);
        // When the GPS line is missing, only the power line is popped, so the next power line
        // starts the next pass.
        Pop(gpsMissing ? 1 : 2);
    }
    return true;
}

}  // namespace qst
