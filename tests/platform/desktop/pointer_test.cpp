/*
 * Checks how mouse and touch positions become screen pixels. Mouse positions arrive in window
 * points and touches as fractions of the window, and both end up in the drawable's pixels with y
 * counted from the bottom.
 */
#include "platform/desktop/pointer.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

// Window points (origin top-left, y down) become screen pixels (origin bottom-left, y up), scaled
// by the drawable's pixels per point.
TEST(MouseToScreen, FlipsAndScalesToPixels) {
  const WindowMetrics phone{540, 960, 540, 960};
  const WindowMetrics wide{800, 600, 800, 600};
  // The same window in points with twice the pixels each way, so a scale of 2.
  const WindowMetrics retina{540, 960, 1080, 1920};
  const struct {
    const char* name;
    WindowMetrics window;
    Vector2 mouse;
    Vector2 screen;
  } cases[] = {
      {"top-left corner", phone, {0, 0}, {0, 960}},
      {"bottom-left corner", phone, {0, 960}, {0, 0}},
      {"centre", phone, {270, 480}, {270, 480}},
      {"near the top-right", phone, {539, 1}, {539, 959}},
      {"another size, centre", wide, {400, 300}, {400, 300}},
      {"another size, low on the left", wide, {10, 590}, {10, 10}},
      {"high-DPI, top-left", retina, {0, 0}, {0, 1920}},
      {"high-DPI, centre", retina, {270, 480}, {540, 960}},
      {"high-DPI, a quarter in", retina, {135, 720}, {270, 480}},
      {"high-DPI, half a point", retina, {0.5f, 959.5f}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For the quarter-in row, x is 135 * 2 = 270 and y is (960 - 720) * 2 = 480: the flip uses the
    // height in points, or the scaling would have to come first.
    const Vector2 screen = MouseToScreen(c.window, c.mouse.x, c.mouse.y);
    EXPECT_FLOAT_EQ(screen.x, c.screen.x);
    EXPECT_FLOAT_EQ(screen.y, c.screen.y);
  }
}

TEST(MouseToScreen, UnknownSizesScaleByOne) {
  // With no drawable size to divide by the window's, a scale of 0 would put all positions in the
  // corner, so it falls back to 1.
  EXPECT_EQ(WindowMetrics{}.PixelScale(), Vector2(1.0f, 1.0f));
  EXPECT_EQ((WindowMetrics{540, 960, 0, 0}.PixelScale()), Vector2(1.0f, 1.0f));
}

// Touch positions come as fractions of the window from its top-left.
TEST(TouchToScreen, SpansTheDrawable) {
  const WindowMetrics retina{540, 960, 1080, 1920};
  const struct {
    Vector2 touch;
    Vector2 screen;
  } cases[] = {
      {{0, 0}, {0, 1920}},
      {{1, 1}, {1080, 0}},
      {{0.5f, 0.25f}, {540, 1440}},
  };
  for (const auto& c : cases) {
    // Fractions need no pixel scale: 0.5 * 1080 = 540 and (1 - 0.25) * 1920 = 1440.
    const Vector2 screen = TouchToScreen(retina, c.touch.x, c.touch.y);
    EXPECT_FLOAT_EQ(screen.x, c.screen.x);
    EXPECT_FLOAT_EQ(screen.y, c.screen.y);
  }
}

}  // namespace
}  // namespace Engine
