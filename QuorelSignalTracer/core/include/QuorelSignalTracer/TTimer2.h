// The timer placed on windows: ticks at t, t + interval, t + 2 x interval ... while
// the events keep up; a tick that ends a whole interval or more late moves the
// schedule to its end instead of firing a burst of ticks to catch up.
#pragma once

#include "QuorelSignalTracer/TTimerBase.h"

namespace qst {

class TTimer2 : public TTimerBase {
public:
    using TTimerBase::TTimerBase;
    // The worker runs this object's tick loop, so it ends before this part goes.
    ~TTimer2() override;

    void TimerProc(TTimerThread& Thread) override;
};

}  // namespace qst
