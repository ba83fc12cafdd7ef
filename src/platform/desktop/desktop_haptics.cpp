/*
 * Turns a haptic request into a decaying camera shake, plus a controller rumble and, in browser
 * builds, a device vibration. Play records the start time, strength and length, and CameraOffset
 * derives the shake from those three values without changing them, so a new request replaces the
 * running shake rather than adding to it.
 */
#include "platform/desktop/desktop_haptics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/desktop/window.h"
#ifdef __EMSCRIPTEN__
#include "platform/desktop/browser_page.h"
#endif

namespace Engine {

DesktopHapticsBackend::DesktopHapticsBackend() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  // Joysticks without a controller mapping are passed over, and one that fails to open leaves the
  // search going. Only this constructor searches, so a controller plugged in later gets no rumble.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i) == SDL_TRUE) {
      _controller = SDL_GameControllerOpen(i);
      if (_controller != nullptr) break;
    }
  }
}

DesktopHapticsBackend::~DesktopHapticsBackend() {
  if (_controller != nullptr) SDL_GameControllerClose(static_cast<SDL_GameController*>(_controller));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void DesktopHapticsBackend::Initialize() { _trace.Initialize(); }

float DesktopHapticsBackend::ShakeStrength(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return 0.01f;
    case HapticKind::LightImpact:
    case HapticKind::SoftImpact: return 0.025f;
    case HapticKind::Success:
    case HapticKind::Warning:
    case HapticKind::MediumImpact: return 0.05f;
    case HapticKind::RigidImpact: return 0.07f;
    case HapticKind::Failure:
    case HapticKind::HeavyImpact: return 0.1f;
    case HapticKind::None: return 0.0f;
  }
  return 0.0f;
}

float DesktopHapticsBackend::ShakeSeconds(HapticKind kind) {
  switch (kind) {
    case HapticKind::None: return 0.0f;
    case HapticKind::Selection:
    case HapticKind::LightImpact:
    case HapticKind::RigidImpact: return 0.12f;
    case HapticKind::Success:
    case HapticKind::Warning:
    case HapticKind::Failure: return 0.3f;
    default: return 0.2f;
  }
}

void DesktopHapticsBackend::Play(HapticKind kind, const HapticOptions& options) {
  _trace.Play(kind, options);
  const float strength = ShakeStrength(kind);
  // None is traced but leaves a shake already running untouched.
  if (strength <= 0.0f) return;
  // CameraOffset subtracts this from its argument, so callers must pass times from the same clock.
  _start = Window::Now();
  _strength = strength;
  _seconds = ShakeSeconds(kind);
  if (_controller != nullptr) {
    // Strengths of 0.1 and up give full rumble; LightImpact's 0.025 gives a quarter of it.
    const auto level = static_cast<Uint16>(std::min(1.0f, strength * 10.0f) * 0xFFFF);
    SDL_GameControllerRumble(static_cast<SDL_GameController*>(_controller), level, level,
                             static_cast<Uint32>(_seconds * 1000.0f));
  }
#ifdef __EMSCRIPTEN__
  Browser::Vibrate(static_cast<int>(_seconds * 1000.0f));
#endif
}

Vector3 DesktopHapticsBackend::CameraOffset(double now) const {
  const double t = now - _start;
  // With a zero length this also returns before the division below.
  if (_strength <= 0.0f || t < 0.0 || t >= _seconds) return Vector3(0.0f);
  const float fade = 1.0f - static_cast<float>(t / _seconds);
  // Squaring makes the shake die away quickly: HeavyImpact, halfway through its 0.2 s, is down
  // from 0.1 to 0.025.
  const float a = _strength * fade * fade;
  const float phase = static_cast<float>(t) * 70.0f;
  // The different rate and shifted phase keep the two axes out of step, so the camera doesn't just
  // slide along one diagonal.
  return {a * std::sin(phase), a * std::sin(phase * 1.3f + 1.0f), 0.0f};
}

}  // namespace Engine
