#include "platform/desktop/browser_page.h"

#include <emscripten/emscripten.h>

// A hidden element padded by the insets: its computed padding is the insets in CSS pixels.
EM_JS(float, SafeAreaInset, (int side), {
  var probe = document.getElementById('safe-area-probe');
  if (!probe) {
    probe = document.createElement('div');
    probe.id = 'safe-area-probe';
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

void Vibrate(int milliseconds) {
  if (milliseconds > 0) VibrateFor(milliseconds);
}

}  // namespace Engine::Browser
