#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "platform/core/bits.h"

using namespace Engine;

namespace {

// The hash tables of the slicer size themselves with BitCeil: a size one short of a power, or
// one past it, is where an off-by-one shows.
TEST(Bits, BitCeilIsTheNextPowerOfTwo) {
  const struct {
    std::size_t value;
    std::size_t expected;
  } cases[] = {{0, 1},        {1, 1},      {2, 2},       {3, 4},
               {63, 64},      {64, 64},    {65, 128},    {1000, 1024},
               {1ull << 40, 1ull << 40}, {(1ull << 40) + 1, 1ull << 41}};
  for (const auto& c : cases) EXPECT_EQ(BitCeil(c.value), c.expected) << c.value;
}

// Hashing cut positions by their bits must tell -0 from +0 and keep a NaN's payload, as the
// standard cast does.
TEST(Bits, BitCastKeepsEveryBit) {
  EXPECT_EQ(BitCast<std::uint32_t>(0.0f), 0u);
  EXPECT_EQ(BitCast<std::uint32_t>(-0.0f), 0x80000000u);
  EXPECT_EQ(BitCast<std::uint32_t>(1.0f), 0x3F800000u);
  EXPECT_EQ(BitCast<float>(0x3F800000u), 1.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(BitCast<std::uint32_t>(nan), std::bit_cast<std::uint32_t>(nan));
  static_assert(BitCast<std::uint32_t>(2.0f) == 0x40000000u);
}

}  // namespace
