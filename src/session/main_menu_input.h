#pragma once

#include "platform/core/component.h"
#include "platform/core/disposable.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "session/game_manager.h"

// The start screen's tap: while enabled, any finger touching the screen anywhere starts the
// session, again on every touch. The scene hides the start screen once play starts.
class MainMenuInput final : public Engine::Component {
public:
  Engine::Ref<BraskGame::GameManager> gameManager;

  void OnEnable() override;
  void OnDisable() override;

  // The finger itself does not matter.
  void OnFingerDown(const Engine::FingerEvent& finger);

private:
  Engine::Disposable _fingerDown;
};
