#include "CSimConsoleLines.h"

#include <unistd.h>

#include <cerrno>

namespace qrsim {

bool CSimConsoleLines::Read(const LineHandler& onLine) {
    char buffer[1024];
    const ssize_t n = ::read(m_Fd, buffer, sizeof buffer);
    if (n > 0) {
        Take(buffer, static_cast<std::size_t>(n), onLine);
        return true;
    }
    // Not read again here: a signal may have asked the caller to stop, and another reader
    // of the same terminal or pipe may have taken what poll saw.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (!m_Pending.empty()) EndLine(onLine);
    m_bDropping = false;
    return false;
}

void CSimConsoleLines::EndLine(const LineHandler& onLine) {
    if (!m_bDropping) {
        if (!m_Pending.empty() && m_Pending.back() == '\r') m_Pending.pop_back();
        onLine(m_Pending);
    }
    m_Pending.clear();
    m_bDropping = false;
}

bool CSimConsoleLines::Over() const {
    const bool maybeLineEnd = !m_Pending.empty() && m_Pending.back() == '\r';
    return m_Pending.size() - (maybeLineEnd ? 1 : 0) > kMaxLine;
}

void CSimConsoleLines::Take(const char* data, std::size_t size, const LineHandler& onLine) {
    for (std::size_t i = 0; i < size; ++i) {
        const char ch = data[i];
        if (ch == '\n') {
            EndLine(onLine);
        } else if (!m_bDropping) {
            m_Pending.push_back(ch);
            if (Over()) {
                m_Pending.clear();
                m_bDropping = true;
            }
        }
    }
}

}  // namespace qrsim
