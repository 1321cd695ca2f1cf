// The system's monotonic clock in milliseconds (it neither jumps nor wraps).
#pragma once

#include <memory>

#include "QuorelSignalTracer/TTimerClock.h"

namespace qst {

class TSteadyTimerClock : public TTimerClock {
public:
    std::int64_t NowMs() override;
    void SleepUntil(std::int64_t TargetMs, std::stop_token Stop) override;

    // One instance serves every timer.
    static std::shared_ptr<TTimerClock> Shared();
};

}  // namespace qst
