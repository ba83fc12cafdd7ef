#pragma once

#include <cstdint>

namespace Engine {

// The one shared random generator of the run (a PCG32 stream), so a seed reproduces a run on
// every machine. Main thread only.
class Random {
public:
  static void InitState(std::uint64_t seed);
  static std::uint64_t Seed();
  // An integer in [min, maxExclusive); min when the range is empty.
  static int Range(int min, int maxExclusive);
  // A float in [min, max], either bound included.
  static float Range(float min, float max);
  // A float in [0, 1].
  static float Value();
  static std::uint32_t NextUInt();
};

}  // namespace Engine
