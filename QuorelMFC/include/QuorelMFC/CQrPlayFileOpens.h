// Which play file the logged lines arriving now belong to. A receiver's lines name no
// file: it goes on sending the log of the file it has until it takes the next open, and
// everything it sends reaches the host on the one data port, in order. So the lines
// that come between an open sent and the receiver's first word of taking it (its
// answer, or the begin of the new log when the answer was lost) are the file before's.
// They are kept aside, never stored under the new file, and go back to the file before
// should the open come to nothing.
//
// Not locked by itself: the link keeps it under the lock of the play logs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "QuorelMFC/QrLogTypes.h"

namespace qr {

class CQrPlayFileOpens {
public:
    // Lines of the file before that are kept aside at the most: a day's log.
    static constexpr std::size_t kAsideRoom = 86'400 + 10;

    // An open is about to go out: the lines from now on are the file before's until the
    // receiver takes it. What was kept aside for an earlier open is dropped.
    void Sent();
    // The receiver's answer to an open: `confirmed` when it opened the file. Either way
    // it has taken that open.
    void Answered(bool confirmed);
    // A refusal reported as a device error: the receiver kept the file it had.
    void Refused();
    // A log begins (137): the receiver has taken the open whose answer was lost.
    void LogBegins();
    // A log ends (139), or a logged line came: a begin after it is a new log's.
    void LogGoesOn() { m_bAnsweredBeforeBegin = false; }
    // Every open sent is taken as answered (the application wrote them off, or the link
    // was made anew): lines are stored again.
    void Forget();

    // Whether some open sent is still to be taken by the receiver: lines arriving now
    // are the file before's.
    bool Waiting() const { return m_nOwed > 0; }
    // Keeps a line of the file before aside, while there is room.
    void KeepAside(const PowerLogEntry_t& entry);
    void KeepAside(const GpsLogEntry_t& entry);
    // Puts what was kept aside into the logs of the file before, within the first
    // `seconds` seconds and the buffers, and drops it.
    void PutBack(std::vector<PowerLogEntry_t>& power, std::vector<GpsLogEntry_t>& gps, std::uint32_t seconds);

private:
    void Taken(bool opened);

    std::uint32_t m_nOwed = 0;
    // The last open taken was taken by its answer: the begin (137) that follows is that
    // open's log, not the next open's.
    bool m_bAnsweredBeforeBegin = false;
    std::vector<PowerLogEntry_t> m_AsidePower;
    std::vector<GpsLogEntry_t> m_AsideGps;
};

}  // namespace qr
