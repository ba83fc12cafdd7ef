/*
 * Converts mouse positions and 0-to-1 touch fractions into drawable pixels with y growing upwards.
 */
#include "platform/desktop/pointer.h"

namespace Engine {

Vector2 WindowMetrics::PixelScale() const {
  const float sx = width > 0 && drawableWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(width) : 1.0f;
  const float sy =
      height > 0 && drawableHeight > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(height) : 1.0f;
  return {sx, sy};
}

Vector2 MouseToScreen(const WindowMetrics& window, float x, float y) {
  const Vector2 scale = window.PixelScale();
  // In an 800x600 window with a 1600x1200 drawable, (100, 150) becomes (200, 900): y is flipped,
  // then scaled.
  return {x * scale.x, (static_cast<float>(window.height) - y) * scale.y};
}

Vector2 TouchToScreen(const WindowMetrics& window, float x, float y) {
  return {x * static_cast<float>(window.drawableWidth), (1.0f - y) * static_cast<float>(window.drawableHeight)};
}

}  // namespace Engine
