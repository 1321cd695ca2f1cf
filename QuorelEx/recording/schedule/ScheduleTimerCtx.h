// The bookkeeping of one schedule during one run (from Start to Stop): its own copy of
// the entry and the write-mode counters. Every run starts afresh.
#pragma once

#include <cstdint>

#include "schedule/ScheduleEntry.h"

namespace qrex {

struct ScheduleTimerCtx_t {
    ScheduleEntry_t entry;
    std::int32_t nCursor = -1;    // write-mode bookkeeping (see the start step)
    std::int32_t nFileCount = 0;  // numbered files named so far in this run
    std::int32_t nIndex = 0;      // 0-based; logs show it as s(nIndex + 1)
    std::int32_t nPasses = 0;     // start passes (names, removals, exists replies) of the current start
};

}  // namespace qrex
