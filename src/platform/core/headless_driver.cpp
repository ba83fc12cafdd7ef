#include "platform/core/headless_driver.h"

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
  // Half a step of slack so rounding does not add a frame; a paused clock would never get
  // there, so stop after a generous number of frames.
  const std::int64_t limit = static_cast<std::int64_t>(seconds / _step * 1000.0) + 1000;
  for (std::int64_t i = 0; i < limit && _runtime.GetClock().gameTime + 1e-9 < end; ++i) _runtime.Frame(_step);
}

}  // namespace Engine
