/*
 * Measures the browser's safe-area insets in CSS pixels through a hidden page element, scales them
 * into a rectangle in drawable pixels, and passes vibration requests to the browser.
 */
#include "platform/desktop/browser_page.h"

#include <emscripten/emscripten.h>

#include <algorithm>

// A hidden element padded by the insets: its computed padding is the insets in CSS pixels.
EM_JS(float, SafeAreaInset, (int side), {
  var probe = document.getElementById('safe-area-probe');
  if (!probe) {
    probe = document.createElement('div');
    probe.id = 'safe-area-probe';
    // Fixed and click-through, so it neither shifts the page nor takes input; the padding order
    // top, right, bottom, left matches the side index 0 to 3.
    probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;top:0;left:0;' +
        'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
    document.body.appendChild(probe);
  }
  var style = getComputedStyle(probe);
  var value = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft][side];
  return parseFloat(value) || 0;
});

EM_JS(void, VibrateFor, (int milliseconds), {
  if (navigator.vibrate) navigator.vibrate(milliseconds);
});

namespace Engine::Browser {

Insets SafeAreaInsets() { return {SafeAreaInset(0), SafeAreaInset(1), SafeAreaInset(2), SafeAreaInset(3)}; }

std::optional<Rect> SafeArea(const WindowMetrics& metrics) {
  const Insets insets = SafeAreaInsets();
  // One positive inset is enough to give a rectangle.
  if (insets.top <= 0.0f && insets.right <= 0.0f && insets.bottom <= 0.0f && insets.left <= 0.0f) return std::nullopt;
  const Vector2 scale = metrics.PixelScale();
  const auto width = static_cast<float>(metrics.drawableWidth);
  const auto height = static_cast<float>(metrics.drawableHeight);
  // The origin is the bottom-left corner, hence insets.bottom as y. With width 1200, scale 3 and
  // side insets of 20, x is 60 and the width 1080.
  return Rect{insets.left * scale.x, insets.bottom * scale.y, std::max(0.0f, width - (insets.left + insets.right) * scale.x),
              std::max(0.0f, height - (insets.top + insets.bottom) * scale.y)};
}

void Vibrate(int milliseconds) {
  // Zero would cancel a running vibration in the browser, so it is dropped here.
  if (milliseconds > 0) VibrateFor(milliseconds);
}

}  // namespace Engine::Browser
