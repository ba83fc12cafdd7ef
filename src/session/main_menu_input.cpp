#include "session/main_menu_input.h"

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

void MainMenuInput::OnEnable() {
  _fingerDown = Engine::Input::Current().fingerDown.Subscribe(
      [this](const Engine::FingerEvent& finger) { OnFingerDown(finger); });
}

void MainMenuInput::OnDisable() { _fingerDown.Dispose(); }

void MainMenuInput::OnFingerDown(const Engine::FingerEvent& finger) {
  // The start screen carries buttons of its own (the sound and vibration switches): a finger on
  // one of them presses it when it goes up, and must not start play under the player's hand.
  const Engine::SceneObject* hit = Engine::Canvas::HitTestAll(finger.position);
  if (hit && hit->GetComponentInParent<Engine::Button>()) return;
  if (BraskGame::GameManager* manager = gameManager.Get()) manager->StartGame();
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<MainMenuInput>("MainMenuInput")
      .Summary(
          "The start screen's tap: while enabled, every finger-down calls gameManager.StartGame, except one "
          "on an interface button, which only presses that button.")
      .Field("gameManager", &MainMenuInput::gameManager)
      .Required();
});

}  // namespace
