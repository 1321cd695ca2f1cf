/*
 * Records when the stopped state was first seen and reports it as overdue once it has lasted
 * kWait.
 */
#include "CRecordEndWait.h"

#include "QuorelMFC/DeviceStatus.h"

namespace qrex {

bool CRecordEndWait::Overdue(std::uint32_t runState, Clock::time_point now) {
    if (runState != qr::RUN_RECORD_STOPPED) {
        m_StoppedSince.reset();
        return false;
    }
    if (!m_StoppedSince) m_StoppedSince = now;
    return now - *m_StoppedSince >= kWait;
}

}  // namespace qrex
