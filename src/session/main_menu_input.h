#pragma once

#include "platform/core/component.h"
#include "platform/core/disposable.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "session/game_manager.h"

// The start screen's tap: while enabled, any finger touching the screen starts the session, again
// on every touch, unless it lands on an interface button (a tap target with a Button on it or on
// an ancestor), which it only presses. The scene hides the start screen once play starts.
class MainMenuInput final : public Engine::Component {
public:
  Engine::Ref<BraskGame::GameManager> gameManager;

  void OnEnable() override;
  void OnDisable() override;

  // Only where the finger went down matters: on a button or elsewhere.
  void OnFingerDown(const Engine::FingerEvent& finger);

private:
  Engine::Disposable _fingerDown;
};
