#pragma once

namespace BraskGame {

// Switches the game's log off once per run. The program hooks SetupLogging into the runtime's
// first-scene-loaded notification, so lines written while the first scene's components are
// created still appear, and nothing written after "Setting up logs" does.
class LogController {
public:
  static void SetupLogging();
};

}  // namespace BraskGame
