// The event log file: UTF-16LE text with a byte-order mark, one line per call, each
// ended by CR LF, flushed and synced at once so another program reading the file
// sees every line. A failed write ends file logging; the caller reports it once.
#pragma once

#include <string>
#include <string_view>

namespace qrrec {

class CEventLogFile {
public:
    CEventLogFile() = default;
    ~CEventLogFile();
    CEventLogFile(const CEventLogFile&) = delete;
    CEventLogFile& operator=(const CEventLogFile&) = delete;

    // Creates or empties the file and writes the byte-order mark; false when it
    // cannot be opened (nothing stays open then).
    bool Open(const std::string& path);
    // Writes `line` + CR LF; false (and the file closed) when the write fails.
    bool WriteLine(std::string_view utf8);
    void Close();
    bool IsOpen() const { return m_Fd >= 0; }

private:
    bool WriteAll(const std::string& bytes);
    int m_Fd = -1;
};

}  // namespace qrrec
