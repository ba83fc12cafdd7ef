#include "app/game_startup.h"

#include "platform/core/runtime.h"
#include "platform/input/taps.h"
#include "session/log_controller.h"

namespace App {

void InstallGameStartup(Engine::Runtime& runtime) {
  runtime.OnFirstSceneLoaded(&BraskGame::LogController::SetupLogging);
  // Taps reach interface buttons and the tap handlers of scene objects in every run.
  Engine::Taps::Current();
}

}  // namespace App
