// The stand-in's console: what arrives on a descriptor (standard input), cut into lines.
// Every complete line is handed over as soon as it has arrived, however many came in one
// write. A line longer than the bound is dropped whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace qrsim {

class CSimConsoleLines {
public:
    static constexpr std::size_t kMaxLine = 4096;
    using LineHandler = std::function<void(const std::string&)>;

    explicit CSimConsoleLines(int fd) : m_Fd(fd) {}

    // Reads what is there now (call it once poll says so) and hands over each complete
    // line in order, without its line end. False once the input has ended or failed; a
    // last line without its line feed is handed over then.
    bool Read(const LineHandler& onLine);

private:
    void Take(const char* data, std::size_t size, const LineHandler& onLine);

    int m_Fd;
    std::string m_Pending;
    bool m_bDropping = false;  // inside a line over the bound, until its line feed
};

}  // namespace qrsim
