#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/analytics/analytics.h"
#include "platform/media/audio_backend.h"
#include "platform/media/haptics.h"
#include "platform/store/save_store.h"
#include "platform/ui/screen.h"

namespace Engine {
class AssetDatabase;
class AsyncOperation;
class EngineTrace;
class Runtime;
}  // namespace Engine

namespace App {

// What a way of running the game (the headless runner, the demo, the window) hands the host.
struct GameHostSettings {
  // The screen of the run in pixels, and its safe rectangle (none: the whole screen). Without a
  // size the screen stays as it is; either way it is put back as it was when the host goes.
  std::optional<std::array<int, 2>> screenSize;
  std::optional<Engine::Rect> safeArea;
  // Where the run's sounds play and its haptics go; none keeps the process's headless backends.
  Engine::AudioBackend* audio = nullptr;
  Engine::HapticsBackend* haptics = nullptr;
  // The game's assets, read with LoadAll(report, false): the host runs their loaded hooks once
  // the save is open. None for a game made in code.
  Engine::AssetDatabase* assets = nullptr;
  // Sets up what no asset says, once the assets are in: the demo's scenes made in code.
  std::function<void(Engine::Runtime&)> configure;
  // The save to play on; none plays on a save in memory that starts empty, or with
  // `startingSave`'s values (a recorded game's, so that its replay starts where it did).
  std::optional<std::string> savePath;
  std::vector<std::pair<std::string, int>> startingSave;
  // The game's once-per-run start-up work (InstallGameStartup); none for an engine demo.
  std::function<void(Engine::Runtime&)> startup;
  // The scene to start in; it is loaded before the first frame.
  std::string startScene;
  // Write what the engine does (scenes, log, diagnostics, save writes) into the open trace.
  bool traceEngine = false;
};

// Brings the game up and down in one order. Building it makes, in this order:
//   1. the run's scopes: the screen, the audio backend, the haptics backend;
//   2. the runtime and its modules (input, reactive scheduler, tweens, main-thread inbox);
//   3. the engine trace, when asked, so what the rest reports goes into it;
//   4. the save store, made current for the run, and the analytics file beside it (none for a
//      save in memory);
//   5. the assets' project settings and scenes, then their loaded hooks (which may read the
//      save), then `configure`;
//   6. the game's start-up hook;
//   7. the start scene, loaded at once (its components start in frame 1).
// Destroying it quits as the game does (every scene unloaded, the destructions run), then takes
// the rest down in the reverse order, the screen last.
class GameHost {
public:
  explicit GameHost(GameHostSettings settings);
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  Engine::Runtime& Runtime() { return *_runtime; }
  Engine::SaveStore& Store() { return *_store; }
  // The save's values as the run found them, before anything of the game ran.
  const std::vector<Engine::SaveStore::Entry>& StartingSave() const { return _startingSave; }
  // The start scene's load: failed when the scene was refused.
  const Engine::AsyncOperation& StartScene() const { return *_startScene; }

  // Quits as the game does: every loaded scene unloaded and the destructions run. Done by the
  // destructor too; call it first to write what follows the quit (a run's last trace line).
  void Quit();

private:
  Engine::Screen::Scope _screen;
  std::optional<Engine::AudioBackendScope> _audio;
  std::optional<Engine::HapticsBackendScope> _haptics;
  std::unique_ptr<Engine::Runtime> _runtime;
  std::unique_ptr<Engine::EngineTrace> _trace;
  std::unique_ptr<Engine::SaveStore> _store;
  std::vector<Engine::SaveStore::Entry> _startingSave;
  std::optional<Engine::SaveStore::CurrentScope> _currentStore;
  std::unique_ptr<Engine::AnalyticsFile> _analytics;
  std::optional<Engine::AnalyticsFile::CurrentScope> _currentAnalytics;
  std::shared_ptr<Engine::AsyncOperation> _startScene;
};

}  // namespace App
