#include "CSimConsoleLines.h"

#include <unistd.h>

#include <cerrno>

namespace qrsim {

bool CSimConsoleLines::Read(const LineHandler& onLine) {
    char buffer[1024];
    ssize_t n = 0;
    do {
        n = ::read(m_Fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        Take(buffer, static_cast<std::size_t>(n), onLine);
        return true;
    }
    if (!m_bDropping && !m_Pending.empty()) onLine(m_Pending);
    m_Pending.clear();
    return false;
}

void CSimConsoleLines::Take(const char* data, std::size_t size, const LineHandler& onLine) {
    for (std::size_t i = 0; i < size; ++i) {
        const char ch = data[i];
        if (ch == '\n') {
            if (!m_bDropping) {
                if (!m_Pending.empty() && m_Pending.back() == '\r') m_Pending.pop_back();
                onLine(m_Pending);
            }
            m_Pending.clear();
            m_bDropping = false;
        } else if (!m_bDropping) {
            m_Pending.push_back(ch);
            if (m_Pending.size() > kMaxLine) {
                m_Pending.clear();
                m_bDropping = true;
            }
        }
    }
}

}  // namespace qrsim
