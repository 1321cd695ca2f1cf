/*
 * Gives each job status its fixed text and builds a job result's message from the status, an
 * optional path and an optional errno text.
 */
#include "Quorel2FileUtil/QrJobResult.h"

#include <cstring>

namespace qr {

// A value outside the listed enumerators leaves the switch and gets "Failed!".
const char* QrJobStatusName(QrJobStatus status) {
    switch (status) {
    case QrJobStatus::Completed: return "Completed";
    case QrJobStatus::Canceled: return "Canceled";
    case QrJobStatus::PowerLogError: return "Power Log Error";
    case QrJobStatus::Busy: return "A partial save is already running";
    case QrJobStatus::InvalidInput: return "Invalid request";
    case QrJobStatus::SameFile: return "Source and destination are the same file";
    case QrJobStatus::TargetExists: return "File Exist";
    case QrJobStatus::SourceOpenError: return "File Open Error";
    case QrJobStatus::SourceReadError: return "File Read Error";
    case QrJobStatus::SourceShort: return "File shorter than the range";
    case QrJobStatus::TargetCreateError: return "File Create Error";
    case QrJobStatus::WriteError: return "File Write Error";
    case QrJobStatus::ProjectOpenError: return "QPJ File Open Error";
    case QrJobStatus::ProjectReadError: return "QPJ File Read Error";
    }
    return "Failed!";
}

// For example, WriteError with the path /d/x.iqq and error ENOSPC gives "File Write Error", then
// "(/d/x.iqq)" and the strerror text on new lines. An empty path or a zero error adds nothing.
std::string QrJobResult::Describe() const {
    std::string text = QrJobStatusName(status);
    if (!path.empty()) text.append("\n(").append(path.string()).append(")");
    if (error != 0) text.append("\n").append(std::strerror(error));
    return text;
}

}  // namespace qr
