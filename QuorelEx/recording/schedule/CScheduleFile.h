// Reading and writing schedule files, field by field at their offsets. The results are
// codes that the scheduler turns into its message-box texts.
//
// Writing goes to a temporary file in the target's folder that is flushed to disk and
// renamed over the target only when every byte was written, so a failed save leaves
// the old file whole. Reading trusts no count: the file's length must hold every record
// the header announces before any is read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "schedule/ScheduleEntry.h"
#include "schedule/ScheduleFileHeader.h"

namespace qrex {

enum class ScheduleFileResult {
    Ok,
    OpenFailed,       // "File Open Error": cannot open, or a record cut short
    WriteFailed,      // "File Wrtie Error"
    InvalidHeader,    // "Invalid Header": shorter than its fields, wrong magic, unknown generation
    DeviceGen2File1,  // a second-generation receiver and a generation-0 file
    DeviceGen1File2,  // a first-generation receiver and a generation-1 file
};

// The message-box text of a result; empty for Ok.
std::string ScheduleFileResultText(ScheduleFileResult result);

struct ScheduleLoad {
    ScheduleFileResult result = ScheduleFileResult::Ok;
    // True when the scheduler's list is replaced by `entries` (empty after a failure
    // past the header); false when the file was refused at its header and the list stays.
    bool replacesList = false;
    std::vector<ScheduleEntry_t> entries;
};

class CScheduleFile {
public:
    // Generation of the file for a receiver's `ProductCatalog` (2 and above: 1).
    static std::uint32_t GenerationFor(std::uint32_t productCatalog);
    static std::size_t RecordSize(std::uint32_t generation);

    static std::array<std::uint8_t, kScheduleHeaderSize> EncodeHeader(const ScheduleFileHeader_t& header);
    static ScheduleFileHeader_t DecodeHeader(const std::uint8_t* bytes);  // reads the first 12 bytes
    // `out` holds RecordSize(generation) bytes; the entry's own generation is not stored.
    static void EncodeRecord(const ScheduleEntry_t& entry, std::uint32_t generation, std::uint8_t* out);
    static ScheduleEntry_t DecodeRecord(const std::uint8_t* in, std::uint32_t generation);

    // Writes every entry in the layout of `generation` (0 or 1).
    static ScheduleFileResult Write(const std::filesystem::path& path, std::uint32_t generation,
                                    const std::vector<ScheduleEntry_t>& entries);
    // Reads a file for a receiver of `productCatalog`.
    static ScheduleLoad Read(const std::filesystem::path& path, std::uint32_t productCatalog);
};

}  // namespace qrex
