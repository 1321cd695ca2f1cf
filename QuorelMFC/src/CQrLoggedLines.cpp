#include "QuorelMFC/CQrLoggedLines.h"

namespace qr {

CQrLoggedLines::Notice CQrLoggedLines::Add(const LoggedLine_t& line) {
    std::lock_guard lock(m_Mutex);
    if (m_Lines.size() >= kMaxWaiting) {
        ++m_Dropped;
        return Notice::Wait;
    }
    m_Lines.push_back(line);
    if (m_Lines.size() >= kMaxWaiting) return Notice::Wait;
    if (m_bNoticeOut) return Notice::None;
    m_bNoticeOut = true;
    return Notice::Post;
}

void CQrLoggedLines::Take(std::vector<LoggedLine_t>& out) {
    out.clear();
    std::lock_guard lock(m_Mutex);
    out.swap(m_Lines);
    m_bNoticeOut = false;
}

std::uint64_t CQrLoggedLines::Dropped() const {
    std::lock_guard lock(m_Mutex);
    return m_Dropped;
}

}  // namespace qr
