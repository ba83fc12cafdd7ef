/*
 * Advances a runtime's clock and answers game code's questions about it. Each frame's real time is
 * capped, scaled into game time and added to the totals and to the accumulator, from which fixed
 * steps are then taken. The static accessors keep nothing themselves but go to the current
 * runtime's clock, so they need a runtime.
 */
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace Engine {

double TimeSum::Add(double step) {
  // A new step closes the current run: after three steps of 0.02, adding 0.01 makes 0.06 the
  // origin and counts one step of 0.01, giving 0.07.
  if (step != _step) {
    // Neumaier's compensated sum: the rounding error of each fold is kept and added back.
    const double segment = static_cast<double>(_count) * _step;
    const double sum = _origin + segment;
    // Subtracting the larger term first recovers exactly the low bits that the smaller one lost.
    _originError += std::abs(_origin) >= std::abs(segment) ? (_origin - sum) + segment : (segment - sum) + _origin;
    _origin = sum;
    _step = step;
    _count = 0;
  }
  ++_count;
  _value = _origin + (_originError + static_cast<double>(_count) * _step);
  return _value;
}

void Clock::BeginFrame(double realDeltaSeconds) {
  // A negative delta counts as 0 and, with the default limit, a 2 s stall as 1/3 s, in unscaled
  // time too.
  const double real = std::clamp(realDeltaSeconds, 0.0, maximumDeltaTime);
  unscaledDeltaTime = real;
  deltaTime = real * timeScale;
  unscaledTime = _unscaledTime.Add(real);
  gameTime = _gameTime.Add(deltaTime);
  fixedAccumulator += deltaTime;
  ++frameCount;
}

void Clock::BeginFixedStep(double step) {
  // Does not check that a whole step has gathered; the caller must.
  fixedAccumulator -= step;
  fixedTime = _fixedTime.Add(step);
}

namespace {
const Clock& Read() { return Runtime::Current().GetClock(); }
}  // namespace

float Time::TimeScale() { return static_cast<float>(Read().timeScale); }

// The comparison also turns NaN into 0. The new scale shows in deltaTime from the next BeginFrame.
void Time::SetTimeScale(float scale) { Runtime::Current().GetClock().timeScale = scale > 0.0f ? scale : 0.0f; }

float Time::DeltaTime() {
  const Clock& clock = Read();
  return static_cast<float>(clock.inFixedStep ? clock.fixedDeltaTime : clock.deltaTime);
}

float Time::UnscaledDeltaTime() { return static_cast<float>(Read().unscaledDeltaTime); }

float Time::FixedDeltaTime() { return static_cast<float>(Read().fixedDeltaTime); }

void Time::SetFixedDeltaTime(float seconds) {
  // Written as a negation so that NaN is refused as well.
  if (!(seconds > 0.0f)) {
    Diagnostics::Error("fixed step must be positive, not " + std::to_string(seconds) + "; kept the current step");
    return;
  }
  Runtime::Current().GetClock().fixedDeltaTime = seconds;
}

double Time::GameTime() { return Read().gameTime; }
double Time::UnscaledTime() { return Read().unscaledTime; }
double Time::FixedTime() { return Read().fixedTime; }
std::int64_t Time::FrameCount() { return Read().frameCount; }
bool Time::InFixedStep() { return Read().inFixedStep; }

}  // namespace Engine
