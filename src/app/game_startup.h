#pragma once

namespace Engine {
class Runtime;
}

namespace App {

// Hooks the game's once-per-run start-up work into a fresh runtime, before its first scene
// loads: every way of running the game (the headless runner, the window) hands this to its
// GameHost.
void InstallGameStartup(Engine::Runtime& runtime);

}  // namespace App
