#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "levels/game_level.h"
#include "levels/level_elements.h"
#include "levels/level_system.h"
#include "platform/core/data_asset.h"
#include "platform/core/object.h"
#include "signals/game_event_base.h"

namespace GameAssets::Scripts::Level {

// Puts the current level's scene "Level{n}" (n = global level index + 1) beside the base scene
// "Game" and announces it on onNextLevelLoaded. Moving on, moving back and restarting reload
// "Game", whose wiring then calls LoadFirstLevel again. The run-time fields outlive the reloads.
class LevelLoader final : public Engine::DataAsset {
public:
  static constexpr const char* GameSceneName = "Game";

  explicit LevelLoader(std::string name = {}) : DataAsset(std::move(name)) {}

  // Authored.
  Engine::Ref<BraskGame::LevelSystem::LevelSystem> levelSystem;
  Engine::Ref<Corvane::GameEvent> onNextLevelLoaded;

  // What the last completed load found; none before the first.
  const LevelElements* CurrentLevelElements() const { return currentLevelElements ? &*currentLevelElements : nullptr; }
  GameLevel* CurrentLevel() const { return currentLevel.Get(); }

  // Shows the current level: raises at once when its scene is already loaded, else after it has
  // loaded.
  void LoadFirstLevel();
  void LoadNextLevel();
  void LoadPreviousLevel();
  // Reloads "Game" without moving.
  void RestartLevel();

private:
  void Load();
  // A scene number beyond the build's scenes plays on "Level1"; an open copy of the scene is
  // unloaded first.
  void LoadLevelAsync(std::int32_t index, std::function<void(LevelElements)> onCompleted);
  void RaiseNextLevelLoaded();

  std::optional<LevelElements> currentLevelElements;
  Engine::Ref<GameLevel> currentLevel;
};

}  // namespace GameAssets::Scripts::Level
