#include "support/allocation_counter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::uint64_t g_allocations = 0;
thread_local std::uint64_t t_allocations = 0;
thread_local std::uint64_t t_newAllocations = 0;
thread_local BenchSupport::AllocationObserver t_observer = nullptr;
thread_local bool t_observing = false;

void Count(std::size_t size) {
  ++g_allocations;
  ++t_allocations;
  if (t_observer != nullptr && !t_observing) {
    t_observing = true;
    t_observer(size);
    t_observing = false;
  }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer its allocator stands in for malloc itself, so only the C++
// allocations are counted here, and they go to malloc (the sanitizer's).
namespace {

void* Allocate(std::size_t size) {
  ++t_newAllocations;
  Count(size);
  return std::malloc(size == 0 ? 1 : size);
}
void Release(void* memory) { std::free(memory); }

}  // namespace
#else
// The C library's own allocator, under the names it gives it beside malloc so a program can stand
// in for malloc and still reach it: glibc's on the desktop, emscripten's in the browser build (where
// the page's JavaScript allocates through the same malloc).
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void __libc_free(void* memory);
#if defined(__EMSCRIPTEN__)
void* emscripten_builtin_memalign(std::size_t alignment, std::size_t size);
#else
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
#endif
}

namespace {

#if defined(__EMSCRIPTEN__)
void* RawMemalign(std::size_t alignment, std::size_t size) { return emscripten_builtin_memalign(alignment, size); }
// Emscripten names no calloc of its own beside malloc.
void* RawCalloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* memory = __libc_malloc(count * size);
  if (memory != nullptr) std::memset(memory, 0, count * size);
  return memory;
}
#else
void* RawMemalign(std::size_t alignment, std::size_t size) { return __libc_memalign(alignment, size); }
void* RawCalloc(std::size_t count, std::size_t size) { return __libc_calloc(count, size); }
#endif

void* Allocate(std::size_t size) {
  ++t_newAllocations;
  Count(size);
  return __libc_malloc(size == 0 ? 1 : size);
}
void Release(void* memory) { __libc_free(memory); }

}  // namespace

// C allocations count too (the libraries under the engine allocate through malloc, not new): the
// program's own malloc family stands in for the C library's, counts, and hands over to it.
extern "C" {
void* malloc(std::size_t size) {
  Count(size);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  Count(count * size);
  return RawCalloc(count, size);
}
void* realloc(void* memory, std::size_t size) {
  if (size > 0) Count(size);
  return __libc_realloc(memory, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  Count(size);
  return RawMemalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Count(size);
  return RawMemalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  Count(size);
  void* memory = RawMemalign(alignment, size);
  if (memory == nullptr) return 12;  // ENOMEM
  *out = memory;
  return 0;
}
void free(void* memory) { __libc_free(memory); }
}

#endif

namespace BenchSupport {
std::uint64_t AllocationCount() { return g_allocations; }
std::uint64_t ThisThreadAllocationCount() { return t_allocations; }
std::uint64_t ThisThreadNewAllocationCount() { return t_newAllocations; }
void ObserveThisThreadAllocations(AllocationObserver observer) { t_observer = observer; }
}  // namespace BenchSupport

// Every plain allocation is counted and goes to the C library's allocator; deletes mirror it. GCC cannot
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
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete[](void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Release(memory); }
#pragma GCC diagnostic pop
