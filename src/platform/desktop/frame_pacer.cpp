#include "platform/desktop/frame_pacer.h"

namespace Engine {

int FramePacer::Advance(double realSeconds) {
  if (realSeconds > 0.0) _accumulated += realSeconds;
  // A hair under a whole step counts as one, so timer rounding never leaves a frame behind.
  const double tolerance = _step * 1e-6;
  int frames = 0;
  while (_accumulated + tolerance >= _step && frames < MaxFramesPerPresent) {
    _accumulated -= _step;
    ++frames;
  }
  if (_accumulated < 0.0) _accumulated = 0.0;
  if (_accumulated + tolerance >= _step) {
    // Still behind after the most frames one present may take: let the rest go.
    _slipped += _accumulated;
    _accumulated = 0.0;
  }
  return frames;
}

}  // namespace Engine
