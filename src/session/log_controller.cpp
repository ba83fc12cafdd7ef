/*
 * Writes one closing line, then switches the engine's log off.
 */
#include "session/log_controller.h"

#include "platform/core/log.h"

namespace BraskGame {

void LogController::SetupLogging() {
  Engine::Log::Info("Setting up logs");
  Engine::Log::SetEnabled(false);
}

}  // namespace BraskGame
