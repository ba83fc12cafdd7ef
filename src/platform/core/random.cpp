/*
 * Draws integers and floats from one generator that is created on first use and shared by all
 * callers. Each draw advances that state, so the order and number of calls decide later results.
 * An integer range may take several draws, a float exactly one.
 */
#include "platform/core/random.h"

namespace Engine {
namespace {

struct Pcg32 {
  std::uint64_t state = 0;
  std::uint64_t increment = 1;
  std::uint64_t seed = 0;

  void Seed(std::uint64_t s) {
    seed = s;
    state = 0;
    // The low bit keeps the increment odd, which the generator needs for its full period.
    increment = (s << 1u) | 1u;
    Next();
    state += 0x853c49e6748fea9bULL ^ s;
    Next();
  }

  std::uint32_t Next() {
    const std::uint64_t old = state;
    state = old * 6364136223846793005ULL + increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
  }
};

Pcg32& Generator() {
  static Pcg32 generator = [] {
    Pcg32 g;
    g.Seed(0);
    return g;
  }();
  return generator;
}

}  // namespace

void Random::InitState(std::uint64_t seed) { Generator().Seed(seed); }

std::uint64_t Random::Seed() { return Generator().seed; }

std::uint32_t Random::NextUInt() { return Generator().Next(); }

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened first, since max minus min can overflow int.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  // Lemire's multiply-and-reject keeps every value equally likely.
  std::uint64_t product = std::uint64_t{NextUInt()} * span;
  auto low = static_cast<std::uint32_t>(product);
  if (low < span) {
    // For span 6 this is 4, so low halves 0 to 3 are redrawn.
    const auto threshold = static_cast<std::uint32_t>((0x100000000ULL - span) % span);
    while (low < threshold) {
      product = std::uint64_t{NextUInt()} * span;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(product >> 32u));
}

float Random::Value() { return static_cast<float>(static_cast<double>(NextUInt()) / 4294967295.0); }

float Random::Range(float min, float max) {
  const float t = Value();
  const float value = min + (max - min) * t;
  // Rounding must not step outside the bounds.
  const float lo = min < max ? min : max;
  // Ordering the bounds lets a reversed range work too.
  const float hi = min < max ? max : min;
  return value < lo ? lo : (value > hi ? hi : value);
}

}  // namespace Engine
