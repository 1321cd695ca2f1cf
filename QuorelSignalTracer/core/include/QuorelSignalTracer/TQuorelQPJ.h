// One project file in the signal tracer: its header and one record per recorded
// second, handed out by index, and written as a CSV file. The replay window's timer
// and UI threads share one instance, so every public operation holds the object's
// (re-entrant) lock. Failures are reported only through the log callback and the
// false result; the caller shows its own message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QuorelSignalTracer/TQPJFile_Data.h"
#include "QuorelSignalTracer/TQPJFile_HeaderInfo.h"
#include "QuorelSignalTracer/TTupLockableObject.h"

namespace qst {

class TQuorelQPJ : public TTupLockableObject {
public:
    using TLogEvent = std::function<void(const std::string&)>;

    static constexpr const char* kLogPrefix = "QPJ Logger : ";
    static constexpr const char* kCsvHeader = "Number,Latitude,Longitude,Time[UTC],Speed[km/h],RF Power[dBm]";

    // Reads the file; the loaded content replaces the old one only on success.
    bool LoadFromFile(const std::filesystem::path& QPJFileName);
    // Writes the records as CSV. An existing file of that name is kept as
    // <name>.~<ext>; the new file appears only once it is complete.
    bool SaveToFile(const std::filesystem::path& CSVFileName);

    int GetDataCount() const;
    // A cleared record when Index is outside 0 .. count-1.
    TQPJFile_Data GetData(int Index) const;
    bool IsEmpty() const { return GetDataCount() < 1; }

    std::filesystem::path FileName() const;
    TQPJFile_HeaderInfo HeaderInfo() const;
    std::int32_t Version() const;
    std::string IQFileName() const;
    std::int64_t IQRate() const;
    std::int64_t CenterFreq() const;
    bool Tracking() const;
    bool AGC() const;

    // Called with every log line, on the thread that runs the operation.
    void SetOnLog(TLogEvent OnLog);

    // The CSV text of the records, lines ended by CR LF.
    std::string CsvText() const;

protected:
    void DoLog(const std::string& S) const;

private:
    std::filesystem::path fFileName;
    TQPJFile_HeaderInfo fHeaderInfo;
    std::vector<TQPJFile_Data> fDataList;
    TLogEvent fOnLog;
};

}  // namespace qst
