// How long a stopped recording may wait for the receiver's record-end answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace qrex {

// The receiver reports a recording stopped, then tells its idle capture only in its
// answer to the host's record end. Nothing draws and no recording dialog opens in the
// stopped state, so one lost answer would leave capture blank for good. A stopped
// state that stands longer than a round trip could take is over: the receiver no
// longer records, and the host takes the idle state itself.
class CRecordEndWait {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kWait{2000};

    // Fed the run state now and then; true once the stopped state has stood for the
    // wait. Any other state starts the wait again.
    bool Overdue(std::uint32_t runState, Clock::time_point now);

private:
    std::optional<Clock::time_point> m_StoppedSince;
};

}  // namespace qrex
