#pragma once

// Inside the physics folder only: where Bullet's own allocations come from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Engine::PhysicsInternal {

// Blocks of a few size classes carved from large chunks and kept on a free list per class once
// freed, so that after start-up Bullet's small, short-lived allocations (broadphase proxies, tree
// nodes, pairs, manifolds, objects and shapes) do not reach the system heap. A request larger than
// the largest class, or more strictly aligned than a block, goes to the heap on its own.
//
// Thread-safe: the cut's worker builds hulls with Bullet while the main thread steps, and a block
// may be freed on another thread than the one that took it. One mutex guards the pool, held for a
// few pointer moves only: uncontended it measured faster than a spin lock (physics_bench), and
// the worker contends for it only while it builds a hull.
//
// The chunks are kept while the pool has users (Retain) or live blocks, and released as soon as it
// has neither, so nothing is held after the last world is gone and its objects are freed.
class BlockPool {
public:
  // Blocks are aligned to this; Bullet asks for 16.
  static constexpr std::size_t Alignment = 16;
  // The largest request served from a size class.
  static constexpr std::size_t LargestPooledSize = 65536 - Alignment;
  static constexpr std::size_t ClassCount = 31;

  struct Stats {
    std::size_t chunks = 0;         // chunks taken from the heap and held now
    std::size_t chunkBytes = 0;     // their bytes
    std::size_t carvedBytes = 0;    // of those, handed out as blocks at some point
    std::size_t liveBlocks = 0;     // pooled blocks not freed yet
    std::size_t liveHeapBlocks = 0; // requests that went to the heap, not freed yet
  };

  // growBytes: the size of each further chunk when the first is used up.
  explicit constexpr BlockPool(std::size_t growBytes) : _growBytes(growBytes) {}
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  // Releases every chunk; blocks still out are then invalid.
  ~BlockPool();

  // Adds a user, and a first chunk of reserveBytes if the pool holds none.
  void Retain(std::size_t reserveBytes);
  // Drops a user; the last one going with no live blocks releases the chunks.
  void Release();

  // Never fails short of the heap itself failing: past the reserve it takes another chunk.
  void* Allocate(std::size_t size, std::size_t alignment = Alignment);
  // A block of this pool (or null).
  void Free(void* memory);

  Stats GetStats() const;

private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Chunk {
    Chunk* next;
    std::size_t bytes;
  };

  void Lock() const;
  void Unlock() const;
  // Under the lock.
  void* Carve(std::size_t blockBytes);
  void AddChunk(std::size_t bytes);
  void ReleaseChunksIfUnused();
  void ReleaseChunks();

  std::size_t _growBytes;
  mutable std::mutex _mutex;
  std::array<FreeBlock*, ClassCount> _free{};
  Chunk* _chunks = nullptr;
  std::byte* _cursor = nullptr;  // the uncarved rest of the newest chunk
  std::byte* _end = nullptr;
  std::size_t _users = 0;
  Stats _stats;
};

// The pool Bullet allocates from in this program: installed as Bullet's allocator before main
// runs, so every Bullet object, on any thread, comes from it.
BlockPool& BulletPool();

// The bytes a physics world reserves for Bullet when it is made: four times what a whole level-1
// duel carves into blocks (about 62 KB), so a level runs past the reserve only when it holds far
// more bodies and contacts at once than the game's levels do.
inline constexpr std::size_t WorldReserveBytes = 256 * 1024;

// A physics world's hold on the pool: the reserve while it lives, released after its Bullet
// objects (declare it before them).
class BulletMemoryUser {
public:
  BulletMemoryUser() { BulletPool().Retain(WorldReserveBytes); }
  ~BulletMemoryUser() { BulletPool().Release(); }
  BulletMemoryUser(const BulletMemoryUser&) = delete;
  BulletMemoryUser& operator=(const BulletMemoryUser&) = delete;
};

}  // namespace Engine::PhysicsInternal
