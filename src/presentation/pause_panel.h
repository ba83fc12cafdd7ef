#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

// The pause: the HUD's pause button opens the panel (Resume, Restart level, Sound, Vibration)
// and the game's clock stands still until it is resumed; frames, taps and the interface go on.
// The window opens it on focus loss and toggles it on Esc through OpenCurrent and ToggleCurrent.
//
// Trace: pause {open, scale} as the panel opens (scale 0) and as play resumes (the scale it had).
class PausePanel final : public Engine::Component {
public:
  // The most recently enabled panel; never cleared, empty once it is destroyed.
  static inline Engine::Ref<PausePanel> Instance;

  Engine::Ref<Engine::SceneObject> panel;
  // Optional: the HUD's pause button. While it is not shown (before the session starts, after it
  // ends) there is nothing to pause and Open does nothing.
  Engine::Ref<Engine::SceneObject> button;

  void OnEnable() override;
  // A panel that goes while open (a restart unloads it) gives the clock back first.
  void OnDisable() override;

  // Shows the panel and stops the clock; false when it cannot open now or is open already.
  bool Open();
  void Resume();
  void Toggle();
  bool IsOpen() const { return open; }

  // Whether the game is paused by the current panel: play ignores the fingers meanwhile.
  static bool IsPaused();
  // For the window: focus lost opens the current panel, Esc toggles it. False when there is
  // none or it could not open (nothing to pause now): the window then pauses itself.
  static bool OpenCurrent();
  static bool ToggleCurrent();

private:
  bool open = false;
  float scaleBefore = 1.0f;
};
