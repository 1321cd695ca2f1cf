// The millisecond clock and the sleep of the timer component. The program uses the
// steady clock; tests use a clock they move by hand, so that tick times and lags are
// exact and nothing depends on how fast the machine is.
#pragma once

#include <cstdint>
#include <stop_token>

namespace qst {

class TTimerClock {
public:
    virtual ~TTimerClock() = default;
    virtual std::int64_t NowMs() = 0;
    // Returns once NowMs() >= TargetMs, or at once when Stop is requested.
    virtual void SleepUntil(std::int64_t TargetMs, std::stop_token Stop) = 0;
};

}  // namespace qst
