#pragma once

#include <optional>

#include "platform/desktop/pointer.h"
#include "platform/ui/screen.h"

// What the window needs from the web page around its canvas (browser builds only).
namespace Engine::Browser {

// The page's safe-area insets (the CSS env(safe-area-inset-*) values, around a notch or rounded
// corners), in CSS pixels.
struct Insets {
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float left = 0.0f;
};
Insets SafeAreaInsets();
// The safe rectangle of a window of these metrics, in screen pixels (origin bottom-left); none
// when the page has no insets.
std::optional<Rect> SafeArea(const WindowMetrics& metrics);

// A vibration of the device, where the browser has navigator.vibrate; nothing elsewhere.
void Vibrate(int milliseconds);

}  // namespace Engine::Browser
