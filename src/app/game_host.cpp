#include "app/game_host.h"

#include "platform/assets/asset_database.h"
#include "platform/core/main_thread_inbox.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/rx/scheduler.h"
#include "platform/trace/engine_trace.h"
#include "platform/tween/tween_manager.h"

namespace App {

GameHost::GameHost(GameHostSettings settings) {
  if (settings.screenSize) {
    Engine::Screen::SetSize((*settings.screenSize)[0], (*settings.screenSize)[1]);
    if (settings.safeArea) {
      Engine::Screen::SetSafeArea(*settings.safeArea);
    } else {
      Engine::Screen::ClearSafeArea();
    }
  }
  if (settings.audio) _audio.emplace(*settings.audio);
  if (settings.haptics) _haptics.emplace(*settings.haptics);

  _runtime = std::make_unique<Engine::Runtime>();
  Engine::Runtime& runtime = *_runtime;
  runtime.Module<Engine::Input>();
  runtime.Module<Engine::Rx::Scheduler>();
  runtime.Module<Engine::TweenManager>();
  runtime.Module<Engine::MainThreadInbox>();

  if (settings.traceEngine) _trace = std::make_unique<Engine::EngineTrace>(runtime);

  // A test run must never touch the player's save: without a path it plays on one in memory.
  _store = settings.savePath ? Engine::SaveStore::Open(*settings.savePath) : Engine::SaveStore::OpenInMemory();
  // Put in before the trace watches the store: they are where the run starts, not its writes.
  if (!settings.savePath) {
    for (const auto& [key, value] : settings.startingSave) _store->SetInt(key, value);
  }
  _startingSave = _store->Entries();
  if (_trace) _trace->WatchStore(*_store);
  _currentStore.emplace(*_store);
  // Level reports are kept beside a save file; a save in memory keeps no history either.
  _analytics = Engine::AnalyticsFile::BesideSave(*_store);
  _currentAnalytics.emplace(_analytics.get());

  if (Engine::AssetDatabase* assets = settings.assets) {
    assets->Settings().ApplyTo(runtime);
    assets->RegisterSceneFactories(runtime.Scenes());
    for (Engine::DataAsset* asset : assets->Assets()) asset->OnLoaded();
  }
  if (settings.configure) settings.configure(runtime);

  if (settings.startup) settings.startup(runtime);

  _startScene = runtime.Scenes().LoadNow(settings.startScene);
}

GameHost::~GameHost() {
  Quit();
  _currentAnalytics.reset();
  _analytics.reset();
  _currentStore.reset();
  // The trace watches the store, so it goes first.
  _trace.reset();
  _store.reset();
  // And with the runtime its modules, in the reverse order they were added; the scopes go last.
  _runtime.reset();
  _haptics.reset();
  _audio.reset();
}

void GameHost::Quit() {
  _runtime->Scenes().UnloadAll();
  _runtime->ProcessDestructions();
}

}  // namespace App
