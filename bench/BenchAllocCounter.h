// Counts the program's heap allocations, C and C++ alike, so that a benchmark can
// report allocations per frame. Link BenchAllocCounter.cpp into the program.
#pragma once

#include <cstdint>

namespace qrbench {

// Allocations since the program started, on every thread.
std::uint64_t HeapAllocations();

}  // namespace qrbench
