// The logged lines of a play file on their way from the processing thread to the main
// window. The processing thread stores each line in the play logs and adds it here
// without ever waiting for the window; the window takes what has gathered in one go, so
// a log of many hours comes in at the pace the receiver sends it, however long the
// window is busy in between (a redraw of a long curve, say).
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
    // Room for lines not yet taken when no play file is open.
    static constexpr std::size_t kMinRoom = 4096;

    // Room for a whole log of `seconds` seconds (a power line and a sentence each), and
    // never less than kMinRoom: lines a window has not taken are never more than a log.
    void SetRoomForSeconds(std::size_t seconds);
    // Keeps the line unless the room is used up; a line not kept is counted and not
    // drawn (the logs hold it all the same). True when the window must be posted a
    // notice: it has been told of no line waiting.
    bool Add(const LoggedLine_t& line);
    // Every line waiting, oldest first, into `out` (its old contents are dropped).
    void Take(std::vector<LoggedLine_t>& out);
    // Lines that found no room since the link was made.
    std::uint64_t Dropped() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<LoggedLine_t> m_Lines;
    std::size_t m_Room = kMinRoom;
    bool m_bNoticeOut = false;
    std::uint64_t m_Dropped = 0;
};

}  // namespace qr
