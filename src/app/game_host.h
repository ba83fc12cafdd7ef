#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/analytics/analytics.h"
#include "platform/store/save_store.h"

namespace Engine {
class AssetDatabase;
class AsyncOperation;
class EngineTrace;
class Runtime;
}  // namespace Engine

namespace App {

// What a way of running the game (the headless runner, the demo, the window) hands the host.
struct GameHostSettings {
  // The game's assets, read with LoadAll(report, false): the host runs their loaded hooks once
  // the save is open. None for a game made in code.
  Engine::AssetDatabase* assets = nullptr;
  // Sets up what no asset says, once the assets are in: the demo's scenes made in code.
  std::function<void(Engine::Runtime&)> configure;
  // The save to play on; none plays on a save in memory that starts empty.
  std::optional<std::string> savePath;
  // The game's once-per-run start-up work (InstallGameStartup); none for an engine demo.
  std::function<void(Engine::Runtime&)> startup;
  // The scene to start in; it is loaded before the first frame.
  std::string startScene;
  // Write what the engine does (scenes, log, diagnostics, save writes) into the open trace.
  bool traceEngine = false;
};

// Brings the game up and down in one order. Building it makes, in this order:
//   1. the runtime and its modules (input, reactive scheduler, tweens, main-thread inbox);
//   2. the engine trace, when asked, so what the rest reports goes into it;
//   3. the save store, made current for the run, and the analytics file beside it (none for a
//      save in memory);
//   4. the assets' project settings and scenes, then their loaded hooks (which may read the
//      save), then `configure`;
//   5. the game's start-up hook;
//   6. the start scene, loaded at once (its components start in frame 1).
// Destroying it quits as the game does (every scene unloaded, the destructions run), then takes
// the rest down in the reverse order.
class GameHost {
public:
  explicit GameHost(GameHostSettings settings);
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  Engine::Runtime& Runtime() { return *_runtime; }
  Engine::SaveStore& Store() { return *_store; }
  // The start scene's load: failed when the scene was refused.
  const Engine::AsyncOperation& StartScene() const { return *_startScene; }

  // Quits as the game does: every loaded scene unloaded and the destructions run. Done by the
  // destructor too; call it first to write what follows the quit (a run's last trace line).
  void Quit();

private:
  std::unique_ptr<Engine::Runtime> _runtime;
  std::unique_ptr<Engine::EngineTrace> _trace;
  std::unique_ptr<Engine::SaveStore> _store;
  std::optional<Engine::SaveStore::CurrentScope> _currentStore;
  std::unique_ptr<Engine::AnalyticsFile> _analytics;
  std::optional<Engine::AnalyticsFile::CurrentScope> _currentAnalytics;
  std::shared_ptr<Engine::AsyncOperation> _startScene;
};

}  // namespace App
