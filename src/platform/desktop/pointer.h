#pragma once

#include "platform/core/math.h"

namespace Engine {

// The sizes a window reports: in window points (what mouse positions use) and in drawable pixels
// (what the screen is). They differ on a high-DPI display.
struct WindowMetrics {
  int width = 0;            // points
  int height = 0;
  int drawableWidth = 0;    // pixels
  int drawableHeight = 0;

  // Pixels per point along each axis; 1 when a size is not known yet.
  Vector2 PixelScale() const;
};

// A mouse position in window points (origin top-left, y down) as a screen point in pixels
// (origin bottom-left, y up), the way fingers are given to the game.
Vector2 MouseToScreen(const WindowMetrics& window, float x, float y);
// A touch position as the touch device gives it, 0 to 1 across the window from its top-left, as
// a screen point in pixels.
Vector2 TouchToScreen(const WindowMetrics& window, float x, float y);

}  // namespace Engine
