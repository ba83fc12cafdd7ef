#pragma once

#include <cstdint>

namespace BenchSupport {

// Heap allocations this program has made so far: every benchmark program replaces operator new
// with a counting one, so a benchmark reads the count before and after the code it measures.
std::uint64_t AllocationCount();
// Heap allocations the calling thread has made so far: what a thread's own work allocates, without
// what worker threads allocate meanwhile.
std::uint64_t ThisThreadAllocationCount();

}  // namespace BenchSupport
