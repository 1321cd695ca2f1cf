// Reads a project file line by line as UTF-8, in either reader's dialect (see
// QrTextDialect). Lines come without their line end. Whole lines are read, up to a
// cap that no well-formed file comes near, so a malformed file cannot exhaust memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Quorel2FileUtil/CQrFd.h"
#include "Quorel2FileUtil/QrTextCodec.h"

namespace qr {

class CQrTextReader {
public:
    enum class Status { Line, End, Error };
    static constexpr std::size_t kMaxLineBytes = 256u << 10;  // UTF-8 bytes of one line

    CQrTextReader() = default;
    CQrTextReader(const CQrTextReader&) = delete;
    CQrTextReader& operator=(const CQrTextReader&) = delete;

    // Opens a regular file. Returns false (errno in LastError) when it cannot.
    bool Open(const std::filesystem::path& path, QrTextDialect dialect);
    // Reads from memory instead of a file (the tracer's and the tests' whole-file use).
    void OpenBytes(std::string bytes, QrTextDialect dialect);
    void Close();

    // Line: `line` holds the next line. End: no more lines. Error: a read failed or a
    // line is longer than kMaxLineBytes (LastError tells which).
    Status ReadLine(std::string& line);

    // Whether the line ReadLine returned last ended with a line end; false for a last
    // line that the file's end cut off (a file whose writing stopped mid-line).
    bool LastLineEnded() const { return lastLineEnded_; }
    QrTextEncoding Encoding() const { return encoding_; }
    int LastError() const { return error_; }

    // Every line of `bytes`.
    static std::vector<std::string> DecodeLines(std::string bytes, QrTextDialect dialect);

private:
    bool Fill();  // appends decoded text to pending_; false at the end or on error
    void Decode(const std::uint8_t* data, std::size_t size);
    std::string TakeLine(std::size_t end, std::size_t next);

    CQrFd fd_;
    bool fromMemory_ = false;
    std::string memory_;
    std::size_t memoryPos_ = 0;
    QrTextDialect dialect_ = QrTextDialect::Utility;
    QrTextEncoding encoding_ = QrTextEncoding::Utf16Le;
    CQrUtf16Decoder decoder_;
    bool started_ = false;  // the byte-order mark has been looked at
    bool eof_ = false;
    bool lastLineEnded_ = true;
    int error_ = 0;
    std::string head_;       // first bytes, held until the mark can be decided
    std::string pending_;    // decoded (UTF-16) or raw (8-bit) text not yet returned
    std::size_t pos_ = 0;
};

}  // namespace qr
