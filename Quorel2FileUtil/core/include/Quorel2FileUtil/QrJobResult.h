// How a partial save or a file copy ended.
#pragma once

#include <filesystem>
#include <string>

namespace qr {

enum class QrJobStatus {
    Completed,
    Canceled,
    PowerLogError,     // the new pair is written, but its power log lacks seconds of the range
    Busy,              // another partial save is running
    InvalidInput,      // times, rate or names that cannot make a pair
    SameFile,          // a destination is one of the source files
    TargetExists,      // a destination exists and replacing it was not allowed
    SourceOpenError,
    SourceReadError,
    SourceShort,       // the source ends before the range does
    TargetCreateError,
    WriteError,        // writing, flushing or moving a new file into place failed
    ProjectOpenError,  // the source project file cannot be opened
    ProjectReadError,
};

struct QrJobResult {
    QrJobStatus status = QrJobStatus::Completed;
    std::filesystem::path path;  // the file concerned, when there is one
    int error = 0;               // errno, when there is one

    // Completed, or PowerLogError (whose pair is written).
    bool Written() const { return status == QrJobStatus::Completed || status == QrJobStatus::PowerLogError; }
    // "Completed", "Canceled", "Power Log Error", or what failed and where.
    std::string Describe() const;
};

const char* QrJobStatusName(QrJobStatus status);

}  // namespace qr
