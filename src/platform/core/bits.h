#pragma once

#include <cstddef>
#include <type_traits>

// Bit helpers of C++20's <bit>, which not every standard library the game builds with has yet.
namespace Engine {

// The bits of `from` read as a `To` of the same size.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}

// The smallest power of two not below `value` (1 for 0).
constexpr std::size_t BitCeil(std::size_t value) noexcept {
  std::size_t power = 1;
  while (power < value) power <<= 1;
  return power;
}

}  // namespace Engine
