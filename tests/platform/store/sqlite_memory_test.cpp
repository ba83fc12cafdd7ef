#include "platform/store/sqlite_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Engine {
namespace {

using Pool = SqliteMemoryPool;

// A small reserve, so that running dry is easy to reach.
constexpr Pool::Reserve kSmall = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

void Fill(void* memory, std::size_t size, unsigned char seed) {
  auto* bytes = static_cast<unsigned char*>(memory);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed + i);
}

bool Holds(const void* memory, std::size_t size, unsigned char seed) {
  const auto* bytes = static_cast<const unsigned char*>(memory);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != static_cast<unsigned char>(seed + i)) return false;
  }
  return true;
}

TEST(SqliteMemoryPool, GivesEachSizeItsRoundedRoomAligned) {
  struct Case {
    std::size_t asked;
    std::size_t given;
  };
  const Case cases[] = {
      {1, 16},         {16, 16},        {17, 32},         {100, 128},       {1024, 1024},
      {4097, 8192},    {65535, 65536},  {65536, 65536},   {65537, 65552},   {300000, 300000},
  };
  Pool pool(kSmall);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(Pool::Roundup(c.asked), c.given);
    void* memory = pool.Allocate(c.asked);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 16, 0u);
    EXPECT_EQ(pool.Size(memory), Pool::Roundup(c.asked));
    // The whole rounded room is usable (the sanitizer would catch a write past the block).
    Fill(memory, pool.Size(memory), 7);
    EXPECT_TRUE(Holds(memory, pool.Size(memory), 7));
    pool.Free(memory);
  }
  EXPECT_EQ(pool.Allocate(0), nullptr);
  pool.Free(nullptr);
  EXPECT_EQ(pool.Size(nullptr), 0u);
}

TEST(SqliteMemoryPool, ReallocationKeepsTheContentsWhetherItGrowsOrShrinks) {
  struct Case {
    std::size_t from;
    std::size_t to;
    bool samePlace;  // the new size fits the block's class
  };
  const Case cases[] = {
      {20, 30, true},        {20, 33, false},         {100, 20, false},       {4096, 4000, true},
      {1000, 70000, false},  {70000, 1000, false},    {70000, 140000, false}, {16, 16, true},
  };
  Pool pool(kSmall);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    void* memory = pool.Allocate(c.from);
    ASSERT_NE(memory, nullptr);
    Fill(memory, c.from, 3);
    void* moved = pool.Reallocate(memory, c.to);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved == memory, c.samePlace);
    EXPECT_EQ(pool.Size(moved), Pool::Roundup(c.to));
    EXPECT_TRUE(Holds(moved, std::min(c.from, c.to), 3));
    Fill(moved, pool.Size(moved), 5);
    pool.Free(moved);
  }
  void* fresh = pool.Reallocate(nullptr, 40);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(pool.Size(fresh), 64u);
  EXPECT_EQ(pool.Reallocate(fresh, 0), nullptr);  // frees it
}

TEST(SqliteMemoryPool, HandsFreedBlocksOutAgainAndGrowsOnlyWhenARunsDry) {
  Pool pool(kSmall);
  const std::size_t reserved = pool.PooledBytes();
  EXPECT_GT(reserved, 0u);

  // Within the reserve, freeing and asking again reuses blocks and takes nothing more.
  for (int round = 0; round < 100; ++round) {
    void* a = pool.Allocate(200);
    void* b = pool.Allocate(250);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    pool.Free(a);
    pool.Free(b);
  }
  EXPECT_EQ(pool.PooledBytes(), reserved);

  // Past it, the class takes a batch; the blocks stay distinct and usable.
  std::vector<void*> blocks;
  for (int i = 0; i < 10; ++i) {
    blocks.push_back(pool.Allocate(500));
    ASSERT_NE(blocks.back(), nullptr);
    Fill(blocks.back(), 512, static_cast<unsigned char>(i));
  }
  EXPECT_GT(pool.PooledBytes(), reserved);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Holds(blocks[i], 512, static_cast<unsigned char>(i)));
  for (void* block : blocks) pool.Free(block);

  // Large blocks come from malloc and go back to it: the pool does not grow for them.
  const std::size_t pooled = pool.PooledBytes();
  pool.Free(pool.Allocate(1 << 20));
  EXPECT_EQ(pool.PooledBytes(), pooled);
}

}  // namespace
}  // namespace Engine
