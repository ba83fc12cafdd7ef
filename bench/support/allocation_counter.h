#pragma once

#include <cstddef>
#include <cstdint>

namespace BenchSupport {

// Heap allocations this program has made so far: every benchmark program replaces operator new
// and the C malloc family with counting ones (operator new alone under the address sanitizer,
// whose allocator is malloc itself), so a benchmark reads the count before and after the code it
// measures.
std::uint64_t AllocationCount();
// Heap allocations the calling thread has made so far: what a thread's own work allocates, without
// what worker threads allocate meanwhile.
std::uint64_t ThisThreadAllocationCount();
// Of them, those made through operator new: C++ code's own, without what C libraries allocate.
std::uint64_t ThisThreadNewAllocationCount();

// Called with the size of each heap allocation the calling thread makes while it is set (null stops
// it); allocations the observer itself makes are counted but not observed again. For a side mode
// that finds where allocations come from, not for measuring.
using AllocationObserver = void (*)(std::size_t size);
void ObserveThisThreadAllocations(AllocationObserver observer);

}  // namespace BenchSupport
