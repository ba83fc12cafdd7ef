#pragma once

#include <cstdint>

namespace Engine {

// The clock of one runtime. Game time is real time multiplied by the time scale; the physics
// step runs on an accumulator of game time in steps of fixedDeltaTime.
struct Clock {
  double timeScale = 1.0;
  double unscaledDeltaTime = 0.0;
  double deltaTime = 0.0;
  double fixedDeltaTime = 0.02;
  // Longest real frame the clock accepts, so a stall does not turn into a burst of fixed steps.
  double maximumDeltaTime = 1.0 / 3.0;
  double gameTime = 0.0;
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  double fixedAccumulator = 0.0;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

// Read access to the current runtime's clock, for game code.
class Time {
public:
  static float TimeScale();
  // Scale 0 pauses game time; negative scales are treated as 0.
  static void SetTimeScale(float scale);
  // Game seconds of this frame; inside a fixed step the fixed step.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  // Must be positive; other values are refused with a diagnostic.
  static void SetFixedDeltaTime(float seconds);
  // Game seconds since the run started, at the start of this frame.
  static double GameTime();
  static double UnscaledTime();
  static double FixedTime();
  static std::int64_t FrameCount();
  static bool InFixedStep();
};

}  // namespace Engine
