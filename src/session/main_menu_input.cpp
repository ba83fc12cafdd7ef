#include "session/main_menu_input.h"

#include "platform/assets/type_builder.h"

void MainMenuInput::OnEnable() {
  _fingerDown = Engine::Input::Current().fingerDown.Subscribe(
      [this](const Engine::FingerEvent& finger) { OnFingerDown(finger); });
}

void MainMenuInput::OnDisable() { _fingerDown.Dispose(); }

void MainMenuInput::OnFingerDown(const Engine::FingerEvent& /*finger*/) {
  if (BraskGame::GameManager* manager = gameManager.Get()) manager->StartGame();
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<MainMenuInput>("MainMenuInput")
      .Summary("The start screen's tap: while enabled, every finger-down anywhere calls gameManager.StartGame.")
      .Field("gameManager", &MainMenuInput::gameManager)
      .Required();
});

}  // namespace
