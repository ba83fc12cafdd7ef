#pragma once

#include <cstdint>

namespace Engine {

// A running total of many small steps that stays exact over long runs. While the same step is
// added again and again, the total is worked out as origin + count × step and rounded once, so a
// billion frames of 1/60 s come to exactly what one multiplication gives; summing them one by one
// would drift by whole frames. When the step changes, the total so far becomes the new origin,
// kept with compensated summation so that changing steps (slow motion, a window's uneven frames)
// do not drift either.
class TimeSum {
public:
  // Adds the step and gives the new total.
  double Add(double step);
  double Value() const { return _value; }

private:
  double _origin = 0.0;
  double _originError = 0.0;  // what rounding took off _origin
  double _step = 0.0;
  std::int64_t _count = 0;  // steps of _step added since _origin
  double _value = 0.0;
};

// The clock of one runtime. Game time is real time multiplied by the time scale; the physics
// step runs on an accumulator of game time in steps of fixedDeltaTime. The times are read here
// and written only through BeginFrame and BeginFixedStep, which keep them exact.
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

  // Starts a frame that took this many real seconds: the deltas, the times and the frame count.
  void BeginFrame(double realDeltaSeconds);
  // Takes one fixed step of this length off the accumulator and onto the fixed time.
  void BeginFixedStep(double step);

private:
  TimeSum _gameTime;
  TimeSum _unscaledTime;
  TimeSum _fixedTime;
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
