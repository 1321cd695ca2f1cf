// The stand-in's console: what arrives on a descriptor (standard input), cut into lines.
// Every complete line is handed over as soon as it has arrived, however many came in one
// write. A line longer than the bound, not counting its line end ("\r\n" or "\n"), is
// dropped whole.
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
    // last line without its line feed is handed over then, like one with it. A read that
    // a signal interrupts returns true with nothing handed over: the caller looks for a
    // stop.
    bool Read(const LineHandler& onLine);

private:
    void Take(const char* data, std::size_t size, const LineHandler& onLine);
    // Hands over the pending line, unless it was over the bound, without a last '\r'.
    void EndLine(const LineHandler& onLine);
    // The pending line is over the bound; a last '\r' does not count, as the next
    // character may make it a line end.
    bool Over() const;

    int m_Fd;
    std::string m_Pending;
    bool m_bDropping = false;  // inside a line over the bound, until its line feed
};

}  // namespace qrsim
