#pragma once

#include <cstdint>

namespace BenchSupport {

// Heap allocations this program has made so far: every benchmark program replaces operator new
// with a counting one, so a benchmark reads the count before and after the code it measures.
std::uint64_t AllocationCount();

}  // namespace BenchSupport
