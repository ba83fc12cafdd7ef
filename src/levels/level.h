#pragma once

#include <string>

#include "platform/core/data_asset.h"

namespace BraskFramework::Game::LevelSystem {

// One entry of the level catalogue. The game's entries are GameLevel assets, which add the
// opponent's tuning.
class Level : public Engine::DataAsset {
public:
  explicit Level(std::string name = {}) : DataAsset(std::move(name)) {}

  // Authored; the loader picks level scenes by number and does not read it.
  std::string sceneNameToLoad;

  virtual const std::string& SceneNameToLoad() const { return sceneNameToLoad; }
};

}  // namespace BraskFramework::Game::LevelSystem
