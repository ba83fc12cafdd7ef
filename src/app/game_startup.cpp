#include "app/game_startup.h"

#include "platform/core/runtime.h"
#include "session/log_controller.h"

namespace App {

void InstallGameStartup(Engine::Runtime& runtime) {
  runtime.OnFirstSceneLoaded(&BraskGame::LogController::SetupLogging);
}

}  // namespace App
