#include "QuorelMFC/CQrPlayFileOpens.h"

#include <limits>

namespace qr {

void CQrPlayFileOpens::Sent() {
    if (m_nOwed < std::numeric_limits<std::uint32_t>::max()) ++m_nOwed;
    m_AsidePower = {};
    m_AsideGps = {};
}

void CQrPlayFileOpens::Answered(bool confirmed) {
    if (m_nOwed == 0) return;  // an answer to no open counted here
    // Only an opened file's log begins behind its answer.
    m_bAnsweredBeforeBegin = confirmed;
    Taken(confirmed);
}

void CQrPlayFileOpens::Refused() {
    if (m_nOwed == 0) return;
    m_bAnsweredBeforeBegin = false;
    Taken(false);
}

void CQrPlayFileOpens::LogBegins() {
    if (m_bAnsweredBeforeBegin) {
        m_bAnsweredBeforeBegin = false;
        return;
    }
    if (m_nOwed > 0) Taken(true);
}

void CQrPlayFileOpens::Forget() {
    m_nOwed = 0;
    m_bAnsweredBeforeBegin = false;
}

void CQrPlayFileOpens::Taken(bool opened) {
    --m_nOwed;
    // A file opened: the file before is gone for good, and so are its lines. A refusal
    // keeps them for the file that stays.
    if (opened && m_nOwed == 0) {
        m_AsidePower = {};
        m_AsideGps = {};
    }
}

void CQrPlayFileOpens::KeepAside(const PowerLogEntry_t& entry) {
    if (m_AsidePower.size() < kAsideRoom) m_AsidePower.push_back(entry);
}

void CQrPlayFileOpens::KeepAside(const GpsLogEntry_t& entry) {
    if (m_AsideGps.size() < kAsideRoom) m_AsideGps.push_back(entry);
}

void CQrPlayFileOpens::PutBack(std::vector<PowerLogEntry_t>& power, std::vector<GpsLogEntry_t>& gps,
                               std::uint32_t seconds) {
    for (const PowerLogEntry_t& e : m_AsidePower) StoreSecond(power, e.Index, seconds, e);
    for (const GpsLogEntry_t& e : m_AsideGps) StoreSecond(gps, e.Index, seconds, e);
    m_AsidePower = {};
    m_AsideGps = {};
}

}  // namespace qr
