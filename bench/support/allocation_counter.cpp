#include "support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

std::uint64_t g_allocations = 0;
thread_local std::uint64_t t_allocations = 0;
thread_local BenchSupport::AllocationObserver t_observer = nullptr;
thread_local bool t_observing = false;

void* Allocate(std::size_t size) {
  ++g_allocations;
  ++t_allocations;
  if (t_observer != nullptr && !t_observing) {
    t_observing = true;
    t_observer(size);
    t_observing = false;
  }
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

namespace BenchSupport {
std::uint64_t AllocationCount() { return g_allocations; }
std::uint64_t ThisThreadAllocationCount() { return t_allocations; }
void ObserveThisThreadAllocations(AllocationObserver observer) { t_observer = observer; }
}  // namespace BenchSupport

// Every plain allocation goes through malloc so the counter sees it; deletes mirror it. GCC cannot
// see that new and delete are replaced as a pair once they are inlined, hence the pragma.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* memory = Allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
#pragma GCC diagnostic pop
