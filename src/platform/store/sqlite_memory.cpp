/*
 * Serves SQLite's memory from free lists of blocks in power-of-two sizes, refilled with malloc in
 * large chunks that stay with the pool until it is destroyed. A header in front of each block
 * tells its class, so Free and Size need nothing but the pointer. Requests above the largest class
 * go straight to malloc and free. Install builds one pool for the process and registers plain
 * functions that reach it through g_pool; the mutex guards the free lists, the chunk list and the
 * byte count.
 */
#include "platform/store/sqlite_memory.h"

#include <sqlite3.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Free blocks stay allocated as far as malloc knows, so AddressSanitizer can notice their use only
// when the pool marks them itself.
#define CARDDUEL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define CARDDUEL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define CARDDUEL_POISON(address, size) ((void)(address), (void)(size))
#define CARDDUEL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace Engine {

// Before every block: its class (or kLarge and its size), and the next free block while free.
struct alignas(16) SqliteMemoryPool::Header {
  // The alignment of 16 makes the header's size a multiple of 16, so the memory right behind it is
  // aligned as well.
  Header* next = nullptr;
  std::uint32_t sizeClass = 0;
  std::uint32_t largeSize = 0;
};

namespace {

// All bits set, so it can never be mistaken for an index into the free lists.
constexpr std::uint32_t kLarge = ~std::uint32_t{0};
// A class that runs dry takes at least this many bytes of blocks at once.
constexpr std::size_t kBatchBytes = 64 * 1024;

constexpr std::size_t ClassSize(int sizeClass) { return SqliteMemoryPool::kSmallestClass << sizeClass; }

}  // namespace

SqliteMemoryPool::SqliteMemoryPool(const Reserve& reserve) {
  std::lock_guard lock(_mutex);
  for (std::size_t c = 0; c < kClassCount; ++c) {
    // A failed reserve is not an error: the class stays empty and Allocate tries to grow it on
    // first use.
    if (reserve[c] > 0) Grow(static_cast<int>(c), reserve[c]);
  }
}

SqliteMemoryPool::~SqliteMemoryPool() {
  for (void* chunk : _chunks) std::free(chunk);
}

int SqliteMemoryPool::ClassOf(std::size_t size) {
  if (size > kLargestClass) return -1;
  // Rounds up to a power of two and turns it into an index. With a smallest class of 16, 100 bytes
  // become 128, and 7 - 4 gives class 3.
  const std::size_t rounded = std::bit_ceil(size < kSmallestClass ? kSmallestClass : size);
  return std::countr_zero(rounded) - std::countr_zero(kSmallestClass);
}

std::size_t SqliteMemoryPool::Roundup(std::size_t size) {
  const int sizeClass = ClassOf(size);
  // Must agree with what Allocate really hands out, since Reallocate compares it with Size. Large
  // sizes go up to a multiple of 16: 70001 becomes 70016.
  return sizeClass >= 0 ? ClassSize(sizeClass) : (size + 15) & ~std::size_t{15};
}

// The caller must hold `_mutex`.
bool SqliteMemoryPool::Grow(int sizeClass, std::size_t blocks) {
  const std::size_t stride = sizeof(Header) + ClassSize(sizeClass);
  auto* chunk = static_cast<unsigned char*>(std::malloc(stride * blocks));
  if (!chunk) return false;
  _chunks.push_back(chunk);
  _pooledBytes += stride * blocks;
  // Runs backwards so that the chunk's first block ends up at the head of the list and blocks are
  // handed out in rising address order.
  for (std::size_t i = blocks; i-- > 0;) {
    auto* header = new (chunk + i * stride) Header;
    header->sizeClass = static_cast<std::uint32_t>(sizeClass);
    header->next = _free[sizeClass];
    _free[sizeClass] = header;
    CARDDUEL_POISON(header + 1, ClassSize(sizeClass));
  }
  return true;
}

void* SqliteMemoryPool::Allocate(std::size_t size) {
  if (size == 0) return nullptr;
  const int sizeClass = ClassOf(size);
  if (sizeClass < 0) {
    // Keeps the rounded size within the header's 32-bit field and the sum with the header from
    // overflowing.
    if (size > ~std::uint32_t{0} - sizeof(Header)) return nullptr;
    const std::size_t rounded = Roundup(size);
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + rounded));
    if (!header) return nullptr;
    new (header) Header{nullptr, kLarge, static_cast<std::uint32_t>(rounded)};
    return header + 1;
  }
  std::lock_guard lock(_mutex);
  if (!_free[sizeClass]) {
    // With a 16-byte header, the 128-byte class gets 65536 / 144 = 455 blocks. For 64 KiB blocks
    // the division gives 0, so the minimum of one applies.
    const std::size_t blocks = std::max<std::size_t>(1, kBatchBytes / (sizeof(Header) + ClassSize(sizeClass)));
    if (!Grow(sizeClass, blocks)) return nullptr;
  }
  Header* header = _free[sizeClass];
  _free[sizeClass] = header->next;
  header->next = nullptr;
  CARDDUEL_UNPOISON(header + 1, ClassSize(sizeClass));
  return header + 1;
}

void SqliteMemoryPool::Free(void* memory) {
  if (!memory) return;
  Header* header = static_cast<Header*>(memory) - 1;
  if (header->sizeClass == kLarge) {
    std::free(header);
    return;
  }
  std::lock_guard lock(_mutex);
  // Only the block is poisoned; its header stays readable because the free list runs through it.
  CARDDUEL_POISON(memory, ClassSize(static_cast<int>(header->sizeClass)));
  header->next = _free[header->sizeClass];
  _free[header->sizeClass] = header;
}

std::size_t SqliteMemoryPool::Size(const void* memory) const {
  if (!memory) return 0;
  const Header* header = static_cast<const Header*>(memory) - 1;
  // Needs no lock, because a block's class and large size do not change after its header is set
  // up.
  return header->sizeClass == kLarge ? header->largeSize : ClassSize(static_cast<int>(header->sizeClass));
}

void* SqliteMemoryPool::Reallocate(void* memory, std::size_t size) {
  if (!memory) return Allocate(size);
  if (size == 0) {
    Free(memory);
    return nullptr;
  }
  const std::size_t had = Size(memory);
  // A block stays where it is while the new size rounds to the same value, as from 100 to 120
  // bytes, both 128. Otherwise it moves, also when shrinking.
  if (Roundup(size) == had) return memory;
  void* moved = Allocate(size);
  // As with realloc, the old block stays valid and still belongs to the caller.
  if (!moved) return nullptr;
  std::memcpy(moved, memory, std::min(had, size));
  Free(memory);
  return moved;
}

std::size_t SqliteMemoryPool::PooledBytes() const {
  std::lock_guard lock(_mutex);
  // Includes the headers but not large blocks, and does not fall when blocks are freed.
  return _pooledBytes;
}

namespace SqliteMemory {
namespace {

// Enough for the save's connections (their lookaside and page cache) and its statements, so
// that the writes at a level's end only take blocks that earlier writes gave back.
constexpr SqliteMemoryPool::Reserve kSaveReserve = {
    512, 512, 512, 256, 256,  // 16 to 256 bytes
    128, 64,  64,             // 512 bytes to 2 KiB
    32,  128,                 // 4 KiB, 8 KiB (a page and its header)
    8,   8,   8,              // 16 to 64 KiB (a connection's lookaside)
};

SqliteMemoryPool* g_pool = nullptr;

void* PoolMalloc(int size) { return g_pool->Allocate(static_cast<std::size_t>(size)); }
void PoolFree(void* memory) { g_pool->Free(memory); }
void* PoolRealloc(void* memory, int size) { return g_pool->Reallocate(memory, static_cast<std::size_t>(size)); }
int PoolSize(void* memory) { return static_cast<int>(g_pool->Size(memory)); }
int PoolRoundup(int size) { return static_cast<int>(SqliteMemoryPool::Roundup(static_cast<std::size_t>(size))); }
int PoolInit(void*) { return SQLITE_OK; }
void PoolShutdown(void*) {}

}  // namespace

bool Install() {
  // A static local runs this once, even with several threads; later calls return the first result.
  static const bool installed = [] {
    // Never destroyed: SQLite may hold blocks until the process ends.
    auto* pool = new SqliteMemoryPool(kSaveReserve);
    const sqlite3_mem_methods methods{PoolMalloc, PoolFree,     PoolRealloc, PoolSize,
                                      PoolRoundup, PoolInit, PoolShutdown, nullptr};
    // Set before the configuration call, so the functions have a pool as soon as SQLite can call
    // them. SQLite copies `methods`, so it may be a local.
    g_pool = pool;
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK) return true;
    // Already started elsewhere: its own allocator stays.
    g_pool = nullptr;
    delete pool;
    return false;
  }();
  return installed;
}

}  // namespace SqliteMemory
}  // namespace Engine
