#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/runtime.h"

namespace Engine {

// Runs the frame loop without a window at a fixed real step, for tests, tools and scripted runs.
class HeadlessDriver {
public:
  static constexpr double DefaultStep = 1.0 / 60.0;

  explicit HeadlessDriver(Runtime& runtime, double realStepSeconds = DefaultStep)
      : _runtime(runtime), _step(realStepSeconds) {}

  void RunFrames(std::int64_t count);
  // Runs frames until the condition holds after a frame, at most maxFrames; true if it held.
  bool RunUntil(const std::function<bool()>& condition, std::int64_t maxFrames);
  // Runs frames until at least this much game time has passed: at a time scale of 1, exactly
  // seconds / step frames when that is a whole number (a run of S seconds at 1/60 s takes
  // S × 60 frames).
  void RunForGameTime(double seconds);
  // Whether game time has reached `end`, allowing for the rounding of both: a nanosecond, or a
  // few units in the last place of `end` where those are larger.
  static bool HasReached(double gameTime, double end);

  double Step() const { return _step; }

private:
  Runtime& _runtime;
  double _step;
};

}  // namespace Engine
