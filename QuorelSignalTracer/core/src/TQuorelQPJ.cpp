/*
 * Holds one loaded project (its file name, header and records) and turns the records into CSV.
 * Each public method holds THold on the object while it works. LoadFromFile reads through
 * TQPJReader, whose messages reach the same log with the prefix, and replaces the held state only
 * on success, so a failed load keeps the earlier project. SaveToFile builds the whole CSV text in
 * memory and writes it to a temporary file. That file is committed only after the old file has
 * been moved to its backup name.
 */
#include "QuorelSignalTracer/TQuorelQPJ.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

#include "Quorel2FileUtil/CQrTempFile.h"
#include "Quorel2FileUtil/QrFileOps.h"
#include "QuorelSignalTracer/Fnc.h"
#include "QuorelSignalTracer/TQPJReader.h"

namespace qst {

namespace fs = std::filesystem;

namespace {

// Rows end in CR LF on every platform.
constexpr const char* kCsvLineEnd = "\r\n";
constexpr int kCsvTimeDigits = 2;
constexpr int kCsvSpeedDecimals = 2;
constexpr int kCsvPowerDecimals = 1;
// Bytes of a typical CSV row, to size the text once.
constexpr std::size_t kCsvRowBytes = 64;

// One row holds the index, latitude, longitude, the time as hhmmss, speed with 2 decimals and
// power with 1.
void AppendCsvRow(std::string& out, std::size_t index, const TQPJFile_Data& d) {
    Fnc::AppendInt(out, static_cast<std::int64_t>(index));
    out.push_back(',');
    out += Fnc::LatitudeToStr(d.fdLatitude);
    out.push_back(',');
    out += Fnc::LongitudeToStr(d.fdLongitude);
    out.push_back(',');
    // The three time fields are joined with no separator, and negative values are written as 0.
    Fnc::AppendInt(out, std::max(d.fdHour, 0), kCsvTimeDigits);
    Fnc::AppendInt(out, std::max(d.fdMin, 0), kCsvTimeDigits);
    Fnc::AppendInt(out, std::max(d.fdSec, 0), kCsvTimeDigits);
    out.push_back(',');
    Fnc::AppendFixed(out, d.fdSpeedKMH, kCsvSpeedDecimals);
    out.push_back(',');
    Fnc::AppendFixed(out, d.fdPower, kCsvPowerDecimals);
    out += kCsvLineEnd;
}

// Writes beside the target and moves the file into place only once it is whole; the
// old file is moved to its backup name just before. Empty, or why it failed.
std::string WriteCsvFile(const fs::path& target, const std::string& text) {
    // Each step returns 0 on success or an errno value, which is turned into its strerror text.
    const auto failed = [](int err) { return std::string(std::strerror(err)); };
    qr::CQrTempFile temp(qr::QrSyncPolicy::WhenReplacing);
    if (const int err = temp.Create(target)) return failed(err);
    if (const int err = qr::QrWriteAll(temp.Fd(), text.data(), text.size())) return failed(err);
    if (const int err = temp.Finish()) return failed(err);
    // Reached only once the new text is fully written and finished, so a failed write leaves the
    // old file in place.
    if (!Fnc::SimpleFileBackup(target)) return "the existing file cannot be moved to its backup name";
    if (const int err = temp.Commit(true)) return failed(err);
    return {};
}

}  // namespace

void TQuorelQPJ::SetOnLog(TLogEvent OnLog) {
    THold hold(*this);
    fOnLog = std::move(OnLog);
}

void TQuorelQPJ::DoLog(const std::string& S) const {
    THold hold(*this);
    if (fOnLog) fOnLog(kLogPrefix + S);
}

bool TQuorelQPJ::LoadFromFile(const fs::path& QPJFileName) {
    const std::string name = QPJFileName.filename().string();
    DoLog(name + " file load start.");
    THold hold(*this);
    bool loaded = false;
    std::error_code ec;
    // The error code absorbs filesystem errors, so a path that cannot be checked is reported as
    // not existing.
    if (!fs::exists(QPJFileName, ec)) {
        DoLog(name + " is not exists.");
    } else {
        try {
            TQPJFile_HeaderInfo header;
            std::vector<TQPJFile_Data> data;
            // The reader logs through DoLog, so its messages carry the same prefix.
            TQPJReader reader([this](const std::string& s) { DoLog(s); });
            // Results move in only on success; a failed read leaves the previous file name, header
            // and records as they were.
            if (reader.Read(QPJFileName, header, data)) {
                fFileName = QPJFileName;
                fHeaderInfo = std::move(header);
                fDataList = std::move(data);
                loaded = true;
            }
        } catch (const std::exception& e) {
            DoLog(std::string("Read error: ") + e.what() + ".");
        }
    }
    DoLog(name + (loaded ? " file is loaded." : " file load failed."));
    return loaded;
}

std::string TQuorelQPJ::CsvText() const {
    THold hold(*this);
    std::string text;
    // Room for the header plus one typical row per record; 1000 records reserve 1001 x 64 = 64064
    // bytes.
    text.reserve((fDataList.size() + 1) * kCsvRowBytes);
    text += kCsvHeader;
    text += kCsvLineEnd;
    for (std::size_t i = 0; i < fDataList.size(); ++i) AppendCsvRow(text, i, fDataList[i]);
    return text;
}

bool TQuorelQPJ::SaveToFile(const fs::path& CSVFileName) {
    const std::string name = CSVFileName.filename().string();
    DoLog(name + " file save start.");
    THold hold(*this);
    // A project with no records writes nothing and leaves any existing file untouched.
    if (fDataList.empty()) {
        DoLog("QPJ has no data.");
        return false;
    }
    std::string error;
    try {
        error = WriteCsvFile(CSVFileName, CsvText());
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) DoLog("Write error: " + error + ".");
    DoLog(name + (error.empty() ? " file is saved." : " file save failed."));
    return error.empty();
}

int TQuorelQPJ::GetDataCount() const {
    THold hold(*this);
    return static_cast<int>(fDataList.size());
}

TQPJFile_Data TQuorelQPJ::GetData(int Index) const {
    THold hold(*this);
    // An out-of-range index returns a default record instead of failing.
    if (Index < 0 || Index >= static_cast<int>(fDataList.size())) return TQPJFile_Data();
    return fDataList[static_cast<std::size_t>(Index)];
}

fs::path TQuorelQPJ::FileName() const {
    THold hold(*this);
    return fFileName;
}

TQPJFile_HeaderInfo TQuorelQPJ::HeaderInfo() const {
    THold hold(*this);
    return fHeaderInfo;
}

// Each accessor copies the whole header under the hold and returns one field.
std::int32_t TQuorelQPJ::Version() const { return HeaderInfo().hiVersion; }
std::string TQuorelQPJ::IQFileName() const { return HeaderInfo().hiIQFileName; }
std::int64_t TQuorelQPJ::IQRate() const { return HeaderInfo().hiIQRate; }
std::int64_t TQuorelQPJ::CenterFreq() const { return HeaderInfo().hiCenter; }
bool TQuorelQPJ::Tracking() const { return HeaderInfo().hiTracking; }
bool TQuorelQPJ::AGC() const { return HeaderInfo().hiAGC; }

}  // namespace qst
