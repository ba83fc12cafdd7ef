#include "platform/physics/bullet_memory.h"

#include <array>
#include <new>
#include <type_traits>

#include <LinearMath/btAlignedAllocator.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Engine::PhysicsInternal {
namespace {

// In front of every block: its size class, or where a heap block's allocation starts.
struct alignas(BlockPool::Alignment) BlockHeader {
  std::uint32_t sizeClass;
  void* heapStart;
};
static_assert(sizeof(BlockHeader) == BlockPool::Alignment);
constexpr std::uint32_t kHeapClass = ~std::uint32_t{0};

// Block sizes, header included: 16-byte steps up to 256 bytes, where most of Bullet's objects
// fall, then steps of half a power of two up to 64 KB.
constexpr auto kClassBytes = [] {
  std::array<std::size_t, BlockPool::ClassCount> sizes{};
  std::size_t i = 0;
  for (std::size_t bytes = 32; bytes <= 256; bytes += 16) sizes[i++] = bytes;
  for (std::size_t power = 512; power <= 65536; power *= 2) {
    sizes[i++] = power - power / 4;
    sizes[i++] = power;
  }
  return sizes;
}();
static_assert(kClassBytes.back() == BlockPool::LargestPooledSize + sizeof(BlockHeader));

std::uint32_t ClassFor(std::size_t blockBytes) {
  if (blockBytes <= 256) return blockBytes <= 32 ? 0 : static_cast<std::uint32_t>((blockBytes + 15) / 16 - 2);
  std::uint32_t index = 15;
  while (kClassBytes[index] < blockBytes) ++index;
  return index;
}

constexpr std::size_t RoundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

// Under the address sanitizer, free blocks, uncarved chunk space, headers and the slack past a
// request are poisoned, so a Bullet object used after it is freed or written past its end is still
// caught although its memory never goes back to the heap.
void Poison([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(memory, bytes);
#endif
}
void Unpoison([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#endif
}

BlockHeader* HeaderOf(void* memory) { return static_cast<BlockHeader*>(memory) - 1; }

void* BulletAllocate(std::size_t size, int alignment) {
  return BulletPool().Allocate(size, alignment > 0 ? static_cast<std::size_t>(alignment) : BlockPool::Alignment);
}
void BulletFree(void* memory) { BulletPool().Free(memory); }

// Before main, so before any Bullet object exists on any thread: a block must go back to the
// allocator it came from.
[[maybe_unused]] const bool g_installed = [] {
  BulletPool();
  btAlignedAllocSetCustomAligned(&BulletAllocate, &BulletFree);
  return true;
}();

}  // namespace

// The pool outlives every static, so its lock must need no destructor. (A browser page never
// runs static destructors.)
#ifndef __EMSCRIPTEN__
static_assert(std::is_trivially_destructible_v<std::mutex>);
#endif

BlockPool& BulletPool() {
  // Never destroyed: Bullet objects that statics hold may be freed late at exit. The chunks are
  // released when the last user and the last block are gone.
  alignas(BlockPool) static std::byte storage[sizeof(BlockPool)];
  static BlockPool* const pool = new (storage) BlockPool(64 * 1024);
  return *pool;
}

BlockPool::~BlockPool() { ReleaseChunks(); }

void BlockPool::Lock() const { _mutex.lock(); }
void BlockPool::Unlock() const { _mutex.unlock(); }

void BlockPool::Retain(std::size_t reserveBytes) {
  Lock();
  // The first user gets the whole reserve, even if blocks taken without one are still out.
  if (_users++ == 0 && _stats.chunkBytes < reserveBytes) AddChunk(reserveBytes);
  Unlock();
}

void BlockPool::Release() {
  Lock();
  if (_users > 0) --_users;
  ReleaseChunksIfUnused();
  Unlock();
}

void* BlockPool::Allocate(std::size_t size, std::size_t alignment) {
  if (size <= LargestPooledSize && alignment <= Alignment) {
    const std::uint32_t sizeClass = ClassFor(size + sizeof(BlockHeader));
    Lock();
    void* block = _free[sizeClass];
    if (block != nullptr) {
      Unpoison(block, sizeof(BlockHeader));
      _free[sizeClass] = _free[sizeClass]->next;
    } else {
      block = Carve(kClassBytes[sizeClass]);
    }
    ++_stats.liveBlocks;
    Unlock();
    auto* header = static_cast<BlockHeader*>(block);
    header->sizeClass = sizeClass;
    header->heapStart = nullptr;
    Poison(header, sizeof(BlockHeader));
    Unpoison(header + 1, size);
    return header + 1;
  }
  // Too large for a class, or aligned more strictly than a block: a heap block of its own.
  const std::size_t align = RoundUp(alignment, Alignment);
  auto* start = static_cast<std::byte*>(::operator new(size + sizeof(BlockHeader) + align));
  const auto address = reinterpret_cast<std::uintptr_t>(start + sizeof(BlockHeader));
  auto* memory = start + (RoundUp(address, align) - reinterpret_cast<std::uintptr_t>(start));
  BlockHeader* header = HeaderOf(memory);
  header->sizeClass = kHeapClass;
  header->heapStart = start;
  Lock();
  ++_stats.liveHeapBlocks;
  Unlock();
  return memory;
}

void BlockPool::Free(void* memory) {
  if (memory == nullptr) return;
  BlockHeader* header = HeaderOf(memory);
  Unpoison(header, sizeof(BlockHeader));
  if (header->sizeClass == kHeapClass) {
    ::operator delete(header->heapStart);
    Lock();
    --_stats.liveHeapBlocks;
    Unlock();
    return;
  }
  const std::uint32_t sizeClass = header->sizeClass;
  auto* block = reinterpret_cast<FreeBlock*>(header);
  Lock();
  block->next = _free[sizeClass];
  _free[sizeClass] = block;
  Poison(block, kClassBytes[sizeClass]);
  --_stats.liveBlocks;
  if (_users == 0) ReleaseChunksIfUnused();
  Unlock();
}

BlockPool::Stats BlockPool::GetStats() const {
  Lock();
  const Stats stats = _stats;
  Unlock();
  return stats;
}

void* BlockPool::Carve(std::size_t blockBytes) {
  if (static_cast<std::size_t>(_end - _cursor) < blockBytes) AddChunk(_growBytes > blockBytes ? _growBytes : blockBytes);
  void* block = _cursor;
  Unpoison(block, sizeof(BlockHeader));
  _cursor += blockBytes;
  _stats.carvedBytes += blockBytes;
  return block;
}

void BlockPool::AddChunk(std::size_t bytes) {
  // The heap's own alignment is enough for the chunk's header; blocks start one step after it.
  constexpr std::size_t headerBytes = RoundUp(sizeof(Chunk), Alignment);
  const std::size_t total = headerBytes + RoundUp(bytes, Alignment);
#ifdef __EMSCRIPTEN__
  // WebAssembly's heap aligns to 8 bytes only.
  auto* start = static_cast<std::byte*>(::operator new(total, std::align_val_t{Alignment}));
#else
  static_assert(alignof(std::max_align_t) >= Alignment);
  auto* start = static_cast<std::byte*>(::operator new(total));
#endif
  auto* chunk = new (start) Chunk{_chunks, total};
  _chunks = chunk;
  // What is left of the previous chunk is given up; at most one block's worth.
  _cursor = start + headerBytes;
  _end = start + total;
  Poison(_cursor, total - headerBytes);
  ++_stats.chunks;
  _stats.chunkBytes += total;
}

void BlockPool::ReleaseChunksIfUnused() {
  if (_users == 0 && _stats.liveBlocks == 0) ReleaseChunks();
}

void BlockPool::ReleaseChunks() {
  while (_chunks != nullptr) {
    Chunk* next = _chunks->next;
    Unpoison(_chunks, _chunks->bytes);
#ifdef __EMSCRIPTEN__
    ::operator delete(_chunks, std::align_val_t{Alignment});
#else
    ::operator delete(_chunks);
#endif
    _chunks = next;
  }
  _free.fill(nullptr);
  _cursor = _end = nullptr;
  _stats.chunks = 0;
  _stats.chunkBytes = 0;
  _stats.carvedBytes = 0;
}

}  // namespace Engine::PhysicsInternal
