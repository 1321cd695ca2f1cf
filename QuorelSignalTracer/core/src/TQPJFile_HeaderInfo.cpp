/*
 * Parsed file header; valid only with positive version, rate, centre and an IQ name.
 */
#include "QuorelSignalTracer/TQPJFile_HeaderInfo.h"

namespace qst {

void TQPJFile_HeaderInfo::Clear() { *this = TQPJFile_HeaderInfo(); }

bool TQPJFile_HeaderInfo::IsValid() const {
    return hiVersion > 0 && !hiIQFileName.empty() && hiIQRate > 0 && hiCenter > 0;
}

}  // namespace qst
