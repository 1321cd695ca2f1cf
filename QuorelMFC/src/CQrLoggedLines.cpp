/*
 * Buffers logged lines under one mutex for a reader that takes them all at once, with a room limit
 * and a count of lines dropped when the buffer is full.
 */
#include "QuorelMFC/CQrLoggedLines.h"

#include <algorithm>
#include <limits>

namespace qr {

// Two lines per second, held at SIZE_MAX so the product cannot overflow, and never less than
// kMinRoom.
void CQrLoggedLines::SetRoomForSeconds(std::size_t seconds) {
    constexpr std::size_t kLinesPerSecond = 2;
    const std::size_t lines = seconds > std::numeric_limits<std::size_t>::max() / kLinesPerSecond
                                  ? std::numeric_limits<std::size_t>::max()
                                  : seconds * kLinesPerSecond;
    std::lock_guard lock(m_Mutex);
    m_Room = std::max(kMinRoom, lines);
}

bool CQrLoggedLines::Add(const LoggedLine_t& line) {
    std::lock_guard lock(m_Mutex);
    if (m_Lines.size() >= m_Room) {
        ++m_Dropped;
        return false;
    }
    m_Lines.push_back(line);
    // True only for the first line since the last Take, so the caller posts one notice per batch.
    if (m_bNoticeOut) return false;
    m_bNoticeOut = true;
    return true;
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
