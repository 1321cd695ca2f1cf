// The logged lines of a play file on their way from the processing thread to the main
// window. The processing thread stores each line in the play logs and adds it here
// without waiting for the window; the window takes what has gathered in one go, so a
// log of many hours comes in at the pace the receiver sends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "QuorelMFC/QrLogTypes.h"

namespace qr {

// One logged line as the window draws it: a power line, or the GPS sentence of the
// power line before it.
struct LoggedLine_t {
    std::uint32_t SubId = 0;  // RW_POWER_LOGGED or RW_GPS_LOGGED
    std::int32_t Index = 0;   // the second it was stored under
    double PowerValue = 0;    // that second's power, unit offset included
    GpsInfo_t Gps{};          // GPS sentences only
};

class CQrLoggedLines {
public:
    // Lines held for the window at most: some hundred kilobytes. A window that has not
    // taken them by then is waited for.
    static constexpr std::size_t kMaxWaiting = 4096;

    // What the adder does next: nothing, post the window a notice (none is on its
    // way), or wait until the window has taken the lines (the room is used up).
    enum class Notice { None, Post, Wait };

    // Keeps the line unless the room is used up (a window that never takes them must
    // not make the queue grow); a line not kept is counted.
    Notice Add(const LoggedLine_t& line);
    // Every line waiting, oldest first, into `out` (its old contents are dropped).
    void Take(std::vector<LoggedLine_t>& out);
    // Lines that found no room since the link was made.
    std::uint64_t Dropped() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<LoggedLine_t> m_Lines;
    bool m_bNoticeOut = false;
    std::uint64_t m_Dropped = 0;
};

}  // namespace qr
