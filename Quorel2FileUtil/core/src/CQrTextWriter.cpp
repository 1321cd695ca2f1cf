/*
 * Buffers UTF-16LE text bytes and writes them to a file descriptor. WriteLine converts UTF-8 to
 * UTF-16LE and adds a UTF-16LE CR LF. Append writes the buffer once it reaches kBufferBytes. After
 * the first failed write, error_ keeps its errno and every later Append or Flush returns false
 * without writing. Encode builds the same bytes in memory, with the BOM first.
 */
#include "Quorel2FileUtil/CQrTextWriter.h"

#include "Quorel2FileUtil/QrFileOps.h"
#include "Quorel2FileUtil/QrTextCodec.h"

namespace qr {

namespace {
constexpr std::string_view kCrLfUtf16Le("\r\0\n\0", 4);
}

bool CQrTextWriter::WriteBom() {
    return Append(std::string_view(reinterpret_cast<const char*>(kQrUtf16LeBom), sizeof kQrUtf16LeBom));
}

bool CQrTextWriter::WriteLine(std::string_view utf8) {
    return Append(QrEncodeUtf16Le(utf8)) && Append(kCrLfUtf16Le);
}

bool CQrTextWriter::Append(std::string_view bytes) {
    if (error_ != 0) return false;
    buffer_.append(bytes);
    return buffer_.size() < kBufferBytes || Flush();
}

bool CQrTextWriter::Flush() {
    if (error_ != 0) return false;
    if (buffer_.empty()) return true;
    error_ = QrWriteAll(fd_, buffer_.data(), buffer_.size());
    // The buffer is dropped even when the write failed; the stored error_ then blocks all further
    // output.
    buffer_.clear();
    return error_ == 0;
}

std::string CQrTextWriter::Encode(std::initializer_list<std::string_view> lines) {
    std::string out(reinterpret_cast<const char*>(kQrUtf16LeBom), sizeof kQrUtf16LeBom);
    for (std::string_view line : lines) {
        out += QrEncodeUtf16Le(line);
        out += kCrLfUtf16Le;
    }
    return out;
}

}  // namespace qr
