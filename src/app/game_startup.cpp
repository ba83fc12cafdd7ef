#include "app/game_startup.h"

#include "app/tap_physics.h"
#include "platform/core/runtime.h"
#include "session/log_controller.h"

namespace App {

void InstallGameStartup(Engine::Runtime& runtime) {
  runtime.OnFirstSceneLoaded(&BraskGame::LogController::SetupLogging);
  // Taps reach interface buttons and, through physics rays, the tap handlers of scene objects.
  ConnectTapsToPhysics();
}

}  // namespace App
