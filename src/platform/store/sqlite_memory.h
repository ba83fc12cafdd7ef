#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Engine {

// Memory for SQLite that the program keeps: power-of-two size classes, each with a free list,
// reserved up front so that the save's reads and writes in play take nothing from malloc. Blocks
// go back to their free list, never to malloc; a class that runs dry takes a fresh batch.
// Requests above the largest class go to malloc and back to free. Blocks are 16-byte aligned.
// Safe to use from several threads.
class SqliteMemoryPool {
public:
  static constexpr std::size_t kSmallestClass = 16;
  static constexpr std::size_t kLargestClass = 64 * 1024;
  static constexpr std::size_t kClassCount = 13;  // 16 bytes to 64 KiB
  static_assert(kSmallestClass << (kClassCount - 1) == kLargestClass);

  // Blocks to reserve per class, smallest class first.
  using Reserve = std::array<std::size_t, kClassCount>;

  explicit SqliteMemoryPool(const Reserve& reserve);
  ~SqliteMemoryPool();
  SqliteMemoryPool(const SqliteMemoryPool&) = delete;
  SqliteMemoryPool& operator=(const SqliteMemoryPool&) = delete;

  // Null when memory is out (or for 0 bytes).
  void* Allocate(std::size_t size);
  void Free(void* memory);
  // Keeps the block when the new size fits its class; otherwise moves the contents. On failure
  // returns null and leaves `memory` as it was.
  void* Reallocate(void* memory, std::size_t size);
  // The usable size of a block: Roundup of the size asked for.
  std::size_t Size(const void* memory) const;
  // The size a request of `size` bytes is given.
  static std::size_t Roundup(std::size_t size);

  // Bytes taken from malloc for the classes, reserve included.
  std::size_t PooledBytes() const;

private:
  struct alignas(16) Header;
  static int ClassOf(std::size_t size);
  bool Grow(int sizeClass, std::size_t blocks);

  mutable std::mutex _mutex;
  std::array<Header*, kClassCount> _free{};
  std::vector<void*> _chunks;
  std::size_t _pooledBytes = 0;
};

namespace SqliteMemory {

// Hands SQLite the program's pool, reserved for a save, before SQLite's first use in the process;
// later calls do nothing. When SQLite was already started by other code, it keeps its own
// allocator. Returns whether the pool is in use.
bool Install();

}  // namespace SqliteMemory
}  // namespace Engine
