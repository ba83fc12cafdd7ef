#pragma once

namespace Engine {

// Turns real time into fixed game frames of one step each, so a game played in the window runs
// the same frames as a scripted one. Real time accumulates; each call hands out the whole frames
// that are due, at most MaxFramesPerPresent, and drops what is left beyond that, so a machine
// that falls behind slips in time instead of spiralling.
class FramePacer {
public:
  static constexpr double DefaultStep = 1.0 / 60.0;
  static constexpr int MaxFramesPerPresent = 4;

  explicit FramePacer(double step = DefaultStep) : _step(step) {}

  // Adds this much real time (negative counts as none) and gives the frames to run now.
  int Advance(double realSeconds);
  // Forgets the time gathered so far: after a pause, time does not rush to catch up.
  void Reset() { _accumulated = 0.0; }

  double Step() const { return _step; }
  // Real time gathered towards the next frame.
  double Pending() const { return _accumulated; }
  // Real time dropped so far because the machine fell behind.
  double Slipped() const { return _slipped; }

private:
  double _step;
  double _accumulated = 0.0;
  double _slipped = 0.0;
};

}  // namespace Engine
