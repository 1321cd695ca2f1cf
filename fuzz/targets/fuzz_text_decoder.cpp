// The project file's text decoder in both readers' dialects, from memory and from a
// file: whatever the bytes, every line comes out as valid UTF-8 without a line end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzEntry.h"
#include "FuzzTempDir.h"
#include "Quorel2FileUtil/CQrTextReader.h"

namespace {

void CheckLine(const std::string& line, qr::QrTextDialect dialect) {
    if (!qr::QrIsValidUtf8(line)) std::abort();
    if (line.find('\n') != std::string::npos) std::abort();
    if (dialect == qr::QrTextDialect::Tracer && line.find('\r') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto file = FuzzTempDir() / "text.qpj";
    FuzzWriteFile(file, data, size);
    for (const auto dialect : {qr::QrTextDialect::Utility, qr::QrTextDialect::Tracer}) {
        const auto lines = qr::CQrTextReader::DecodeLines(bytes, dialect);
        for (const std::string& line : lines) CheckLine(line, dialect);
        // The same lines from the file.
        qr::CQrTextReader reader;
        if (!reader.Open(file, dialect)) std::abort();
        std::string line;
        std::size_t count = 0;
        while (reader.ReadLine(line) == qr::CQrTextReader::Status::Line) {
            CheckLine(line, dialect);
            if (count >= lines.size() || lines[count] != line) std::abort();
            ++count;
        }
        if (count != lines.size()) std::abort();
    }
    return 0;
}
