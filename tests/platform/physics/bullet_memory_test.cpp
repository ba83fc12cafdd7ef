// The pool Bullet's allocations come from: blocks of every class usable and aligned, freed blocks
// taken again, more chunks past the reserve, frees from other threads, and the chunks released
// once nothing uses the pool.
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "physics_fixture.h"
#include "platform/physics/bullet_memory.h"

namespace {

using Engine::PhysicsInternal::BlockPool;
using Engine::PhysicsInternal::BulletPool;

bool AlignedTo(const void* memory, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(memory) % alignment == 0;
}

TEST(BulletMemory, EverySizeGetsAnAlignedBlockOfItsOwn) {
  struct Case {
    std::size_t size;
    bool pooled;
  };
  const Case cases[] = {
      {0, true},         {1, true},      {15, true},     {16, true},     {17, true},     {240, true},
      {241, true},       {496, true},    {1000, true},   {4000, true},   {40000, true},
      {BlockPool::LargestPooledSize, true},  {BlockPool::LargestPooledSize + 1, false}, {300000, false},
  };
  BlockPool pool(4096);
  pool.Retain(64 * 1024);
  std::vector<unsigned char*> blocks;
  std::size_t pooled = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    auto* block = static_cast<unsigned char*>(pool.Allocate(c.size));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AlignedTo(block, BlockPool::Alignment));
    pooled += c.pooled ? 1 : 0;
    EXPECT_EQ(pool.GetStats().liveBlocks, pooled);
    EXPECT_EQ(pool.GetStats().liveHeapBlocks, blocks.size() + 1 - pooled);
    blocks.push_back(block);
  }
  // Each block is whole and overlaps no other: fill them all, then read each back.
  for (std::size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i], static_cast<int>(i + 1), cases[i].size);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(cases[i].size);
    for (std::size_t b = 0; b < cases[i].size; ++b) ASSERT_EQ(blocks[i][b], static_cast<unsigned char>(i + 1));
  }
  for (unsigned char* block : blocks) pool.Free(block);
  EXPECT_EQ(pool.GetStats().liveBlocks, 0u);
  EXPECT_EQ(pool.GetStats().liveHeapBlocks, 0u);
  pool.Free(nullptr);
  pool.Release();
}

TEST(BulletMemory, StricterAlignmentsAreHonoured) {
  BlockPool pool(4096);
  pool.Retain(4096);
  for (std::size_t alignment : {1u, 4u, 16u, 32u, 64u, 4096u}) {
    SCOPED_TRACE(alignment);
    void* block = pool.Allocate(100, alignment);
    EXPECT_TRUE(AlignedTo(block, alignment < BlockPool::Alignment ? BlockPool::Alignment : alignment));
    std::memset(block, 0xab, 100);
    pool.Free(block);
  }
  EXPECT_EQ(pool.GetStats().liveHeapBlocks, 0u);
  pool.Release();
}

TEST(BulletMemory, AFreedBlockIsTakenAgainBySizesOfItsClass) {
  BlockPool pool(4096);
  pool.Retain(4096);
  void* first = pool.Allocate(100);
  const std::size_t carved = pool.GetStats().carvedBytes;
  pool.Free(first);
  // 100 and 110 bytes share a class; 300 does not.
  void* again = pool.Allocate(110);
  EXPECT_EQ(again, first);
  EXPECT_EQ(pool.GetStats().carvedBytes, carved);
  void* other = pool.Allocate(300);
  EXPECT_NE(other, first);
  EXPECT_GT(pool.GetStats().carvedBytes, carved);
  pool.Free(again);
  pool.Free(other);
  pool.Release();
}

TEST(BulletMemory, RunningPastTheReserveTakesMoreChunks) {
  BlockPool pool(2048);
  pool.Retain(1024);
  EXPECT_EQ(pool.GetStats().chunks, 1u);
  std::vector<int*> blocks;
  for (int i = 0; i < 200; ++i) {
    auto* block = static_cast<int*>(pool.Allocate(sizeof(int) * 50));
    ASSERT_NE(block, nullptr);
    block[0] = i;
    block[49] = -i;
    blocks.push_back(block);
  }
  EXPECT_GT(pool.GetStats().chunks, 1u);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(blocks[i][0], i);
    EXPECT_EQ(blocks[i][49], -i);
  }
  for (int* block : blocks) pool.Free(block);
  // Kept while the pool has a user, for the next ones.
  EXPECT_GT(pool.GetStats().chunks, 1u);
  pool.Release();
  EXPECT_EQ(pool.GetStats().chunks, 0u);
}

TEST(BulletMemory, ChunksGoOnlyWhenTheLastUserAndTheLastBlockAreGone) {
  BlockPool pool(4096);
  pool.Retain(4096);
  void* held = pool.Allocate(64);
  pool.Release();
  EXPECT_EQ(pool.GetStats().chunks, 1u);
  pool.Free(held);
  EXPECT_EQ(pool.GetStats().chunks, 0u);
  // Without a user, as a hull built on the worker before any world exists.
  void* loose = pool.Allocate(64);
  EXPECT_EQ(pool.GetStats().chunks, 1u);
  pool.Free(loose);
  EXPECT_EQ(pool.GetStats().chunks, 0u);
}

TEST(BulletMemory, BlocksMayBeTakenAndFreedOnOtherThreads) {
  BlockPool pool(8192);
  pool.Retain(8192);
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  // Each thread takes blocks of a few sizes, frees half at once and hands the rest to the main
  // thread, which frees them afterwards.
  std::vector<std::vector<void*>> handed(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pool, &handed, t] {
      for (int i = 0; i < kRounds; ++i) {
        const std::size_t size = 16 + static_cast<std::size_t>((i * 37 + t * 11) % 700);
        auto* block = static_cast<unsigned char*>(pool.Allocate(size));
        std::memset(block, t, size);
        if (i % 2 == 0) pool.Free(block);
        else handed[static_cast<std::size_t>(t)].push_back(block);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (void* block : handed[static_cast<std::size_t>(t)]) {
      ASSERT_EQ(*static_cast<unsigned char*>(block), t);
      pool.Free(block);
    }
  }
  EXPECT_EQ(pool.GetStats().liveBlocks, 0u);
  pool.Release();
  EXPECT_EQ(pool.GetStats().chunks, 0u);
}

#if defined(__SANITIZE_ADDRESS__)
// Blocks never go back to the heap, so the sanitizer sees a use after free or past the end only
// through the pool's poisoning.
TEST(BulletMemory, FreedBlocksAndTheSlackPastARequestArePoisoned) {
  BlockPool pool(4096);
  pool.Retain(4096);
  auto* block = static_cast<unsigned char*>(pool.Allocate(40));
  EXPECT_FALSE(__asan_address_is_poisoned(block));
  EXPECT_FALSE(__asan_address_is_poisoned(block + 39));
  EXPECT_TRUE(__asan_address_is_poisoned(block + 40));
  EXPECT_TRUE(__asan_address_is_poisoned(block - 1));
  pool.Free(block);
  EXPECT_TRUE(__asan_address_is_poisoned(block));
  auto* again = static_cast<unsigned char*>(pool.Allocate(40));
  ASSERT_EQ(again, block);
  EXPECT_FALSE(__asan_address_is_poisoned(again + 39));
  pool.Free(again);
  pool.Release();
}
#endif

class BulletMemoryInUse : public TestSupport::PhysicsTest {};

TEST_F(BulletMemoryInUse, TheWorldsBulletObjectsComeFromThePool) {
  const std::size_t before = BulletPool().GetStats().liveBlocks;
  FloatingBox("Box", Engine::Vector3(0.0f));
  Frames(1);
  EXPECT_GT(BulletPool().GetStats().liveBlocks, before);
  EXPECT_GE(BulletPool().GetStats().chunkBytes, Engine::PhysicsInternal::WorldReserveBytes);
}

}  // namespace
