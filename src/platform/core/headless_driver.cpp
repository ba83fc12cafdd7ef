#include "platform/core/headless_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

void HeadlessDriver::RunFrames(std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) _runtime.Frame(_step);
}

bool HeadlessDriver::RunUntil(const std::function<bool()>& condition, std::int64_t maxFrames) {
  for (std::int64_t i = 0; i < maxFrames; ++i) {
    _runtime.Frame(_step);
    if (condition()) return true;
  }
  return false;
}

void HeadlessDriver::RunForGameTime(double seconds) {
  const double end = _runtime.GetClock().gameTime + seconds;
  // A paused clock would never get there, so stop after a generous number of frames, worked out
  // in floating point and capped so that a huge or NaN time cannot overflow the count.
  const double frames = seconds / _step * 1000.0 + 1000.0;
  const std::int64_t limit =
      frames < 9e18 ? static_cast<std::int64_t>(frames) : std::numeric_limits<std::int64_t>::max();
  for (std::int64_t i = 0; i < limit && !HasReached(_runtime.GetClock().gameTime, end); ++i) _runtime.Frame(_step);
}

bool HeadlessDriver::HasReached(double gameTime, double end) {
  const double slack = std::max(1e-9, 4.0 * (std::nextafter(end, std::numeric_limits<double>::infinity()) - end));
  return gameTime + slack >= end;
}

}  // namespace Engine
